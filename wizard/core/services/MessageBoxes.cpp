// The one place that shows the wizard's message boxes.
#include "core/services/MessageBoxes.h"

#include "core/common/Log.h"
#include "core/ini/Settings.h"

namespace {

// A box that could not be shown answers 0, none of its buttons; the log tells why.
int Shown(const wchar_t* function, int answer) {
    if (answer == 0)
        Log(function, LogHex(GetLastError()));
    return answer;
}

}  // namespace

int ShowAppMessageBox(HWND owner, const std::wstring& text, UINT type) {
    return Shown(L"ShowAppMessageBox", MessageBoxW(owner, text.c_str(), g_LangAppData.AppName.c_str(), type));
}

int ShowBuiltInMessageBox(HWND owner, const std::wstring& text, UINT type) {
    return Shown(L"ShowBuiltInMessageBox", MessageBoxW(owner, text.c_str(), kBuiltInCaption, type));
}
