// The one place that shows the wizard's message boxes.
#include "core/services/MessageBoxes.h"

#include "core/ini/Settings.h"

int ShowAppMessageBox(HWND owner, const std::wstring& text, UINT type) {
    return MessageBoxW(owner, text.c_str(), g_LangAppData.AppName.c_str(), type);
}

int ShowBuiltInMessageBox(HWND owner, const std::wstring& text, UINT type) {
    return MessageBoxW(owner, text.c_str(), kBuiltInCaption, type);
}
