// Sets a pipeline's volume off the caller's thread. Setting playbin's volume may end in the
// audio sink asking the sound server for its stream's volume and waiting for the answer, and a
// server that has stopped answering would hold the caller (the user-interface thread) until it
// answers again. So one worker thread at a time applies the latest gain recorded, holding a
// reference to the pipeline until it is done, and the caller waits for it only a few
// milliseconds: with a healthy server the gain is in place before Set returns, so a track never
// starts at the gain before.
#pragma once

#include <atomic>
#include <condition_variable>
#include <gst/gst.h>
#include <memory>
#include <mutex>

namespace media {

class GainSetter {
  public:
    // `pipeline` is the element whose "volume" property is set; `pending` counts the workers
    // still running (with their pipeline references), for the framework's leak accounting.
    GainSetter(GstElement* pipeline, std::atomic<int32_t>* pending);
    // Waits at most kWaitMs for the gain to be applied; gains are applied in the order given,
    // and of a quick run of them only the last may be.
    void Set(double gain);

    static constexpr int kWaitMs = 10;

  private:
    // Called with the state's lock held.
    void StartWorker();

    struct State {
        std::mutex lock; // guards the fields below
        double gain = 1.0;
        uint64_t asked = 0;   // gains recorded
        uint64_t applied = 0; // of those, the number up to the last one applied
        bool running = false; // a worker is applying them
        std::condition_variable done;
    };
    GstElement* m_pipeline; // not owned: each worker takes its own reference
    std::atomic<int32_t>* m_pending;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace media
