// The spectrum view on the offscreen platform: its pixel buffer, bar geometry, colour ramp,
// level and peak animation, and the timer that runs only while there is something to see.
#include "../platform/GuiTest.h"

#include "engine/Mp3Decoder.h"
#include "spectrum/SpectrumView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Bgr {
    int b, g, r;
    bool operator==(const Bgr& o) const { return b == o.b && g == o.g && r == o.r; }
    bool operator!=(const Bgr& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Bgr& c) {
    return os << "(b " << c.b << ", g " << c.g << ", r " << c.r << ")";
}
constexpr Bgr kBlack{0, 0, 0};
constexpr Bgr kPeakGreen{0, 255, 0};
constexpr Bgr kRampBottom{128, 255, 128};
constexpr Bgr kRampTop{64, 0, 200};

// Bar columns of a 352-pixel-wide buffer.
const std::vector<int> kBarStarts352 = {5,   16,  27,  38,  48,  59,  70,  81,  91,  102, 113,
                                        123, 134, 145, 156, 166, 177, 188, 198, 209, 220, 231,
                                        241, 252, 263, 273, 284, 295, 306, 316, 327, 338};
constexpr int kBarWidth352 = 9;

// Pixel (x, r) of a view's buffer, r counted from the bottom row.
Bgr DibOf(const CSpectrumView& view, int x, int r) {
    const int stride = (view.GetDibWidth() * 3 + 3) / 4 * 4;
    const uint8_t* p = view.GetDib() + 40 + r * stride + 3 * x;
    return {p[0], p[1], p[2]};
}

class SpectrumViewTest : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::GuiApp(); }

    // A shown top-level window holding the view, whose client area is w x h.
    void Make(int w, int h) {
        m_top.CreateEx(0, nullptr, "top", WS_POPUP, CRect(0, 0, w + 20, h + 20), nullptr, 0);
        m_top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_view.Create(nullptr, "Play View", WS_CHILD | WS_VISIBLE,
                                  CRect(10, 10, 10 + w, 10 + h), &m_top, 0));
        PumpWaitingMessages();
    }

    Bgr Dib(int x, int r) const { return DibOf(m_view, x, r); }

    void Tick() { m_view.SendMessage(WM_TIMER, CSpectrumView::kTimerId, 0); }
    void DrawNow() {
        CDC* dc = m_view.GetDC();
        m_view.DrawSpectrum(dc, TRUE);
        m_view.ReleaseDC(dc);
    }
    // Runs the event loop until `done` (at most 10 s); false on time-out.
    template <class F> static bool SpinUntil(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            PumpWaitingMessages();
            QThread::msleep(2);
        }
        return done();
    }
    // Runs the event loop for `ms` milliseconds.
    static void Spin(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            PumpWaitingMessages();
            QThread::msleep(2);
        }
    }

    CWnd m_top;
    CSpectrumView m_view;
};

TEST_F(SpectrumViewTest, BufferHeaderAndEvenSize) {
    Make(351, 91); // odd sizes are raised to even ones
    ASSERT_NE(m_view.GetDib(), nullptr);
    BITMAPINFOHEADER h;
    std::memcpy(&h, m_view.GetDib(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 352);
    EXPECT_EQ(h.biHeight, 92);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 0u);
    EXPECT_EQ(h.biClrUsed, 0u);
}

TEST_F(SpectrumViewTest, BarColumnsAndWidthsAndBlackGaps) {
    Make(352, 92);
    for (int i = 0; i < 32; ++i)
        m_view.FeedLevel(i, 128);
    DrawNow();
    std::vector<bool> inBar(352, false);
    for (int x0 : kBarStarts352)
        for (int x = x0; x < x0 + kBarWidth352; ++x)
            inBar[x] = true;
    // Level 128 reaches row H2 = 106: every even row 6..104 of a bar is coloured.
    for (int r = 0; r < 106; ++r)
        for (int x = 0; x < 352; ++x) {
            const bool stripe = inBar[x] && r >= 6 && r % 2 == 0;
            if (stripe)
                ASSERT_NE(Dib(x, r), kBlack) << "x " << x << " row " << r;
            else
                ASSERT_EQ(Dib(x, r), kBlack) << "x " << x << " row " << r;
        }
}

TEST_F(SpectrumViewTest, BandValueGivesBarTopAndPeakRow) {
    Make(352, 92);
    auto dec = std::make_unique<CMp3Decoder>();
    dec->m_nBands[3].store(75);
    m_view.SetDecoder(dec.get());
    Tick(); // draws the empty picture, then feeds 75 x 128 / 100 = 96
    EXPECT_EQ(m_view.GetPeak(3).position, 96u * 256);
    EXPECT_EQ(m_view.GetLevel(3), 91); // already sunk by 5
    m_view.FeedLevel(3, 96);           // back to the fed level, as right after feeding
    DrawNow();
    const int x = kBarStarts352[3];
    for (int r = 6; r <= 78; r += 2)
        EXPECT_NE(Dib(x, r), kBlack) << r;
    for (int r : {80, 82, 84, 88, 90, 104})
        EXPECT_EQ(Dib(x, r), kBlack) << r;
    EXPECT_EQ(Dib(x, 86), kPeakGreen);
    EXPECT_EQ(Dib(x + 8, 86), kPeakGreen);
    m_view.SetDecoder(nullptr);
}

TEST_F(SpectrumViewTest, BarTopRowsForLevels) {
    Make(352, 92);
    struct Case {
        int level, top; // top: the first row above the bar's stripes
    };
    for (const Case& c : {Case{50, 44}, Case{96, 80}, Case{128, 106}, Case{1, 6}}) {
        SCOPED_TRACE(c.level);
        CSpectrumView view;
        ASSERT_TRUE(view.Create(nullptr, "v", WS_CHILD, CRect(0, 0, 352, 92), &m_top, 0));
        view.FeedLevel(0, c.level);
        EXPECT_EQ(view.DrawBar(0), 1);
        // A peak at the bar's own level sits three black stripes above it.
        for (int r = 6; r < 106; r += 2) {
            const Bgr px = DibOf(view, 5, r);
            if (r < c.top)
                EXPECT_NE(px, kBlack) << r;
            else
                EXPECT_EQ(px, r == c.top + 6 ? kPeakGreen : kBlack) << r;
        }
    }
}

TEST_F(SpectrumViewTest, RampEndsAndStripesAboveIt) {
    Make(352, 92); // n = 67: entries 0..66 blend, entry 67 (row 73) is the red end
    m_view.FeedLevel(0, 128);
    DrawNow();
    const int x = kBarStarts352[0];
    EXPECT_EQ(Dib(x, 6), kRampBottom);
    EXPECT_EQ(Dib(x, 8), (Bgr{128 - 128 / 67, 255 - 510 / 67, 128 + 144 / 67}));
    EXPECT_EQ(Dib(x, 72), (Bgr{128 - 64 * 66 / 67, 255 - 255 * 66 / 67, 128 + 72 * 66 / 67}));
    // Row 73 is odd; the last ramp entry colours every stripe from row 74 up, including
    // those in the spare rows above the picture.
    for (int r : {74, 90, 92, 104})
        EXPECT_EQ(Dib(x, r), kRampTop) << r;
}

TEST_F(SpectrumViewTest, LowViewHasOnlyTheFinalRampEntry) {
    Make(100, 30);
    for (int h : {24, 10, 2}) { // even: the buffer height is the client height raised to even
        SCOPED_TRACE(h);
        CSpectrumView view;
        ASSERT_TRUE(view.Create(nullptr, "v", WS_CHILD, CRect(0, 0, 100, h), &m_top, 0));
        view.FeedLevel(5, 128);
        view.DrawBar(5);
        const int x = (91 * 5 + 31) / 32 + 5;
        const int h2 = (h + 15) / 2 * 2;
        for (int r = 6; r < h2; r += 2)
            EXPECT_EQ(DibOf(view, x, r), kRampTop) << r;
    }
}

TEST_F(SpectrumViewTest, LevelDecaysByFiveToZero) {
    Make(352, 92);
    m_view.FeedLevel(0, 20);
    m_view.FeedLevel(1, 3);
    std::vector<int> seen0, seen1;
    for (int t = 0; t < 4; ++t) {
        Tick();
        seen0.push_back(m_view.GetLevel(0));
        seen1.push_back(m_view.GetLevel(1));
    }
    EXPECT_EQ(seen0, (std::vector<int>{15, 10, 5, 0}));
    EXPECT_EQ(seen1, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(SpectrumViewTest, PeakHoldsOneTickThenFallsFasterDownToTheBar) {
    Make(352, 92);
    m_view.FeedLevel(7, 50);
    const uint32_t set = 50 * 256;
    std::vector<uint32_t> positions, speeds;
    for (int t = 0; t < 11; ++t) {
        Tick();
        positions.push_back(m_view.GetPeak(7).position);
        speeds.push_back(m_view.GetPeak(7).speed);
    }
    // Held on the tick it was set, then 64, 96, 144 (0.25, 0.375, 0.5625 levels), ...
    const std::vector<uint32_t> falls = {0, 64, 96, 144, 216, 324, 486, 729, 1093, 1639, 1639};
    uint32_t expect = set;
    for (size_t t = 0; t < falls.size(); ++t) {
        expect -= falls[t];
        // ... never below the bar, which sinks 5 levels per tick from 50.
        const uint32_t bar = static_cast<uint32_t>(std::max(0, 50 - 5 * int(t + 1))) * 256;
        if (expect / 256 <= bar / 256)
            expect = bar;
        EXPECT_EQ(positions[t], expect) << "tick " << t;
    }
    EXPECT_EQ(speeds.back(), 1639u); // no more growth once at 1536 or above
    EXPECT_EQ(m_view.GetPeak(7).hold, 0);
}

TEST_F(SpectrumViewTest, WithoutDecoderEverythingSinksAndTheTimerStops) {
    Make(352, 92);
    EXPECT_FALSE(m_view.IsAnimating()); // a new view at rest without a decoder: no timer
    for (int i = 0; i < 32; ++i)
        m_view.FeedLevel(i, 100 + i);
    auto dec = std::make_unique<CMp3Decoder>();
    m_view.SetDecoder(dec.get()); // bands all 0
    EXPECT_TRUE(m_view.IsAnimating());
    m_view.SetDecoder(nullptr);
    EXPECT_TRUE(SpinUntil([&] { return !m_view.IsAnimating(); }));
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(m_view.GetLevel(i), 0);
        EXPECT_EQ(m_view.GetPeak(i).position, 0u);
    }
    // The resting picture: no stripes, the peaks on row 12.
    for (int x0 : kBarStarts352) {
        for (int r = 6; r < 106; r += 2)
            EXPECT_EQ(Dib(x0, r), r == 12 ? kPeakGreen : kBlack) << x0 << " " << r;
    }
}

TEST_F(SpectrumViewTest, AnimatesFromTheDecoderAndShowsTheBufferOnScreen) {
    Make(352, 92);
    auto dec = std::make_unique<CMp3Decoder>();
    for (int i = 0; i < 32; ++i)
        dec->m_nBands[i].store(i * 3);
    m_view.SetDecoder(dec.get());
    // The timer feeds the bands: bar 31 reaches 93 x 128 / 100 - 5.
    ASSERT_TRUE(SpinUntil([&] { return m_view.GetLevel(31) == 114; }));
    Spin(50);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(m_view.GetLevel(i), std::max(0, i * 3 * 128 / 100 - 5)) << i;
    // The widget shows the buffer: window row y is buffer row 91 - y.
    const QImage shot = m_view.GetSafeHwnd()->grab().toImage();
    ASSERT_EQ(shot.width(), 352);
    ASSERT_EQ(shot.height(), 92);
    int differing = 0, coloured = 0;
    for (int y = 0; y < 92; ++y)
        for (int x = 0; x < 352; ++x) {
            const QRgb c = shot.pixel(x, y);
            const Bgr want = Dib(x, 91 - y);
            differing += !(Bgr{qBlue(c), qGreen(c), qRed(c)} == want);
            coloured += !(want == kBlack);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(coloured, 1000);
    m_view.SetDecoder(nullptr);
}

TEST_F(SpectrumViewTest, HiddenOrMinimisedViewStopsAndCatchesUpWhenShown) {
    Make(352, 92);
    auto dec = std::make_unique<CMp3Decoder>();
    for (int i = 0; i < 32; ++i)
        dec->m_nBands[i].store(90);
    m_view.SetDecoder(dec.get());
    ASSERT_TRUE(m_view.IsAnimating());
    const int fed = 90 * 128 / 100 - 5;
    ASSERT_TRUE(SpinUntil([&] { return m_view.GetLevel(0) == fed; }));

    struct Way {
        const char* name;
        void (*hide)(CWnd& top, CSpectrumView& view);
        void (*show)(CWnd& top, CSpectrumView& view);
    };
    const Way ways[] = {
        {"view hidden", [](CWnd&, CSpectrumView& v) { v.ShowWindow(SW_HIDE); },
         [](CWnd&, CSpectrumView& v) { v.ShowWindow(SW_SHOW); }},
        {"top-level hidden", [](CWnd& t, CSpectrumView&) { t.ShowWindow(SW_HIDE); },
         [](CWnd& t, CSpectrumView&) { t.ShowWindow(SW_SHOW); }},
        {"minimised", [](CWnd& t, CSpectrumView&) { t.GetSafeHwnd()->showMinimized(); },
         [](CWnd& t, CSpectrumView&) { t.GetSafeHwnd()->showNormal(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.hide(m_top, m_view);
        PumpWaitingMessages();
        EXPECT_FALSE(m_view.IsAnimating());
        dec->m_nBands[0].store(0); // the decoder goes quiet while nobody looks
        Spin(100);
        EXPECT_EQ(m_view.GetLevel(0), fed); // nothing ran meanwhile
        way.show(m_top, m_view);
        PumpWaitingMessages();
        EXPECT_TRUE(m_view.IsAnimating());
        // About 6 ticks were missed: the bar is where it would have sunk to.
        EXPECT_LE(m_view.GetLevel(0), fed - 5 * 5);
        dec->m_nBands[0].store(90);
        ASSERT_TRUE(SpinUntil([&] { return m_view.GetLevel(0) == fed; }));
    }
    m_view.SetDecoder(nullptr);
}

TEST_F(SpectrumViewTest, DestroyedViewFreesItsBufferAndDrawsNothing) {
    Make(64, 40);
    m_view.SetDecoder(nullptr);
    m_view.DestroyWindow();
    EXPECT_EQ(m_view.GetDib(), nullptr);
    EXPECT_EQ(m_view.DrawBar(0), 0);
    EXPECT_FALSE(m_view.IsAnimating());
    CSpectrumView never;
    EXPECT_EQ(never.DrawBar(0), 0);
    EXPECT_EQ(never.DrawBar(32), 0);
}

} // namespace
