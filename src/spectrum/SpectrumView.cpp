#include "spectrum/SpectrumView.h"

#include "engine/Mp3Decoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFirstRow = 6;        // lowest stripe row
constexpr uint32_t kFirstFall = 64; // peak fall speed when set, 1/256 level per tick
constexpr uint32_t kFastestFall = 1536;
// A level far above the top row; band values beyond it draw the same and would overflow
// the peak's level x 256.
constexpr int kMaxLevel = 0x7FFFFF;
// The platform's timer rate, for the ticks missed while hidden.
constexpr int kTickMs = 15;

} // namespace

CSpectrumView::CSpectrumView() = default;

CSpectrumView::~CSpectrumView() {
    DestroyWindow();
}

BOOL CSpectrumView::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                           CWnd* parent, UINT id) {
    const BOOL created = CWnd::Create(className, windowName, style, rect, parent, id);
    if (!created)
        return created;

    CRect rc;
    GetClientRect(&rc);
    rc.right = (rc.right + 1) / 2 * 2;
    rc.bottom = (rc.bottom + 1) / 2 * 2;
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    m_nWidth = w, m_nHeight = h;
    m_nStride = (w * 3 + 3) / 4 * 4;

    // Bars may reach up to 15 rows above the picture; the spare room takes them.
    m_hDib.assign(static_cast<size_t>(h + 16) * static_cast<size_t>(w + 16) * 3 +
                      sizeof(BITMAPINFOHEADER),
                  0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(m_hDib.data(), &header, sizeof header);

    // Light green at the bottom to deep red: entries 0..n-1 blend, entry n is the red end.
    const int n = h - 25;
    m_nRampLast = std::max(n, 0);
    m_pGradient.assign(static_cast<size_t>(std::max(h, m_nRampLast + 1)) * 3, 0);
    for (int k = 0; k < n; ++k) {
        uint8_t* e = &m_pGradient[static_cast<size_t>(k) * 3];
        e[0] = static_cast<uint8_t>(128 - 64 * k / n);
        e[1] = static_cast<uint8_t>(255 - 255 * k / n);
        e[2] = static_cast<uint8_t>(128 + 72 * k / n);
    }
    uint8_t* last = &m_pGradient[static_cast<size_t>(m_nRampLast) * 3];
    last[0] = 64, last[1] = 0, last[2] = 200;

    m_nBarArea = w - 9;
    for (DrawnBar& d : m_drawn)
        d = DrawnBar();
    UpdateTimer();
    return created;
}

BOOL CSpectrumView::DestroyWindow() {
    if (m_bTimerOn)
        KillTimer(kTimerId);
    m_bTimerOn = false;
    m_bShown = false;
    m_hDib.clear();
    m_hDib.shrink_to_fit();
    m_pGradient.clear();
    m_pGradient.shrink_to_fit();
    return CWnd::DestroyWindow();
}

void CSpectrumView::SetDecoder(CMp3Decoder* decoder) {
    m_pDecoder = decoder;
    UpdateTimer();
}

const uint8_t* CSpectrumView::RampEntry(int k) const {
    // Stripes above the ramp take its last entry.
    return &m_pGradient[static_cast<size_t>(std::min(k, m_nRampLast)) * 3];
}

int CSpectrumView::DrawBar(int i) {
    if (i < 0 || i >= kBars || m_hDib.empty())
        return 0;
    const int x0 = BarLeft(i);
    const int x1 = std::min(BarRight(i), m_nWidth);
    const int h2 = (m_nHeight + 15) / 2 * 2;
    const int64_t span = h2 - kFirstRow;
    const int64_t top = (span * m_nLevel[i] / 128 + kFirstRow) / 2 * 2;
    const uint64_t peak =
        2 * (((uint64_t{m_Peak[i].position} / 256) * static_cast<uint64_t>(span) / 128 + 6) / 2) +
        6;
    DrawnBar& drawn = m_drawn[i];
    if (drawn.top == top && drawn.peak == peak)
        return 0;
    // Only the stripes between the old and the new top, and the old and new peak rows,
    // change; a bar not drawn yet is drawn whole.
    int64_t lo = kFirstRow, hi = h2;
    if (drawn.top >= 0) {
        lo = std::min({drawn.top, top, static_cast<int64_t>(std::min<uint64_t>(drawn.peak, h2)),
                       static_cast<int64_t>(std::min<uint64_t>(peak, h2))});
        hi = std::max({drawn.top, top, static_cast<int64_t>(std::min<uint64_t>(drawn.peak, h2)) + 1,
                       static_cast<int64_t>(std::min<uint64_t>(peak, h2)) + 1});
        lo = std::clamp<int64_t>(lo, kFirstRow, h2);
        hi = std::clamp<int64_t>(hi, kFirstRow, h2);
    }
    drawn.top = top;
    drawn.peak = peak;
    drawn.lo = static_cast<int>(lo);
    drawn.hi = static_cast<int>(hi);
    if (x0 < 0 || x1 <= x0)
        return 1;

    static const uint8_t kGreen[3] = {0, 255, 0};
    static const uint8_t kBlack[3] = {0, 0, 0};
    uint8_t* pixels = Pixels();
    for (int r = static_cast<int>(lo + (lo & 1)); r < hi; r += 2) {
        const uint8_t* c = static_cast<uint64_t>(r) == peak ? kGreen
                           : r < top                        ? RampEntry(r - kFirstRow)
                                                            : kBlack;
        uint8_t* p = pixels + static_cast<size_t>(r) * static_cast<size_t>(m_nStride) +
                     static_cast<size_t>(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3)
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
    return 1;
}

void CSpectrumView::DrawSpectrum(CDC* dc, BOOL force) {
    if (m_hDib.empty() || !dc)
        return;
    dc->SetStretchBltMode(COLORONCOLOR);
    for (int i = 0; i < kBars; ++i)
        if (DrawBar(i) == 1 && !force)
            Show(dc, BarLeft(i), BarRight(i), m_drawn[i].lo, m_drawn[i].hi);
    if (force)
        Show(dc, 0, m_nWidth, 0, m_nHeight);
}

void CSpectrumView::Show(CDC* dc, int x0, int x1, int lo, int hi) {
    x0 = std::max(x0, 0), x1 = std::min(x1, m_nWidth);
    hi = std::min(hi, m_nHeight); // rows above the picture are never shown
    if (x1 <= x0 || hi <= lo)
        return;
    // Rows count from the bottom of the buffer, the window's from its top.
    dc->StretchDIBits(x0, m_nHeight - hi, x1 - x0, hi - lo, x0, lo, x1 - x0, hi - lo, Pixels(),
                      reinterpret_cast<const BITMAPINFO*>(m_hDib.data()), DIB_RGB_COLORS, SRCCOPY);
}

void CSpectrumView::FeedLevel(int i, int v) {
    if (i < 0 || i >= kBars)
        return;
    v = std::min(v, kMaxLevel);
    if (v > m_nLevel[i])
        m_nLevel[i] = v;
    PeakRecord& peak = m_Peak[i];
    if (v > static_cast<int>(peak.position / 256)) {
        peak.position = static_cast<uint32_t>(v) * 256;
        peak.hold = 1;
        peak.speed = kFirstFall;
    }
}

void CSpectrumView::Decay() {
    for (int i = 0; i < kBars; ++i) {
        int& level = m_nLevel[i];
        level = level < 6 ? 0 : level - 5;

        PeakRecord& peak = m_Peak[i];
        if (peak.hold != 0) {
            --peak.hold;
            continue;
        }
        peak.position = peak.speed >= peak.position ? 0 : peak.position - peak.speed;
        if (static_cast<int64_t>(peak.position / 256) <= level)
            peak.position = static_cast<uint32_t>(level) * 256;
        if (peak.speed < kFastestFall)
            peak.speed += peak.speed / 2;
    }
}

bool CSpectrumView::AtRest() const {
    for (int i = 0; i < kBars; ++i)
        if (m_nLevel[i] != 0 || m_Peak[i].position != 0)
            return false;
    return true;
}

void CSpectrumView::OnTimer(UINT_PTR id) {
    if (id != kTimerId) {
        CWnd::OnTimer(id);
        return;
    }
    CDC* dc = GetDC();
    DrawSpectrum(dc, FALSE);
    ReleaseDC(dc);

    // The picture just drawn is the resting one and nothing will move it: stop until a
    // decoder is set.
    if (!m_pDecoder && AtRest()) {
        if (m_bTimerOn)
            KillTimer(kTimerId);
        m_bTimerOn = false;
        return;
    }
    if (m_pDecoder) {
        for (int i = 0; i < kBars; ++i) {
            const int64_t band = m_pDecoder->m_nBands[i].load(std::memory_order_relaxed);
            FeedLevel(
                i, static_cast<int>(std::clamp<int64_t>(band * 128 / 100, INT32_MIN, kMaxLevel)));
        }
    }
    Decay();
    CWnd::OnTimer(id);
}

void CSpectrumView::OnPaint() {
    CPaintDC dc(this);
    DrawSpectrum(&dc, TRUE);
}

void CSpectrumView::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    const bool shown = show != 0;
    if (shown == m_bShown)
        return;
    m_bShown = shown;
    if (!shown) {
        m_hiddenAt = std::chrono::steady_clock::now();
    } else {
        // Catch up with the ticks missed while nobody saw the bars: they sank meanwhile.
        const auto missed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - m_hiddenAt)
                                .count() /
                            kTickMs;
        for (int64_t n = 0; n < missed && !AtRest(); ++n)
            Decay();
        Invalidate(FALSE);
    }
    UpdateTimer();
}

void CSpectrumView::UpdateTimer() {
    const bool want = GetSafeHwnd() && !m_hDib.empty() && m_bShown && (m_pDecoder || !AtRest());
    if (want && !m_bTimerOn) {
        // 1 ms: the fastest rate the platform's timers have.
        m_bTimerOn = SetTimer(kTimerId, 1) != 0;
    } else if (!want && m_bTimerOn) {
        KillTimer(kTimerId);
        m_bTimerOn = false;
    }
}
