// The one place that shows the wizard's message boxes, so every box carries the right caption.
#pragma once
#include <windows.h>

#include <string>

// Caption of the built-in English messages, which are shown before or apart from the language INI.
constexpr wchar_t kBuiltInCaption[] = L"Brenlow";

// A box with the caption AppName of the language INI; returns the button pressed (0 when none could show).
int ShowAppMessageBox(HWND owner, const std::wstring& text, UINT type);
// A box with the built-in caption "Brenlow".
int ShowBuiltInMessageBox(HWND owner, const std::wstring& text, UINT type);
