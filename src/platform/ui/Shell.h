// Opening a document or a link with the desktop's handler: ShellExecute over
// QDesktopServices (xdg-open and the desktop's choices behind it).
//
// Contract kept: ShellExecute(owner, "open", url, ...) hands `url` ("mailto:...",
// "https://...", "file:///...", or a plain path) to the handler the desktop has for it and
// returns at once: a value above 32 when a handler was started, 2 (file not found) when
// none could be. No message is shown either way; the caller decides.
#pragma once

#include "platform/ui/WinTypes.h"

class CWnd;

using HINSTANCE = intptr_t;

HINSTANCE ShellExecute(CWnd* owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       int show);
