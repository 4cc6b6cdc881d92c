// Tears down replaced engines on a thread of its own, in the order they were handed over, so
// the thread that replaces them never waits for a feeder thread to be joined or a graph to
// be stopped.
//
// Threads: Dispose and Drain from the owner's thread; the worker destroys the engines.
#pragma once

#include "engine/PlaybackEngine.h"

#include <memory>
#include <thread>

class CEngineReaper {
  public:
    CEngineReaper();
    // Drains (the bound below) and ends the worker. Engines still being torn down after the
    // bound are left to the worker, which then ends on its own.
    ~CEngineReaper();
    CEngineReaper(const CEngineReaper&) = delete;
    CEngineReaper& operator=(const CEngineReaper&) = delete;

    // Queues the engine's destruction; returns at once. Null is ignored.
    void Dispose(std::unique_ptr<CPlaybackEngine> engine);
    // Waits until every engine handed over so far is gone, at most `ms`; true when they are.
    bool Drain(int ms);

    static constexpr int kExitDrainMs = 5000;

  private:
    struct Queue;
    std::shared_ptr<Queue> m_queue; // shared with the worker, which may outlive this object
    std::thread m_worker;
};
