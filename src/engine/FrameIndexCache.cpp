/*
 * Keeps a small queue of files and their frame indexes, filled by one worker thread. Request adds
 * an unfinished entry and wakes Run, which copies its key, scans with the lock released, then
 * marks the entry done and wakes the callers of Wait. Find and Wait take a fresh key from the
 * file's status on each call, so an edited file no longer matches its old entry. One condition
 * variable serves both the worker and the waiters, which is why it is signalled with notify_all.
 */
#include "engine/FrameIndexCache.h"

#include "engine/Mp3Decoder.h"
#include "platform/file/FileIo.h"

#include <algorithm>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t MtimeNs(const struct stat& st) {
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
}

} // namespace

CFrameIndexCache::~CFrameIndexCache() {
    {
        // Both flags are set under the lock: Run clears m_cancel under it just after testing
        // m_quit, so the clearing cannot undo this cancel.
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
        m_cancel.store(true, std::memory_order_relaxed);
    }
    m_cond.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool CFrameIndexCache::KeyOf(const std::string& path, Key* key) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    key->path = path;
    key->dev = uint64_t(st.st_dev);
    key->ino = uint64_t(st.st_ino);
    key->size = int64_t(st.st_size);
    key->mtimeNs = MtimeNs(st);
    return true;
}

// The pointer is good only while m_lock is held, since Request may erase the entry afterwards.
const CFrameIndexCache::Entry* CFrameIndexCache::Lookup(const Key& key) const {
    for (const Entry& e : m_entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

void CFrameIndexCache::Request(const std::string& path) {
    Key key;
    if (!KeyOf(path, &key))
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A finished entry with a null index counts too, so a failed scan is not repeated while
        // the file is unchanged and its entry is kept.
        if (m_quit || Lookup(key))
            return;
        // An older version of this file, and any other file still waiting or being scanned,
        // give way: the file asked last is the one being played.
        if (m_bScanning && !(m_scanKey == key))
            m_cancel.store(true, std::memory_order_relaxed);
        m_entries.erase(
            std::remove_if(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.key.path == path || !e.done; }),
            m_entries.end());
        // The erase left only finished entries of other files. With two of them kept, this makes
        // three and the oldest is dropped, never the new one.
        m_entries.push_back(Entry{key, false, nullptr});
        while (m_entries.size() > kEntries)
            m_entries.pop_front();
        if (!m_worker.joinable()) {
            m_worker = std::thread(&CFrameIndexCache::Run, this);
            pthread_setname_np(m_worker.native_handle(), "md-frameindex");
        }
    }
    m_cond.notify_all();
}

std::shared_ptr<const CFrameIndex> CFrameIndexCache::Find(const std::string& path) const {
    Key key;
    if (!KeyOf(path, &key))
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    const Entry* e = Lookup(key);
    return e && e->done ? e->index : nullptr;
}

std::shared_ptr<const CFrameIndex> CFrameIndexCache::Wait(const std::string& path) {
    Key key;
    if (!KeyOf(path, &key))
        return nullptr;
    std::unique_lock<std::mutex> lock(m_lock);
    // The entry is looked up on every wake, since a Request may have erased it; the wait then ends
    // and the answer is null.
    m_cond.wait(lock, [&] {
        const Entry* e = Lookup(key);
        return !e || e->done;
    });
    const Entry* e = Lookup(key);
    return e ? e->index : nullptr;
}

void CFrameIndexCache::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        auto pending = m_entries.end();
        m_cond.wait(lock, [&] {
            pending = std::find_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& e) { return !e.done; });
            return m_quit || pending != m_entries.end();
        });
        if (m_quit)
            return;
        // The key is copied before unlocking, as Request may erase the entry and invalidate the
        // iterator during the scan.
        m_scanKey = pending->key;
        m_bScanning = true;
        m_cancel.store(false, std::memory_order_relaxed);
        lock.unlock();
        std::shared_ptr<const CFrameIndex> index = Build(m_scanKey, m_cancel);
        lock.lock();
        // The entry may have been dropped meanwhile (another file asked for, or evicted).
        for (Entry& e : m_entries)
            if (e.key == m_scanKey && !e.done) {
                e.done = true;
                e.index = m_cancel.load(std::memory_order_relaxed) ? nullptr : std::move(index);
            }
        m_bScanning = false;
        m_cond.notify_all();
    }
}

std::shared_ptr<const CFrameIndex> CFrameIndexCache::Build(const Key& key,
                                                           const std::atomic<bool>& cancel) {
    // The decoder finds where the frames begin and end and what the stream is, as it does
    // for playing; its search for a first frame is bounded.
    auto decoder = std::make_unique<CMp3Decoder>();
    decoder->Open(key.path.c_str());
    if (decoder->m_bOpen.load(std::memory_order_relaxed) != 1)
        return nullptr;
    struct stat st;
    const int fd = OpenRegularFile(key.path.c_str(), O_RDONLY | O_CLOEXEC, &st);
    if (fd < 0)
        return nullptr;
    // Stays null when the file has changed or the scan fails; Run then marks the entry, if still
    // there, done with no index, so waiters are released.
    std::shared_ptr<CFrameIndex> index;
    // The file must still be the one asked for: an index of another version would be wrong.
    if (uint64_t(st.st_ino) == key.ino && int64_t(st.st_size) == key.size &&
        MtimeNs(st) == key.mtimeNs) {
        index = std::make_shared<CFrameIndex>();
        if (!index->Scan(fd, decoder->FirstAudioFrame(), decoder->AudioEnd(),
                         decoder->FirstHeader(), &cancel, int64_t(CMp3Decoder::kOpenInput)))
            index.reset();
    }
    ::close(fd);
    return index;
}
