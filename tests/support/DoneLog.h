// Test support: the done calls of a wave device, recorded in order. The callback only
// records and notifies, as the device's contract asks.
#pragma once

#include "platform/audio/WaveDevice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace testsupport {

struct DoneLog {
    std::mutex m;
    std::condition_variable cv;
    std::vector<platform::WaveBuffer*> done;
    std::vector<int64_t> doneNs; // when each done call came, steady clock

    static void Callback(void* self, platform::WaveBuffer* b) {
        auto* log = static_cast<DoneLog*>(self);
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::lock_guard<std::mutex> lock(log->m);
        log->done.push_back(b);
        log->doneNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        log->cv.notify_all();
    }
    // True once at least n buffers are done.
    bool WaitFor(size_t n, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, timeout, [&] { return done.size() >= n; });
    }
};

} // namespace testsupport
