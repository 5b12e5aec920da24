// Stand-in for a running program of the outside products that has a top-level window. Records its command
// line; "<own file>.ctl" gives Title and Visible (default 1). Runs until its window is closed or it is
// killed, then exits with ExitCode.
#include <windows.h>

#include "StandInRecord.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    standin::RecordCall(nullptr, GetCommandLineW());
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"StandInProductWindow";
    if (!RegisterClassW(&windowClass))
        return 1;
    const std::wstring title = standin::ControlText(nullptr, L"Title", L"Stand-in program");
    HWND window = CreateWindowW(L"StandInProductWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, nullptr,
                                nullptr, instance, nullptr);
    if (!window)
        return 1;
    if (standin::ControlNumber(nullptr, L"Visible", 1))
        ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(standin::ControlNumber(nullptr, L"ExitCode", 0));
}
