// Dialogs and message boxes above the window they belong to.
//
// Contract kept:
// - A dialog belongs to a window of the program: the one it was opened for (any widget of
//   it), else the active window, else the program's first visible window; none when no
//   window is shown.
// - PrepareOwnedDialog(dialog, owner), before the dialog is shown: the window manager keeps
//   the dialog above that window (transient for it), and while a window of the program is
//   always on top the dialog is too, so that window never covers it.
// - PlaceOverOwner(dialog, owner): the dialog's frame centred over the owner (over the
//   screen without one) and moved wholly onto that screen.
#pragma once

class QWidget;

QWidget* DialogOwnerWindow(QWidget* preferred);
void PrepareOwnedDialog(QWidget* dialog, QWidget* owner);
void PlaceOverOwner(QWidget* dialog, QWidget* owner);
