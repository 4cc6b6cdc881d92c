#include "platform/ui/ScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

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
