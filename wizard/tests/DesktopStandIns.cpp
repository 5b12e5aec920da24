// Desktop stand-ins for tests.
#include "DesktopStandIns.h"

#include <shlwapi.h>

#include <vector>

#include "TestPaths.h"
#include "winutil/Handles.h"
#include "winutil/Process.h"

namespace standins {

namespace {

constexpr wchar_t kHtmKey[] = L"Software\\Classes\\.htm";
// The same name ends kProgIdKey; the two have to change together.
constexpr wchar_t kProgId[] = L"BrenlowTest.HelpPage";
constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\BrenlowTest.HelpPage";

// The view the program under test reads: the native one of its own architecture.
bool SetDefaultValue(const std::wstring& key, const std::wstring& value) {
    handles::UniqueRegKey h;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, h.Receive(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    // A null name means the key's default value. The size is in bytes and includes the terminator:
    // three characters take 8 bytes.
    return RegSetValueExW(h.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool ReadDefaultValue(const std::wstring& key, std::wstring* value) {
    handles::UniqueRegKey h;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, h.Receive()) != ERROR_SUCCESS)
        return false;
    std::vector<wchar_t> buffer(1024, L'\0');
    // The query is told of one character less than the buffer has, so the last zero stays and the
    // text ends even if it was stored without a terminator.
    DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    if (RegQueryValueExW(h.Get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
        ERROR_SUCCESS)
        return false;
    *value = buffer.data();
    return true;
}

bool DeleteDefaultValue(const std::wstring& key) {
    handles::UniqueRegKey h;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_WRITE, h.Receive()) != ERROR_SUCCESS)
        return true;
    const LONG rc = RegDeleteValueW(h.Get(), nullptr);
    // A value already gone counts as deleted, so the call can be repeated.
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// Removes the key with its subkeys, which is needed because the command lies three levels below
// the ProgId key.
bool DeleteNativeTree(const std::wstring& key) {
    const DWORD rc = SHDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

// The session's shell window may belong to another process, so it counts only when its owner is
// the given one.
HWND ShellWindowOf(DWORD pid) {
    HWND shell = GetShellWindow();
    DWORD owner = 0;
    if (shell)
        GetWindowThreadProcessId(shell, &owner);
    return shell && owner == pid ? shell : nullptr;
}

}  // namespace

RunningShell::~RunningShell() {
    Stop();
}

bool RunningShell::Start() {
    if (!program_.Start(testsupport::BuildPath(L"standins/standin_shell.exe"), L"", false))
        return false;
    // Generous: under load a new process can take seconds to show its first window.
    handles::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, program_.Pid()));
    for (int i = 0; i < 600; ++i) {
        if (ShellWindowOf(program_.Pid()))
            return true;
        // The wait is both the pause between two looks and the check for a program that ended
        // early; 600 turns of 50 ms make about 30 seconds.
        if (process && WaitForSingleObject(process.Get(), 50) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

void RunningShell::Stop() {
    // Lets the destructor call this when no program was started.
    if (program_.Pid() == 0)
        return;
    HWND window = ShellWindowOf(program_.Pid());
    if (window)
        PostMessageW(window, WM_CLOSE, 0, 0);
    // Gives the shell window up to 5 seconds to go after the posted WM_CLOSE, before the program
    // is stopped directly.
    for (int i = 0; i < 100 && GetShellWindow(); ++i)
        Sleep(50);
    program_.Stop();
}

// Returns the exit code of the child, or 0xFFFFFFFF when it cannot be started or is still running
// after 20 seconds.
DWORD QueryCancelAutoPlayFromShell(HWND window) {
    const std::wstring line =
        winutil::ProgramCommandLine(testsupport::BuildPath(L"standins/standin_shell.exe"),
                                    L"/QueryCancelAutoPlay:" + std::to_wstring(reinterpret_cast<ULONG_PTR>(window)));
    handles::ProcessHandles child;
    if (!winutil::StartProcess(line, winutil::StartOptions(), &child))
        return 0xFFFFFFFF;
    const handles::UniqueHandle& process = child.Process;
    const DWORD deadline = GetTickCount() + 20000;
    for (;;) {
        const DWORD now = GetTickCount();
        // The signed difference stays right when the tick count wraps: deadline 0x1000 and now
        // 0xFFFFF000 leave 0x2000, or 8192 ms.
        if (static_cast<LONG>(deadline - now) <= 0) {
            TerminateProcess(process.Get(), 0xFFFFFFFF);
            // TerminateProcess only begins the ending, so this waits for it to finish.
            WaitForSingleObject(process.Get(), 5000);
            return 0xFFFFFFFF;
        }
        HANDLE wait = process.Get();
        // Wakes for messages as well as for the exit, so a window of this thread can answer while
        // the child runs; a plain wait would block it.
        const DWORD woken = MsgWaitForMultipleObjects(1, &wait, FALSE, deadline - now, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0)
            break;
        MSG message;
        // Empties the queue, because the next wait wakes only for input that is new since this
        // look.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.Get(), &code);
    return code;
}

HtmAssociation::HtmAssociation() {
    hadValue_ = ReadDefaultValue(kHtmKey, &previous_);
}

HtmAssociation::~HtmAssociation() {
    DeleteNativeTree(kProgIdKey);
    // Tells a value that was absent from one that was there, so the key's default is either
    // restored or removed.
    if (hadValue_)
        SetDefaultValue(kHtmKey, previous_);
    else
        DeleteDefaultValue(kHtmKey);
}

bool HtmAssociation::Associate(const std::wstring& program) {
    // The command quotes both parts, so paths with spaces stay whole: "C:\My Tools\view.exe" "%1".
    return SetDefaultValue(kHtmKey, kProgId) &&
           SetDefaultValue(std::wstring(kProgIdKey) + L"\\shell\\open\\command", L"\"" + program + L"\" \"%1\"");
}

bool HtmAssociation::Remove() {
    // The .htm value goes first, so it does not name a ProgId that is already deleted.
    return DeleteDefaultValue(kHtmKey) && DeleteNativeTree(kProgIdKey);
}

// Only puts the program in place; pointing .htm at it is left to Associate.
bool InstallViewer(const std::wstring& path) {
    return testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_viewer.exe"), path);
}

}  // namespace standins
