// Stand-in for the Windows shell, which Wine does not run. Without arguments it makes its own window the
// desktop's shell window (so programs can start others as the desktop user) and runs until its window is
// closed or it is killed. With "/QueryCancelAutoPlay:<window>" (decimal handle) it sends the shell's
// AutoPlay query to that window, as the shell does when a disc arrives, and exits with the answer
// (0xFFFFFFFF when the send failed or timed out).
#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace {

constexpr wchar_t kQuerySwitch[] = L"/QueryCancelAutoPlay:";
using SetShellWindowFunc = BOOL(WINAPI*)(HWND window);

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

UINT SendQuery(const wchar_t* windowText) {
    HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoull(windowText, nullptr, 10)));
    const UINT message = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    DWORD_PTR answer = 0;
    if (message == 0 || !SendMessageTimeoutW(target, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer))
        return 0xFFFFFFFF;
    return static_cast<UINT>(answer);
}

int RunShell(HINSTANCE instance) {
    // Not declared in the headers; user32 exports it.
    const auto setShellWindow =
        reinterpret_cast<SetShellWindowFunc>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetShellWindow"));
    if (!setShellWindow)
        return 3;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"StandInShellWindow";
    if (!RegisterClassW(&windowClass))
        return 1;
    HWND window = CreateWindowW(L"StandInShellWindow", L"Stand-in shell", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                instance, nullptr);
    if (!window)
        return 1;
    if (!setShellWindow(window))
        return 2;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc >= 2 && wcsncmp(argv[1], kQuerySwitch, wcslen(kQuerySwitch)) == 0)
        ExitProcess(SendQuery(argv[1] + wcslen(kQuerySwitch)));
    return RunShell(instance);
}
