// A child program stand-in. It appends its command line to "<own path>.calls" (UTF-8, one line per run)
// and then does what "<own path>.ctl" says, section [Control]: SleepMs (wait that long), ExitCode (the
// process exit code, any 32-bit value).
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring OwnPath() {
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return path;
}

void AppendCall(const std::wstring& recordPath, const std::wstring& commandLine) {
    HANDLE file = CreateFileW(recordPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::wstring line = commandLine + L"\n";
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

// Signed or unsigned decimal, so both -1 and 4294967295 can be asked for.
UINT ReadControlNumber(const std::wstring& control, const wchar_t* key) {
    wchar_t text[32] = {};
    GetPrivateProfileStringW(L"Control", key, L"0", text, 32, control.c_str());
    return static_cast<UINT>(wcstoll(text, nullptr, 10));
}

}  // namespace

int wmain() {
    const std::wstring self = OwnPath();
    AppendCall(self + L".calls", GetCommandLineW());
    const std::wstring control = self + L".ctl";
    const UINT sleepMs = ReadControlNumber(control, L"SleepMs");
    if (sleepMs > 0)
        Sleep(sleepMs);
    const UINT exitCode = ReadControlNumber(control, L"ExitCode");
    ExitProcess(exitCode);
}
