// Message boxes with the program's texts.
//
// Contract kept: AfxMessageBox(text, MB_OK) shows `text` with one OK button, modal over
// the program's windows, and returns IDOK when it is closed (Enter, Escape, the button or
// the window's close box). The title is the program's name, "Melodeck", and the box is wide
// enough for a window manager to show it whole. The box opens over the active window of the
// program (else its first visible one) and stays above it (see DialogOwner.h).
#pragma once

#include "platform/ui/WinTypes.h"

#include <string>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

int AfxMessageBox(const std::string& text, UINT type = MB_OK);
