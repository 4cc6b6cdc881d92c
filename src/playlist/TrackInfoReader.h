// What a row shows of its file, and reading it for many rows off the window's thread.
#pragma once

#include "trackinfo/Mp3Info.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The title from the tag ("artist - title") or the file's title; for ".mp3" files the
// length from the header (none when it cannot be read: the row keeps its own).
struct TrackFields {
    std::string title;
    std::optional<std::string> length;
};
TrackFields ReadTrackFields(CMp3Info& info, const std::string& path);
// A length as a row shows it: "m:ss".
std::string LengthText(int seconds);

// Reads the fields of added rows one file after another on a thread of its own: adding
// thousands of files then costs the window only the rows themselves. Reading starts once
// requests have stopped coming for a moment, so that it does not compete for a core with
// the adding and with the track start an addition often brings.
//
// Thread contract: Request, Cancel and Take are called from one thread (the window's).
// `ready` runs on the reader's thread whenever results start to wait after a Take emptied
// them (not once per result); it must only post a message. The destructor drops the
// requests still waiting and returns once the file being read is done: no `ready` runs
// after it.
class CTrackInfoReader {
  public:
    // How long requests must have stopped before reading starts.
    static constexpr std::chrono::milliseconds kSettle{150};

    struct Result {
        uint64_t id; // the row's TrackItem::id
        TrackFields fields;
    };

    explicit CTrackInfoReader(std::function<void()> ready);
    ~CTrackInfoReader();
    CTrackInfoReader(const CTrackInfoReader&) = delete;
    CTrackInfoReader& operator=(const CTrackInfoReader&) = delete;

    void Request(uint64_t id, std::string path);
    // Drops every request not yet read and every result not yet taken.
    void Cancel();
    // Up to `most` results, oldest first.
    std::vector<Result> Take(size_t most);
    // Requests not yet read, a file being read, or results not yet taken.
    bool Busy();

  private:
    static constexpr int kNice = 10;
    void Run();

    const std::function<void()> m_ready;
    std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock:
    std::deque<std::pair<uint64_t, std::string>> m_requests;
    std::deque<Result> m_results;
    std::chrono::steady_clock::time_point m_lastRequest;
    uint64_t m_cancels = 0; // a result read across a Cancel is dropped
    bool m_reading = false;
    bool m_ending = false;
    std::thread m_thread; // started by the first request
};
