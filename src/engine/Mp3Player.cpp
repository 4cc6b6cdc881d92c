#include "engine/Mp3Player.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The feeder is created at the highest real-time priority the process may take; when that
// is refused, it lowers its own nice value as far as allowed. Failure is silent.
bool CreateRealtimeThread(pthread_t* thread, void* (*proc)(void*), void* arg) {
    for (int policy : {SCHED_FIFO, SCHED_RR}) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0)
            continue;
        sched_param param{};
        param.sched_priority = sched_get_priority_max(policy);
        bool ok = pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
                  pthread_attr_setschedpolicy(&attr, policy) == 0 &&
                  pthread_attr_setschedparam(&attr, &param) == 0 &&
                  pthread_create(thread, &attr, proc, arg) == 0;
        pthread_attr_destroy(&attr);
        if (ok)
            return true;
    }
    return false;
}

void RaiseNiceOfThisThread() {
    const pid_t tid = pid_t(syscall(SYS_gettid));
    for (int nice = -20; nice < 0; ++nice)
        if (setpriority(PRIO_PROCESS, id_t(tid), nice) == 0)
            return;
}

} // namespace

CMp3Player::CMp3Player(const char* path, uint64_t startSample,
                       std::shared_ptr<const CFrameIndex> index, bool paused) {
    m_pDecoder = std::make_unique<CMp3Decoder>();
    m_pDecoder->Open(path);
    m_pPlaying.store(m_pDecoder.get(), std::memory_order_relaxed);
    if (m_pDecoder->m_bOpen.load(std::memory_order_relaxed) != 1) {
        m_nError.store(kErrOpenFile, std::memory_order_relaxed);
        return;
    }
    const int rate = int(m_pDecoder->m_Frame.header.samplerate);
    // No feeder runs yet: the decoder is this thread's. A start the decoder cannot seek to
    // plays from the track's start.
    if (startSample > 0 && m_pDecoder->Seek(startSample, index.get()))
        m_nPlayed.store(m_pDecoder->Position(), std::memory_order_relaxed);
    m_pWaveOut = std::make_unique<CWaveOut>(2, rate, 16);
    // Without a device nothing would ever be played or signalled: no thread.
    if (m_pWaveOut->m_bOpen.load(std::memory_order_relaxed) != 1)
        return;
    if (paused)
        Pause(true);
    // m_bRealtime is read by the thread: it is set before each attempt to create it.
    m_bRealtime = true;
    m_bThread = CreateRealtimeThread(&m_hThread, FeederThreadProc, this);
    if (!m_bThread) {
        m_bRealtime = false;
        m_bThread = pthread_create(&m_hThread, nullptr, FeederThreadProc, this) == 0;
    }
    if (m_bThread)
        pthread_setname_np(m_hThread, "md-feeder");
}

CMp3Player::~CMp3Player() {
    Stop();
}

int32_t CMp3Player::LastError() const {
    int32_t e = m_nError.load(std::memory_order_relaxed);
    if (e == 0 && m_pWaveOut)
        e = m_pWaveOut->m_nError.load(std::memory_order_relaxed);
    return e;
}

void CMp3Player::Silence() {
    {
        // The thread checks the flag under this lock right before queuing a block or
        // writing the bands, so neither happens from here on.
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_bStopping.store(1, std::memory_order_relaxed);
    }
    {
        // No end is announced for a player that was silenced.
        std::lock_guard<std::mutex> lock(m_EndLock);
        m_bEndSignalled = true;
    }
    // Closing drops what is queued; no done call runs afterwards.
    if (m_pWaveOut)
        m_pWaveOut->Shutdown();
}

bool CMp3Player::Pause(bool paused) {
    m_nOriginNs.store(0, std::memory_order_relaxed); // moved by the pause: known again at a block
    if (m_bStopped || !m_pWaveOut || m_pWaveOut->Pause(paused) != 1)
        return false;
    m_bPaused = paused;
    return true;
}

void CMp3Player::Stop() {
    if (m_bStopped)
        return;
    m_bStopped = true;
    Silence();
    if (m_bThread) {
        // The thread takes the stop lock only around queuing a block or writing the bands,
        // neither of which blocks, and the events' lock only briefly inside WaitAny, so
        // cancelling and joining cannot wait on anything it holds for long.
        m_pWaveOut->m_Events.Cancel();
        pthread_join(m_hThread, nullptr);
        m_bThread = false;
    }
    m_pWaveOut.reset();
    m_pDecoder.reset();
}

void CMp3Player::SetEndCallback(std::function<void()> onEnd) {
    std::lock_guard<std::mutex> lock(m_EndLock);
    m_onEnd = std::move(onEnd);
    if (!m_bEndSignalled && m_onEnd && m_bEndOfStream.load(std::memory_order_relaxed) == 1) {
        m_bEndSignalled = true;
        m_onEnd();
    }
}

void CMp3Player::SignalEnd() {
    m_bEndOfStream.store(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(m_EndLock);
    if (!m_bEndSignalled && m_onEnd) {
        m_bEndSignalled = true;
        m_onEnd();
    }
}

void* CMp3Player::FeederThreadProc(void* player) {
    auto* self = static_cast<CMp3Player*>(player);
    if (!self->m_bRealtime)
        RaiseNiceOfThisThread();
    self->Feed();
    return nullptr;
}

bool CMp3Player::QueueNext(std::unique_ptr<CMp3Decoder>&& next) {
    if (!next || !m_bThread || m_bStopped || next->m_bOpen.load(std::memory_order_relaxed) != 1 ||
        int(next->SampleRate()) != m_pWaveOut->m_nSampleRate)
        return false;
    std::lock_guard<std::mutex> lock(m_NextLock);
    if (m_pNext || m_bFeedEnded)
        return false;
    // The feeder moves it into m_Started without allocating.
    m_Started.reserve(m_Started.size() + 1);
    m_pNext = std::move(next);
    return true;
}

std::unique_ptr<CMp3Decoder> CMp3Player::CancelNext() {
    std::lock_guard<std::mutex> lock(m_NextLock);
    return std::move(m_pNext);
}

void CMp3Player::ReleaseRetired() {
    std::vector<std::unique_ptr<CMp3Decoder>> retired;
    {
        std::lock_guard<std::mutex> lock(m_NextLock);
        // The feeder has left every decoder before the one heard: it only moves forward.
        CMp3Decoder* playing = PlayingDecoder();
        auto it = std::find_if(m_Started.begin(), m_Started.end(),
                               [playing](const auto& d) { return d.get() == playing; });
        if (it == m_Started.end())
            return;
        retired.push_back(std::move(m_pDecoder));
        m_pDecoder = std::move(*it);
        for (auto r = m_Started.begin(); r != it; ++r)
            retired.push_back(std::move(*r));
        m_Started.erase(m_Started.begin(), it + 1);
    }
}

std::optional<std::chrono::steady_clock::time_point> CMp3Player::HeardOrigin() const {
    const int64_t ns = m_nOriginNs.load(std::memory_order_relaxed);
    if (ns == 0)
        return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

void CMp3Player::Feed() {
    CMp3Decoder* decoder = m_pPlaying.load(std::memory_order_relaxed); // the one being decoded
    CWaveOut& out = *m_pWaveOut;
    const int spb = out.m_nSampleRate / 15;    // sample frames per block
    const unsigned length = unsigned(4 * spb); // bytes per block
    const int n = std::min(spb, 128);          // sample frames given to the analyser
    double samples[128] = {};
    int lastBlock = -1; // the block that holds the last PCM, once it is queued
    int prevBlock = -1; // the block filled before the one being filled
    bool ended = false; // the stream ran out with nothing queued
    // What each queued block holds: how many tracks start in it, the last of them, and the
    // sample frames of that track (or of the track going on) in it.
    struct Note {
        int starts;
        CMp3Decoder* track;
        unsigned frames;
    } notes[CWaveOut::kBlocks] = {};

    // At the end of the stream being decoded: goes on with the queued decoder (true), or
    // notes that nothing follows and which block holds the last PCM.
    auto continueOrEnd = [&](int i, unsigned got) {
        std::lock_guard<std::mutex> lock(m_NextLock);
        if (m_pNext) {
            decoder = m_pNext.get();
            m_Started.push_back(std::move(m_pNext)); // reserved by QueueNext
            notes[i] = {notes[i].starts + 1, decoder, 0};
            return true;
        }
        m_bFeedEnded = true;
        ended = true;
        lastBlock = got > 0 || prevBlock < 0 ? i : prevBlock;
        return false;
    };

    // Fills and queues block i, from the queued decoder once the playing one runs out.
    auto fillAndQueue = [&](int i) {
        WaveBlock& b = out.m_Blocks[i];
        notes[i] = {0, nullptr, 0};
        // A read returns early when the file holds a long stretch without frames; the stop
        // flag is looked at between the pieces, so Stop never waits for such a stretch.
        for (unsigned got = 0; got < length;) {
            if (Stopping())
                return false;
            if (!ended && decoder->m_bEndOfStream.load(std::memory_order_relaxed) == 1 &&
                continueOrEnd(i, got))
                continue;
            if (ended) {
                std::memset(b.m_Data + got, 0, length - got);
                break;
            }
            const unsigned r = decoder->ReadPcm(b.m_Data + got, length - got, false);
            got += r;
            notes[i].frames += r / 4;
        }
        b.m_dwLength = length;
        prevBlock = i;
        bool refused = false;
        {
            // Checked and acted on under the stop lock, so nothing is queued once Stop has
            // set the flag.
            std::lock_guard<std::mutex> lock(m_StopLock);
            if (Stopping())
                return false;
            // A refused block leaves the rotation; the device refuses only once it has
            // failed, and then nothing more will be played.
            refused = out.Write(&b) != 0;
        }
        if (refused)
            SignalEnd();
        return true;
    };

    // The moment sample 0 of the track heard was heard, by the block just played. The latest
    // report is the one kept: after an underrun (the server played silence) the earlier ones
    // would put the end too early, and the next track would be heard over this one.
    auto noteOrigin = [&](uint64_t playedFrames, int64_t heardNs) {
        m_nOriginNs.store(heardNs - int64_t(double(playedFrames) * 1e9 / out.m_nSampleRate),
                          std::memory_order_relaxed);
    };

    // Block i has been played: the tracks that start in it are now heard.
    auto played = [&](int i) {
        const Note& note = notes[i];
        const uint64_t total =
            note.starts == 0
                ? m_nPlayed.fetch_add(note.frames, std::memory_order_relaxed) + note.frames
                : note.frames;
        if (note.starts > 0)
            m_nPlayed.store(total, std::memory_order_relaxed);
        // The device says when the block's end is heard (it may hand the block back a
        // moment before).
        noteOrigin(total, out.m_Blocks[i].m_Header.heardEndNs);
        if (note.starts == 0)
            return;
        m_pPlaying.store(note.track, std::memory_order_release);
        for (int k = 0; k < note.starts; ++k) {
            const int track = m_nTrack.fetch_add(1, std::memory_order_acq_rel) + 1;
            if (m_TrackCallback)
                m_TrackCallback(track);
        }
    };

    for (int i = 0; i < CWaveOut::kBlocks; ++i)
        if (!fillAndQueue(i))
            return;

    for (;;) {
        int i = out.m_Events.WaitAny();
        if (i < 0 || Stopping())
            return;
        if (i >= CWaveOut::kBlocks)
            continue;
        // Handed back unplayed: the device has failed for good (the sound server went
        // away). The block leaves the rotation; the track is over for the caller, and the
        // thread waits for Stop without decoding anything more.
        if (out.m_Blocks[i].m_Header.failed) {
            SignalEnd();
            continue;
        }
        played(i);
        if (i == lastBlock && m_bEndOfStream.load(std::memory_order_relaxed) == 0)
            SignalEnd();

        const char* data = out.m_Blocks[i].m_Data;
        for (int k = 0; k < n; ++k) {
            int16_t lr[2];
            std::memcpy(lr, data + 4 * k, sizeof lr);
            samples[k] = double((int(lr[0]) + int(lr[1])) / 2);
        }
        CMp3Decoder* heard = m_pPlaying.load(std::memory_order_relaxed);
        heard->m_Analyzer.Process(samples);
        {
            std::lock_guard<std::mutex> lock(m_StopLock);
            if (Stopping())
                return;
            heard->m_Analyzer.GetBands(0, 42, heard->m_nBands);
        }

        if (!fillAndQueue(i))
            return;
    }
}
