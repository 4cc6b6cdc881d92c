// Saving files on a thread of its own, so that a window never waits for the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Each save goes through ReplaceFileContents (a temporary file flushed to disk and renamed
// over the old one). A save of a file that is still waiting replaces what it waits to
// write; saves of different files keep their order.
//
// Thread contract: Save and Finish are called from one thread (the window's). The report
// runs on the saver's thread, one save at a time. The destructor finishes every save handed
// over before it returns: a program that ends right after a save loses nothing.
class CFileSaver {
  public:
    // After each save: its path, and 0 or the errno of its failure.
    using Report = std::function<void(const std::string& path, int error)>;

    explicit CFileSaver(Report report = {});
    ~CFileSaver();
    CFileSaver(const CFileSaver&) = delete;
    CFileSaver& operator=(const CFileSaver&) = delete;

    void Save(std::string path, std::string data);
    // Returns once every save handed over so far is done.
    void Finish();

  private:
    void Run();

    const Report m_report;
    std::mutex m_lock;
    std::condition_variable m_wake; // a save waits, or the saver is to end
    std::condition_variable m_idle; // the queue is empty and nothing is being written
    // Guarded by m_lock:
    std::deque<std::pair<std::string, std::string>> m_waiting; // path, data
    bool m_writing = false;
    bool m_ending = false;
    std::thread m_thread; // started by the first save
};
