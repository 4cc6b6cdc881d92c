#include "platform/ui/DialogOwner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// A window of the program that a dialog can stand above: shown, not a popup or a tooltip.
bool IsOwnerCandidate(const QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

bool AnyWindowOnTop(const QWidget* except) {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != except && IsOwnerCandidate(w) && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

} // namespace

QWidget* DialogOwnerWindow(QWidget* preferred) {
    if (preferred)
        return preferred->window();
    if (QWidget* active = QApplication::activeWindow(); IsOwnerCandidate(active))
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsOwnerCandidate(w) && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

void PrepareOwnedDialog(QWidget* dialog, QWidget* owner) {
    if (!dialog)
        return;
    if (AnyWindowOnTop(dialog) && !(dialog->windowFlags() & Qt::WindowStaysOnTopHint)) {
        if (QWindow* win = dialog->windowHandle()) {
            const Qt::WindowFlags f = dialog->windowFlags() | Qt::WindowStaysOnTopHint;
            win->setFlags(f);
            dialog->overrideWindowFlags(f);
        } else {
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        }
    }
    // A dialog with a parent widget is transient for the parent's window already.
    if (owner && !dialog->parentWidget() && owner->window() != dialog) {
        dialog->winId();
        owner->window()->winId();
        if (QWindow* win = dialog->windowHandle())
            win->setTransientParent(owner->window()->windowHandle());
    }
}

void PlaceOverOwner(QWidget* dialog, QWidget* owner) {
    if (!dialog)
        return;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect over = owner ? owner->window()->frameGeometry() : avail;
    // The frame's extra size is known once the window manager has framed the dialog;
    // before that, the client's size stands for it.
    const QSize frame = dialog->frameGeometry().size().expandedTo(dialog->size());
    QPoint at(over.x() + (over.width() - frame.width()) / 2,
              over.y() + (over.height() - frame.height()) / 2);
    at.setX(std::clamp(at.x(), avail.left(),
                       std::max(avail.left(), avail.right() + 1 - frame.width())));
    at.setY(std::clamp(at.y(), avail.top(),
                       std::max(avail.top(), avail.bottom() + 1 - frame.height())));
    dialog->move(at);
}
