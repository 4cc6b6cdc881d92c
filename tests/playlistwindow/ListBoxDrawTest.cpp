// The list box's rows as pixels: the colours of a normal, a current, a selected and a
// selected current row, the title cut with an ellipsis, the length at the right, the
// empty part below the rows, and the scroll bar of a long list.
#include "PlayListWindowFixture.h"

#include "platform/ui/ScrollBar.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

using namespace pltest;

namespace {

class ListBoxDrawTest : public PlayListWindowTest {
  protected:
    struct Look {
        COLORREF back, text;
    };
    // Checks row `row`: its margins in `look.back`, and text in `look.text`: every other
    // pixel is that colour blended into the background (the glyphs' edges are smoothed),
    // and some are mostly that colour.
    void ExpectRow(const QImage& shot, int row, Look look) {
        SCOPED_TRACE("row " + std::to_string(row));
        const CRect rc = Box().GetItemRect(row);
        const double br = GetRValue(look.back), bg = GetGValue(look.back),
                     bb = GetBValue(look.back);
        const double tr = GetRValue(look.text) - br, tg = GetGValue(look.text) - bg,
                     tb = GetBValue(look.text) - bb;
        int strong = 0;
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = 0; x < rc.right; ++x) {
                const COLORREF c = Pixel(shot, x, y);
                const double cr = GetRValue(c) - br, cg = GetGValue(c) - bg, cb = GetBValue(c) - bb;
                const double a = (cr * tr + cg * tg + cb * tb) / (tr * tr + tg * tg + tb * tb);
                const double off = std::hypot(cr - a * tr, cg - a * tg, cb - a * tb);
                EXPECT_LE(off, 16.0) << x << "," << y << " " << std::hex << c;
                strong += a >= 0.5;
            }
            // The 4-pixel margins at both ends hold no text.
            for (int x : {0, 1, 2, 3, int(rc.right) - 4, int(rc.right) - 1})
                EXPECT_EQ(Pixel(shot, x, y), look.back) << x << "," << y;
        }
        EXPECT_GT(strong, 3);
    }
    // The columns of row `row` between x0 and x1 that hold anything but `back`.
    static std::vector<int> InkColumns(const QImage& shot, const CRect& rc, int x0, int x1,
                                       COLORREF back) {
        std::vector<int> cols;
        for (int x = x0; x < x1; ++x)
            for (int y = rc.top; y < rc.bottom; ++y)
                if (Pixel(shot, x, y) != back) {
                    cols.push_back(x);
                    break;
                }
        return cols;
    }
};

TEST_F(ListBoxDrawTest, NormalCurrentSelectedAndSelectedCurrentRows) {
    MainWindowColours();
    AddRows(4);
    Box().SetCurrentTrack(1);
    Rows().SetSel(2, true);
    QImage shot = Grab(Box());
    ExpectRow(shot, 0, {kBack, kText});
    ExpectRow(shot, 1, {kBack, kCurText});
    ExpectRow(shot, 2, {kSelBack, kText});
    // A selected current row shows the normal text colour on the selected background.
    Box().SetCurrentTrack(2);
    shot = Grab(Box());
    ExpectRow(shot, 2, {kSelBack, kText});
    ExpectRow(shot, 1, {kBack, kText});

    // The part below the last row is the background; no scroll bar for four rows.
    const CRect last = Box().GetItemRect(3);
    for (int y = last.bottom; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 11)
            EXPECT_EQ(Pixel(shot, x, y), kBack) << x << "," << y;
}

TEST_F(ListBoxDrawTest, TitleLeftAndLengthRightAlignedFourPixelsIn) {
    MainWindowColours();
    AddRows(1);
    const QImage shot = Grab(Box());
    const CRect rc = Box().GetItemRect(0);
    CClientDC dc(&Box());
    const int titleW = dc.GetTextExtent("1.t0").cx;
    const int lengthW = dc.GetTextExtent("0:03").cx;
    const std::vector<int> ink = InkColumns(shot, rc, 0, rc.right, kBack);
    ASSERT_FALSE(ink.empty());
    // "1.t0" starts 4 pixels in; "0:03" ends 4 pixels before the right edge.
    EXPECT_GE(ink.front(), 4);
    EXPECT_LE(ink.front(), 6);
    EXPECT_LE(ink.back(), rc.right - 5);
    EXPECT_GE(ink.back(), rc.right - 7);
    // Nothing between the two texts.
    EXPECT_TRUE(InkColumns(shot, rc, 4 + titleW + 1, rc.right - 4 - lengthW - 1, kBack).empty());
}

TEST_F(ListBoxDrawTest, ALongTitleIsCutWithAnEllipsisBeforeTheLengthArea) {
    MainWindowColours();
    // A file's name, and a list's title of 16 KiB (cut in a few measurements, not one per
    // character).
    const std::string name = "A title far too long for one row of the playlist, cut short";
    const std::string path = m_dir / (name + ".mp3");
    testsupport::WriteFile(path, Mp3Bytes(3));
    Box().AddTrack(path);
    const std::string huge(16384, 'W');
    Rows().AddItem(TrackItem{m_dir / "huge.mp3", huge, "0:02"});
    const QImage shot = Grab(Box());
    const std::string titles[] = {"1." + name, "2." + huge};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const CRect rc = Box().GetItemRect(row);
        // The longest beginning of the text that fits with "..." in the title area, which
        // runs from 4 pixels in to 54 pixels before the right edge (no more than 400
        // characters ever fit).
        CClientDC win(&Box());
        const std::string& full = titles[row];
        const int width = rc.right - 54 - 4;
        std::string cut = full.substr(0, 400);
        while (!cut.empty() && win.GetTextExtent(cut + "...").cx > width)
            cut.pop_back();
        ASSERT_LT(cut.size(), std::min<size_t>(full.size(), 400));
        // Drawn on its own, uncut, it looks exactly like the title area.
        CDC mem;
        mem.CreateCompatibleDC(&win);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&win, rc.Width(), rc.Height());
        CBitmap* old = mem.SelectObject(&bmp);
        mem.SelectObject(Box().GetFont());
        mem.FillSolidRect(0, 0, rc.Width(), rc.Height(), kBack);
        mem.SetTextColor(kText);
        mem.SetBkColor(kBack);
        CRect area(4, 0, rc.right - 54, rc.Height());
        mem.DrawText(cut + "...", &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        int differ = 0;
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.right - 54; ++x)
                differ += Pixel(shot, x, rc.top + y) != mem.GetPixel(x, y);
        EXPECT_EQ(differ, 0);
        mem.SelectObject(old);
    }
}

TEST_F(ListBoxDrawTest, UnderscoresDescendersAndCjkFitTheirRow) {
    MainWindowColours();
    // Untagged files: the rows show their names.
    const std::vector<std::string> names = {"x____y", "gjpqy_Ag", "国歌_gy"};
    for (const std::string& n : names) {
        testsupport::WriteFile(m_dir / (n + ".mp3"), Mp3Bytes(3));
        Box().AddTrack(m_dir / (n + ".mp3"));
    }
    const QImage shot = Grab(Box());
    const QFont font = Box().GetFont()->GetQFont();
    const QFontMetrics fm(font);
    const int h = Box().GetItemHeight();
    for (int row = 0; row < int(names.size()); ++row) {
        SCOPED_TRACE(names[size_t(row)]);
        const CRect rc = Box().GetItemRect(row);
        ASSERT_EQ(rc.Height(), h);
        const QString text = QString::fromStdString(Rows().GetDisplayText(row));
        // The same text drawn with room to spare above and below: every pixel of it must
        // be inside the row too.
        QImage free(rc.Width(), 4 * h, QImage::Format_RGB32);
        free.fill(Qt::black);
        {
            QPainter p(&free);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPoint(4, 2 * h), text);
        }
        int whole = 0, shown = 0, lowest = -1;
        for (int x = 0; x < rc.right - 54; ++x) {
            for (int y = 0; y < free.height(); ++y)
                whole += (free.pixel(x, y) & 0xFFFFFF) != 0;
            for (int y = rc.top; y < rc.bottom; ++y)
                if (Pixel(shot, x, y) != kBack) {
                    ++shown;
                    lowest = std::max(lowest, y - int(rc.top));
                }
        }
        EXPECT_GT(whole, 20);
        EXPECT_EQ(shown, whole) << "glyphs cut at the row's edges";
        EXPECT_LT(lowest, h);
    }
    // The underscores of "x____y": a run of ink under the four of them, in the row.
    const CRect rc = Box().GetItemRect(0);
    const int from = 4 + fm.horizontalAdvance(QStringLiteral("1.x")) + 1;
    const int to = 4 + fm.horizontalAdvance(QStringLiteral("1.x____")) - 1;
    bool line = false;
    for (int y = rc.top + h / 2; y < rc.bottom && !line; ++y) {
        int inked = 0;
        for (int x = from; x < to; ++x)
            inked += Pixel(shot, x, y) != kBack;
        line = inked >= (to - from) * 3 / 4;
    }
    EXPECT_TRUE(line) << "no underscore drawn between " << from << " and " << to;
}

TEST_F(ListBoxDrawTest, ALongListShowsTheScrollBarAndTheWheelScrolls) {
    MainWindowColours();
    AddRows(60);
    const int h = Box().GetItemHeight();
    CRect client;
    Box().GetClientRect(&client);
    const int shown = client.Height() / h;
    ASSERT_LT(shown, 60);
    CWnd* bar = nullptr;
    for (QObject* o : Box().GetSafeHwnd()->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            if (w->isVisible())
                bar = CWnd::FromHandle(w);
    ASSERT_NE(bar, nullptr);
    CRect barRect;
    bar->GetWindowRect(&barRect);
    Box().ScreenToClient(&barRect);
    EXPECT_EQ(barRect.right, client.right);
    EXPECT_EQ(barRect.Width(), CScrollBar::Thickness());
    // Rows end where the bar begins.
    EXPECT_EQ(Box().GetItemRect(0).right, barRect.left);

    // One notch down moves three rows; the end stops at the last whole page.
    QWheelEvent down(QPointF(20, 20), Box().GetSafeHwnd()->mapToGlobal(QPointF(20, 20)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Box().GetSafeHwnd(), &down);
    EXPECT_EQ(Box().GetTopIndex(), 3);
    Box().SetTopIndex(1000);
    EXPECT_EQ(Box().GetTopIndex(), 60 - shown);
    // Row 59 is the last whole row shown.
    const CRect last = Box().GetItemRect(59);
    EXPECT_LE(last.bottom, client.bottom);
    EXPECT_GT(last.bottom + h, client.bottom);
    EXPECT_EQ(Box().ItemFromPoint(CPoint(5, last.top + 1)), 59);

    // The current track's row comes into view as the top row; one just below the last
    // whole row is left where it is.
    Box().SetTopIndex(0);
    Box().SetCurrentTrack(shown);
    EXPECT_EQ(Box().GetTopIndex(), 0);
    Box().SetCurrentTrack(shown + 1);
    EXPECT_EQ(Box().GetTopIndex(), shown + 1);
    Box().SetCurrentTrack(2);
    EXPECT_EQ(Box().GetTopIndex(), 2);

    // The user moving the bar to its start shows row 0 at the top again.
    auto* qbar = qobject_cast<QScrollBar*>(bar->GetSafeHwnd());
    ASSERT_NE(qbar, nullptr);
    qbar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(Box().GetTopIndex(), 0);
    EXPECT_EQ(Box().GetItemRect(0).top, 0);
}

} // namespace
