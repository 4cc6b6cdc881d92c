// Accelerator tables: keys that become commands before the window's own key handling.
//
// Contract kept: LoadAccelerators(id) finds table `id` (null when there is none).
// TranslateAccelerator(wnd, table, vk, modifiers) sends WM_COMMAND (MAKEWPARAM(command, 1),
// 0) to `wnd` and returns TRUE when the key with exactly those modifiers (FCONTROL, FSHIFT,
// FALT) is in the table. AttachAccelerators(wnd, table) makes every key pressed in `wnd`'s
// top-level window go through the table first; a translated key goes no further.
#pragma once

#include "platform/ui/Resources.h"
#include "platform/ui/WinTypes.h"

class CWnd;

using HACCEL = const AccelTableRes*;

HACCEL LoadAccelerators(UINT id);
// `modifiers` holds FCONTROL, FSHIFT and FALT bits.
BOOL TranslateAccelerator(CWnd* wnd, HACCEL table, UINT vk, BYTE modifiers);
// Null `table` detaches. The window must outlive the attachment or detach first.
void AttachAccelerators(CWnd* wnd, HACCEL table);
