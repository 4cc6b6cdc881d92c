/*
 * Reads track titles and lengths on one background thread, so that callers need not wait for the
 * disk. Request queues a path under an id and starts the thread if needed; Run waits until
 * requests pause, reads one file at a time and queues its result for Take. m_lock guards both
 * queues and the flags, and is released only while waiting or reading a file.
 */
#include "playlist/TrackInfoReader.h"

#include "playlist/AsciiCase.h"
#include "playlist/FileTitle.h"

#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

// Minutes are not carried into hours: 225 seconds give "3:45" and 3661 give "61:01".
std::string LengthText(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// The title starts as the one made from the path and is replaced only when the tag has a title; an
// artist alone changes nothing. The length is set only for an .MP3 whose header can be read.
TrackFields ReadTrackFields(CMp3Info& info, const std::string& path) {
    TrackFields fields;
    fields.title = FileTitle(path);
    const bool open = info.Open(path, true);
    if (open && info.ReadTag()) {
        const std::string title = info.GetTitle();
        const std::string artist = info.GetArtist();
        if (!title.empty())
            fields.title = artist.empty() ? title : artist + " - " + title;
    }
    if (open && EndsWithIgnoringCase(path, ".MP3") && info.ReadHeader())
        fields.length = LengthText(info.GetSeconds());
    info.Close();
    return fields;
}

CTrackInfoReader::CTrackInfoReader(std::function<void()> ready) : m_ready(std::move(ready)) {}

// Waiting requests are dropped, but the join still waits for a file being read.
CTrackInfoReader::~CTrackInfoReader() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
        m_requests.clear();
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void CTrackInfoReader::Request(uint64_t id, std::string path) {
    bool first = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only a first request wakes the reader: while more follow it sleeps out the settling
        // time rather than waking for each.
        first = m_requests.empty();
        m_requests.emplace_back(id, std::move(path));
        m_lastRequest = std::chrono::steady_clock::now();
        if (!m_thread.joinable()) {
            // The new thread stops at m_lock in Run until this block releases it, so it finds the
            // request already queued.
            m_thread = std::thread(&CTrackInfoReader::Run, this);
            pthread_setname_np(m_thread.native_handle(), "md-inforeader");
        }
    }
    if (first)
        m_wake.notify_one();
}

void CTrackInfoReader::Cancel() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.clear();
    m_results.clear();
    // Tells Run to discard the file it is reading now, which is in neither queue.
    ++m_cancels;
}

// The ready callback fires only when the results go from empty to filled, so a caller that leaves
// some behind must come back for them without a new call.
std::vector<CTrackInfoReader::Result> CTrackInfoReader::Take(size_t most) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<Result> taken;
    while (!m_results.empty() && taken.size() < most) {
        taken.push_back(std::move(m_results.front()));
        m_results.pop_front();
    }
    return taken;
}

bool CTrackInfoReader::Busy() {
    std::lock_guard<std::mutex> hold(m_lock);
    // m_reading covers the request that has left one queue and not yet reached the other.
    return m_reading || !m_requests.empty() || !m_results.empty();
}

void CTrackInfoReader::Run() {
    // Background work: on a busy machine the windows go first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    CMp3Info info; // this thread's own
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return !m_requests.empty() || m_ending; });
        // Requests still coming: wait until they have stopped for a moment.
        for (auto quiet = m_lastRequest + kSettle;
             !m_ending && !m_requests.empty() && std::chrono::steady_clock::now() < quiet;
             quiet = m_lastRequest + kSettle)
            m_wake.wait_until(hold, quiet);
        if (m_ending)
            return;
        // Cancel may have emptied the queue during the settling wait.
        if (m_requests.empty())
            continue;
        auto request = std::move(m_requests.front());
        m_requests.pop_front();
        const uint64_t cancels = m_cancels;
        m_reading = true;
        // Request, Cancel and Take can go on during the slow read.
        hold.unlock();
        Result result{request.first, ReadTrackFields(info, request.second)};
        hold.lock();
        m_reading = false;
        if (cancels != m_cancels || m_ending)
            continue;
        const bool first = m_results.empty();
        m_results.push_back(std::move(result));
        // m_lock is not recursive, so the callback must not call Take, Cancel or Busy itself.
        if (first && m_ready)
            m_ready(); // under the lock: Take cannot empty the results between
    }
}
