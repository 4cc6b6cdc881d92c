/*
 * Turns key presses into WM_COMMAND messages through one event filter on the application,
 * installed when Filter is first called. For each press it finds an attached window that shares
 * the widget's top-level window, and TranslateAccelerator's result decides whether Qt still
 * delivers the key.
 */
#include "platform/ui/Accel.h"

#include "platform/ui/Wnd.h"
#include "platform/ui/WndWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <map>

namespace {

class AcceleratorFilter : public QObject {
  public:
    std::map<CWnd*, HACCEL> tables;

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || tables.empty())
            return false;
        // An application filter also sees the press on its way to the QWindow; the cast drops that
        // one.
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isVisible())
            return false;
        for (const auto& [wnd, table] : tables) {
            QWidget* top = wnd->GetSafeHwnd();
            if (!top || w->window() != top->window())
                continue;
            auto* k = static_cast<QKeyEvent*>(e);
            const UINT vk = QtKeyToVk(k->key());
            const CWnd* target = CWnd::FromHandle(w);
            // A control that wants the key keeps it only when unmodified; the keypad flag does not
            // count as a modifier.
            if (target && target->WantsKey(vk) && (k->modifiers() & ~Qt::KeypadModifier) == 0)
                return false;
            BYTE mods = 0;
            if (k->modifiers() & Qt::ControlModifier)
                mods |= FCONTROL;
            if (k->modifiers() & Qt::ShiftModifier)
                mods |= FSHIFT;
            if (k->modifiers() & Qt::AltModifier)
                mods |= FALT;
            // Returning here also ends the walk over `tables`, which the command's handler may
            // change by attaching or detaching.
            return TranslateAccelerator(wnd, table, vk, mods);
        }
        return false;
    }
};

AcceleratorFilter* Filter() {
    static AcceleratorFilter* f = [] {
        auto* filter = new AcceleratorFilter;
        qApp->installEventFilter(filter);
        return filter;
    }();
    return f;
}

} // namespace

HACCEL LoadAccelerators(UINT id) {
    return res::FindAccelerators(id);
}

BOOL TranslateAccelerator(CWnd* wnd, HACCEL table, UINT vk, BYTE modifiers) {
    if (!wnd || !table || vk == 0)
        return FALSE;
    const BYTE mask = FCONTROL | FSHIFT | FALT;
    for (size_t i = 0; i < table->count; ++i) {
        const AccelRes& a = table->entries[i];
        // Modifiers must match exactly: an entry with FCONTROL alone is passed over when FCONTROL
        // and FSHIFT are both down.
        if (!(a.flags & FVIRTKEY) || a.key != vk || (a.flags & mask) != (modifiers & mask))
            continue;
        wnd->SendMessage(WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

void AttachAccelerators(CWnd* wnd, HACCEL table) {
    if (!wnd)
        return;
    if (table)
        Filter()->tables[wnd] = table;
    else
        Filter()->tables.erase(wnd);
}
