// Frame indexes of MP3 files, built in the background the first time a seek needs one, so
// that a seek in a variable-rate file without a seek table lands on its frame exactly. Until
// an index is ready the decoder's estimate is used.
//
// A file is known by its path and its device, inode, size and modification time, so a file
// that was edited or replaced is indexed anew and never served a stale index. At most
// kEntries indexes are kept; the oldest goes first.
//
// Threads: Request, Find and Wait may be called from any thread and never scan the file
// themselves (Request and Find only look at the file's status). One worker thread of the
// cache's own, started by the first Request, opens and scans one file at a time, reading
// frame headers only; a scan gives up on a stretch without frames as long as the decoder's
// own search for a first frame. A Request for another file cancels a scan still under way,
// so the file asked last is indexed first. The destructor cancels the scan and joins the
// worker.
#pragma once

#include "engine/FrameIndex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CFrameIndexCache {
  public:
    static constexpr size_t kEntries = 2;

    CFrameIndexCache() = default;
    ~CFrameIndexCache();
    CFrameIndexCache(const CFrameIndexCache&) = delete;
    CFrameIndexCache& operator=(const CFrameIndexCache&) = delete;

    // Starts indexing the file unless its index is built or being built; returns at once.
    // A file that cannot be read as it is now is not asked for.
    void Request(const std::string& path);
    // The finished index of the file as it is now, or null (not asked for, not finished,
    // failed, or the file changed since).
    std::shared_ptr<const CFrameIndex> Find(const std::string& path) const;
    // Waits until the scan of the file as it is now has ended and returns Find's answer;
    // null at once when it was never asked for. For tests and measurements, not for the
    // window's thread.
    std::shared_ptr<const CFrameIndex> Wait(const std::string& path);

  private:
    struct Key {
        std::string path;
        uint64_t dev = 0, ino = 0;
        int64_t size = 0, mtimeNs = 0;
        bool operator==(const Key& o) const {
            return path == o.path && dev == o.dev && ino == o.ino && size == o.size &&
                   mtimeNs == o.mtimeNs;
        }
    };
    struct Entry {
        Key key;
        bool done = false;
        std::shared_ptr<const CFrameIndex> index; // once done; null when the scan failed
    };

    static bool KeyOf(const std::string& path, Key* key);
    static std::shared_ptr<const CFrameIndex> Build(const Key& key,
                                                    const std::atomic<bool>& cancel);
    void Run();
    const Entry* Lookup(const Key& key) const; // m_lock held

    mutable std::mutex m_lock; // guards everything below but m_cancel
    std::condition_variable m_cond;
    std::deque<Entry> m_entries; // oldest first
    bool m_bScanning = false;    // the worker scans the file of m_scanKey
    Key m_scanKey;
    bool m_quit = false;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false}; // the scan under way is to stop
};
