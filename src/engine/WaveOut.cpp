/*
 * Feeds PCM blocks to the wave device and reports each one's return as a numbered event. Write
 * hands a block over with a pointer back to it; the device's done call follows that pointer and
 * signals the block's index, which wakes WaitAny. Device failures are kept in m_nError, while
 * m_bOpen turns Write and Close into no-ops without a device.
 */
#include "engine/WaveOut.h"

void CBlockEvents::Set(int i) {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // One bit per event: setting the same index twice before a wait wakes only one WaitAny.
        m_nSignalled |= 1u << i;
    }
    m_Cond.notify_all();
}

int CBlockEvents::WaitAny() {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Cond.wait(lock, [this] { return m_bCancelled || m_nSignalled != 0; });
    // Tested before the signals, so cancelling wins over blocks still waiting to be collected.
    if (m_bCancelled)
        return -1;
    // With events 1 and 3 set (binary 1010) this returns 1 and leaves 1000 for the next call; zero
    // can't reach it, as the wait has ruled that out.
    int i = __builtin_ctz(m_nSignalled);
    m_nSignalled &= ~(1u << i);
    return i;
}

void CBlockEvents::Cancel() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_bCancelled = true;
    }
    m_Cond.notify_all();
}

CWaveOut::CWaveOut(int channels, int sampleRate, int bitsPerSample) {
    // Wired before Open, so every block can signal before the device exists.
    for (int i = 0; i < kBlocks; ++i) {
        m_Blocks[i].m_hEvent.group = &m_Events;
        m_Blocks[i].m_hEvent.index = i;
    }
    m_nChannels = channels;
    m_nSampleRate = sampleRate;
    m_nBitsPerSample = bitsPerSample;
    if (Open(channels, sampleRate, bitsPerSample) != 0)
        m_nError.store(kErrOpen, std::memory_order_relaxed);
}

CWaveOut::~CWaveOut() {
    Shutdown();
}

int CWaveOut::Open(int channels, int sampleRate, int bitsPerSample) {
    if (m_bOpen.load(std::memory_order_relaxed) == 1)
        return 0;
    m_hWaveOut =
        platform::WaveDevice::Open({channels, sampleRate, bitsPerSample}, WaveOutProc, this);
    if (!m_hWaveOut)
        return -1;
    m_bOpen.store(1, std::memory_order_relaxed);
    return 0;
}

int CWaveOut::Write(WaveBlock* block) {
    if (m_bOpen.load(std::memory_order_relaxed) != 1)
        return 0;
    block->m_Header.data = block->m_Data;
    block->m_Header.length = block->m_dwLength;
    block->m_Header.user = block;
    if (!m_hWaveOut->Write(&block->m_Header)) {
        m_nError.store(kErrWrite, std::memory_order_relaxed);
        return -1;
    }
    block->m_bQueued = 1;
    return 0;
}

int CWaveOut::Close() {
    if (m_bOpen.load(std::memory_order_relaxed) != 1)
        return 0;
    // Closing a libpulse stream cannot fail; after it no done call runs and no block is held.
    m_hWaveOut.reset();
    m_bOpen.store(0, std::memory_order_relaxed);
    return 0;
}

void CWaveOut::Shutdown() {
    if (m_bOpen.load(std::memory_order_relaxed) == 1)
        Close();
}

int CWaveOut::SetVolume(uint32_t volume) {
    if (!m_hWaveOut)
        return 0;
    volume &= 0xFFFF;
    // Both halves carry the same level: 0x8000 becomes 0x80008000, left channel low and right
    // channel high.
    return m_hWaveOut->SetVolume(volume | volume << 16) ? 1 : 0;
}

int CWaveOut::GetVolume(uint32_t* volume) {
    uint32_t both = 0;
    if (!m_hWaveOut || !volume || !m_hWaveOut->GetVolume(&both))
        return 0;
    *volume = both >> 16;
    return 1;
}

int CWaveOut::Pause(bool paused) {
    return m_hWaveOut && m_hWaveOut->Pause(paused) ? 1 : 0;
}

void CWaveOut::WaveOutProc(void* context, platform::WaveBuffer* header) {
    // A block handed back unplayed: the device has failed (the sound server went away).
    if (header->failed)
        static_cast<CWaveOut*>(context)->m_nError.store(kErrWrite, std::memory_order_relaxed);
    // Signalled after the error is stored, so a feeder woken by this block already sees the
    // failure.
    static_cast<WaveBlock*>(header->user)->m_hEvent.Set();
}
