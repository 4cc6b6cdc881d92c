/*
 * Set records a gain under the shared state's lock, and a detached worker loops until the newest
 * is applied, the two matched by the asked and applied counts.
 */
#include "platform/media/GainSetter.h"

#include <chrono>
#include <thread>

namespace media {

GainSetter::GainSetter(GstElement* pipeline, std::atomic<int32_t>* pending)
    : m_pipeline(pipeline), m_pending(pending) {}

void GainSetter::Set(double gain) {
    std::unique_lock<std::mutex> guard(m_state->lock);
    m_state->gain = gain;
    const uint64_t mine = ++m_state->asked;
    // At least, not equal: if requests 2 and 3 arrive during 1, applied jumps from 1 to 3.
    const auto applied = [state = m_state.get(), mine] { return state->applied >= mine; };
    // A running worker applies it after the one it is applying.
    if (!m_state->running)
        StartWorker();
    m_state->done.wait_for(guard, std::chrono::milliseconds(kWaitMs), applied);
}

void GainSetter::StartWorker() {
    m_state->running = true;
    gst_object_ref(m_pipeline);
    m_pending->fetch_add(1, std::memory_order_relaxed);
    std::thread([state = m_state, pipeline = m_pipeline, pending = m_pending] {
        std::unique_lock<std::mutex> guard(state->lock);
        for (;;) {
            const double gain = state->gain;
            const uint64_t asked = state->asked;
            // Unlocked while setting, or a stuck sink would block Set at the lock, beyond its
            // timeout.
            guard.unlock();
            g_object_set(pipeline, "volume", gain, nullptr);
            guard.lock();
            state->applied = asked;
            state->done.notify_all();
            if (state->asked == asked)
                break;
        }
        // Cleared under the same lock hold as the check above, so no request falls between
        // workers.
        state->running = false;
        guard.unlock();
        gst_object_unref(pipeline);
        pending->fetch_sub(1, std::memory_order_relaxed);
    }).detach();
}

} // namespace media
