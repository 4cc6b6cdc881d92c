/*
 * Hands saves from the caller to one worker thread through a queue guarded by m_lock. Save queues
 * or updates an entry and wakes Run, which takes the oldest, writes it with the lock released and
 * reports the result. Finish and the destructor both wait for the queue to drain, but only the
 * destructor ends the thread.
 */
#include "platform/file/FileSaver.h"

#include "platform/file/ReplaceFile.h"

#include <cerrno>
#include <pthread.h>

CFileSaver::CFileSaver(Report report) : m_report(std::move(report)) {}

CFileSaver::~CFileSaver() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join(); // the saver empties its queue before it ends
}

void CFileSaver::Save(std::string path, std::string data) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        bool replaced = false;
        // With a and b waiting, a new save of a keeps its place ahead of b. A save already being
        // written has left the queue, so the same path is then queued again.
        for (auto& waiting : m_waiting)
            if (waiting.first == path) {
                waiting.second = std::move(data);
                replaced = true;
                break;
            }
        if (!replaced)
            m_waiting.emplace_back(std::move(path), std::move(data));
        if (!m_thread.joinable()) {
            m_thread = std::thread(&CFileSaver::Run, this);
            pthread_setname_np(m_thread.native_handle(), "md-saver");
        }
    }
    m_wake.notify_one();
}

void CFileSaver::Finish() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_idle.wait(hold, [this] { return m_waiting.empty() && !m_writing; });
}

void CFileSaver::Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return !m_waiting.empty() || m_ending; });
        if (m_waiting.empty())
            return; // ending, and nothing left to save
        auto save = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        hold.unlock();
        // The fallback to EIO keeps a failure from being reported as 0, which means success.
        const int error = ReplaceFileContents(save.first, save.second) ? 0 : (errno ? errno : EIO);
        if (m_report)
            m_report(save.first, error);
        hold.lock();
        // Cleared only after the report has returned, so Finish waits for that too; a report
        // calling Finish would wait for itself.
        m_writing = false;
        if (m_waiting.empty())
            m_idle.notify_all();
    }
}
