#include "engine/EngineReaper.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>

struct CEngineReaper::Queue {
    std::mutex lock;                 // guards everything below
    std::condition_variable wake;    // the worker: something to do, or the end
    std::condition_variable drained; // the owner: the queue is empty and nothing is under way
    std::deque<std::unique_ptr<CPlaybackEngine>> engines;
    bool busy = false; // the worker is destroying one
    bool ending = false;

    void Run() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return ending || !engines.empty(); });
            if (engines.empty())
                return;
            std::unique_ptr<CPlaybackEngine> engine = std::move(engines.front());
            engines.pop_front();
            busy = true;
            guard.unlock();
            engine.reset();
            guard.lock();
            busy = false;
            if (engines.empty())
                drained.notify_all();
        }
    }
};

CEngineReaper::CEngineReaper()
    : m_queue(std::make_shared<Queue>()), m_worker([queue = m_queue] { queue->Run(); }) {
    pthread_setname_np(m_worker.native_handle(), "md-reaper");
}

CEngineReaper::~CEngineReaper() {
    const bool drained = Drain(kExitDrainMs);
    {
        std::lock_guard<std::mutex> guard(m_queue->lock);
        m_queue->ending = true;
        m_queue->wake.notify_all();
    }
    // A teardown stuck past the bound (a graph waiting on a sound server that stopped
    // answering) is not waited for: the worker ends on its own once it is done.
    if (drained)
        m_worker.join();
    else
        m_worker.detach();
}

void CEngineReaper::Dispose(std::unique_ptr<CPlaybackEngine> engine) {
    if (!engine)
        return;
    std::lock_guard<std::mutex> guard(m_queue->lock);
    m_queue->engines.push_back(std::move(engine));
    m_queue->wake.notify_all();
}

bool CEngineReaper::Drain(int ms) {
    std::unique_lock<std::mutex> guard(m_queue->lock);
    return m_queue->drained.wait_for(guard, std::chrono::milliseconds(ms),
                                     [this] { return m_queue->engines.empty() && !m_queue->busy; });
}
