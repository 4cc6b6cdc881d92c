// RunAfterFirstShow: work the user does not see at start (joining the session bus, the tray
// icon) follows the first window on screen instead of delaying it.
#pragma once

#include <QObject>
#include <functional>

// Runs `work` once on the user-interface thread, as soon as the event loop is free after a
// window of the program has first been exposed (mapped and drawable), or after a second
// when none shows; at once on the next loop turn when one has been already. `work` is
// dropped if `context` is destroyed first.
void RunAfterFirstShow(QObject* context, std::function<void()> work);
