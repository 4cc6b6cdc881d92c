#include "platform/ui/ScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kWarmUpDelayMs = 1000;

void WarmUp(QScrollBar* bar) {
    QImage scratch(bar->size().expandedTo(QSize(16, 64)), QImage::Format_RGB32);
    const QSignalBlocker quiet(bar);
    const int min = bar->minimum(), max = bar->maximum(), page = bar->pageStep();
    const int value = bar->value();
    bar->setRange(0, 100); // with a thumb to draw
    bar->setPageStep(10);
    bar->render(&scratch);
    bar->setRange(min, max);
    bar->setPageStep(page);
    bar->setValue(value);
}

} // namespace

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, "", style | WS_CHILD, rect, parent, id);
}

QWidget* CScrollBar::CreateWidget(QWidget* parent) {
    auto* bar = new QScrollBar((m_style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, 0);
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, bar](int value) {
        CWnd* parentWnd = GetParent();
        if (!parentWnd)
            return;
        const UINT code = bar->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION;
        parentWnd->SendMessage((m_style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                               MAKEWPARAM(code, value & 0xFFFF), reinterpret_cast<LPARAM>(this));
    });
    // The first time a bar is shown Qt polishes it, fills its style's caches and starts the
    // painter's helper threads: some milliseconds, paid in the middle of whatever made the
    // bar needed (a list growing past one page while thousands of rows are added). A hidden
    // bar pays them once, off-screen, a moment after it was made.
    QTimer::singleShot(kWarmUpDelayMs, bar, [bar] {
        if (!bar->isVisible())
            WarmUp(bar);
    });
    return bar;
}

void CScrollBar::SetScrollInfo(int min, int max, int page, int pos) {
    auto* bar = qobject_cast<QScrollBar*>(GetSafeHwnd());
    if (!bar)
        return;
    page = std::max(1, page);
    // Only the user's scrolling is reported to the parent.
    const QSignalBlocker quiet(bar);
    bar->setRange(min, std::max(min, max - page + 1));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setValue(pos);
}

int CScrollBar::SetScrollPos(int pos) {
    auto* bar = qobject_cast<QScrollBar*>(GetSafeHwnd());
    if (!bar)
        return 0;
    const int old = bar->value();
    const QSignalBlocker quiet(bar);
    bar->setValue(pos);
    return old;
}

int CScrollBar::GetScrollPos() const {
    auto* bar = qobject_cast<QScrollBar*>(GetSafeHwnd());
    return bar ? bar->value() : 0;
}

int CScrollBar::Thickness() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
