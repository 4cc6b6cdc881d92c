// CSpectrumView: the animated bars of the main window, drawn from the band values of the MP3
// decoder that is playing.
//
// The view draws 32 bars of horizontal stripes into a 24-bit bottom-up pixel buffer of its
// own and copies it to the window on every tick of timer 4096 (asked for at 1 ms, so it
// runs at the platform's fastest rate). Each tick draws, then feeds bands 0..31 of the
// decoder (value x 128 / 100) into the bars, lets every bar sink by 5 levels and every
// peak fall with growing speed.
//
// A tick costs what changed: a bar whose top and peak stayed is not drawn again, a bar
// that moved has only the stripes between its old and new top and peak rewritten, and
// only those rows of those bars are copied to the window (and so to the screen).
//
// Nothing is spent on what does not change: the timer runs only while the window is visible
// on screen and there is something to animate (a decoder is set, or a bar or peak is still
// above the bottom). SetDecoder and showing the window start it again; after a time hidden
// the bars are where they would have sunk to meanwhile.
//
// Threads: everything runs on the user-interface thread. The decoder's feeder thread writes
// the band values while a tick reads them (relaxed atomics, no lock). The owner replaces or
// clears the decoder before it frees it, on the user-interface thread.
#pragma once

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"

#include <chrono>
#include <cstdint>
#include <vector>

class CMp3Decoder;

class CSpectrumView : public CWnd {
  public:
    static constexpr UINT_PTR kTimerId = 4096;
    static constexpr int kBars = 32;

    struct PeakRecord {
        uint32_t position = 0; // level x 256
        int32_t hold = 0;      // ticks left before falling
        uint32_t speed = 0;    // fall per tick in 1/256 level
    };

    CSpectrumView();
    ~CSpectrumView() override;

    // Creates the window, builds the pixel buffer and the colour ramp for its client size
    // and starts the animation when there is something to show.
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id) override;
    BOOL DestroyWindow() override;

    // The decoder whose bands are drawn; null when no MP3 track plays (the bars then sink).
    void SetDecoder(CMp3Decoder* decoder);
    CMp3Decoder* GetDecoder() const { return m_pDecoder; }

    // Draws the bars into the buffer and copies to `dc` what changed, or, with `force`,
    // the whole buffer.
    void DrawSpectrum(CDC* dc, BOOL force);
    // Draws bar i into the buffer; 1 when its pixels changed, 0 when they are as drawn
    // before, for a bad index or without a buffer.
    int DrawBar(int i);
    // Raises bar i to v and its peak with it.
    void FeedLevel(int i, int v);

    // For the probe and the tests: the buffer's header followed by its pixels (null before
    // Create), its size, the bar and peak state, and whether the animation timer runs.
    const uint8_t* GetDib() const { return m_hDib.empty() ? nullptr : m_hDib.data(); }
    int GetDibWidth() const { return m_nWidth; }
    int GetDibHeight() const { return m_nHeight; }
    int GetLevel(int i) const { return m_nLevel[i]; }
    const PeakRecord& GetPeak(int i) const { return m_Peak[i]; }
    bool IsAnimating() const { return m_bTimerOn; }

  protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnShowWindow(BOOL show, UINT status) override;

  private:
    // One animation step without new input: levels and peaks sink.
    void Decay();
    bool AtRest() const;
    // Starts or stops the timer to match what there is to show.
    void UpdateTimer();
    uint8_t* Pixels() { return m_hDib.data() + sizeof(BITMAPINFOHEADER); }
    const uint8_t* RampEntry(int k) const;
    // Columns of bar i: from its left one to one past its right one.
    int BarLeft(int i) const { return (m_nBarArea * i + 31) / 32 + 5; }
    int BarRight(int i) const { return BarLeft(i) + m_nBarArea / 32 - 1; }
    // Copies rows [lo, hi) (counted from the bottom) of columns [x0, x1) to the window.
    void Show(CDC* dc, int x0, int x1, int lo, int hi);

    // What the buffer holds for each bar, and the rows its last DrawBar rewrote.
    struct DrawnBar {
        int64_t top = -1;  // -1: not drawn since the buffer was made
        uint64_t peak = 0; // peak row
        int lo = 0, hi = 0;
    };
    DrawnBar m_drawn[kBars];

    int m_nBarArea = 0;
    int m_nLevel[kBars] = {};
    PeakRecord m_Peak[kBars];
    std::vector<uint8_t> m_hDib;      // BITMAPINFOHEADER, then the pixels (with spare room)
    std::vector<uint8_t> m_pGradient; // blue, green, red per entry
    CMp3Decoder* m_pDecoder = nullptr;

    int m_nWidth = 0, m_nHeight = 0; // of the buffer: client size raised to even numbers
    int m_nStride = 0;               // bytes per row
    int m_nRampLast = 0;             // last filled ramp entry
    bool m_bShown = false;           // visible on screen
    bool m_bTimerOn = false;
    std::chrono::steady_clock::time_point m_hiddenAt;
};
