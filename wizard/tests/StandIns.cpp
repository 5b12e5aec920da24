// Stand-in layout for tests.
#include "StandIns.h"

#include <algorithm>

#include "LogReader.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "winutil/Process.h"

namespace standins {

bool InstallBurningProduct(const std::wstring& folder, const std::wstring& folderValue) {
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = testsupport::BuildPath(L"standins/standin_program.exe");
    return testsupport::CopyFileTo(program, folder + L"\\Quilcore.exe") &&
           testsupport::CopyFileTo(program, folder + L"\\Ambrel.exe") &&
           testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/Quilif.dll"), folder + L"\\Quilif.dll") &&
           testsupport::SetHklmString(kBurnKey, L"InstFolder", folderValue);
}

bool SetBackupProductFolder(const std::wstring& folder) {
    return testsupport::SetHklmString(kBackupKey, L"InstFolder", folder);
}

void RemoveProducts() {
    testsupport::DeleteHklmTree(kBurnKey);
    testsupport::DeleteHklmTree(kBackupKey);
}

bool Control(const std::wstring& file, const std::wstring& key, const std::wstring& value) {
    return WritePrivateProfileStringW(L"Control", key.c_str(), value.c_str(), (file + L".ctl").c_str()) != FALSE;
}

std::vector<std::wstring> Calls(const std::wstring& file) {
    return testsupport::ReadFileLines(file + L".calls", CP_UTF8, "\n");
}

bool HangingCalls::Hang(const std::wstring& when) {
    // RecordEnd is needed for Release: AllEnded counts on one end line for each call.
    return Control(program_, L"HoldUntil", release_) && Control(program_, L"SleepWhen", when) &&
           Control(program_, L"RecordEnd", L"1");
}

bool HangingCalls::Release() {
    if (!testsupport::WriteFileBytes(release_, ""))
        return false;
    // 1200 rounds of 50 ms make the minute allowed. With no call begun it ends at once, so the
    // destructor may repeat an earlier Release.
    for (int i = 0; i < 1200 && !AllEnded(); ++i)
        Sleep(50);
    return AllEnded();
}

std::vector<std::wstring> HangingCalls::Begun() const {
    std::vector<std::wstring> begun;
    for (const std::wstring& line : Calls(program_)) {
        if (line.compare(0, 4, L"end ") != 0)
            begun.push_back(line);
    }
    return begun;
}

bool HangingCalls::Began(const std::wstring& commandLine) const {
    return Count(commandLine) > 0;
}

size_t HangingCalls::Count(const std::wstring& commandLine) const {
    const std::vector<std::wstring> begun = Begun();
    // Compares whole lines, so the command line must match to the last character, quotes included.
    return static_cast<size_t>(std::count(begun.begin(), begun.end(), commandLine));
}

bool HangingCalls::AllEnded() const {
    // Each finished call leaves two lines. With 3 begun and 1 ended there are 4 lines against the
    // 6 expected, so it keeps waiting.
    return 2 * Begun().size() == Calls(program_).size();
}

RunningProgram::~RunningProgram() {
    Stop();
}

bool RunningProgram::Start(const std::wstring& program, const std::wstring& args, bool waitForWindow) {
    if (!winutil::StartProcess(winutil::ProgramCommandLine(program, args), winutil::StartOptions(), &process_))
        return false;
    process_.Thread.Reset();
    if (!waitForWindow)
        return true;
    // Waits about 10 seconds. When no window shows up, the process stays owned and runs on until
    // Stop.
    for (int i = 0; i < 200; ++i) {
        if (Window())
            return true;
        Sleep(50);
    }
    return false;
}

bool RunningProgram::StartHolder(const std::wstring& holderPath, const std::wstring& names) {
    // A ready file left by an earlier holder would end the wait before this one has its names.
    DeleteFileW((holderPath + L".ready").c_str());
    if (!Start(holderPath, names, false))
        return false;
    for (int i = 0; i < 200; ++i) {
        if (testsupport::FileExists(holderPath + L".ready"))
            return true;
        // This wait is both the 50 ms pause between looks and the test for a holder that has
        // already exited.
        if (WaitForSingleObject(process_.Process.Get(), 50) == WAIT_OBJECT_0)
            return false;
    }
    return false;
}

void RunningProgram::Stop() {
    // Makes Stop harmless before Start and when the destructor repeats it.
    if (!process_.Process)
        return;
    TerminateProcess(process_.Process.Get(), 0);
    // Termination only begins with the call above; until the process is gone its program file
    // cannot be deleted.
    WaitForSingleObject(process_.Process.Get(), 5000);
    process_ = handles::ProcessHandles();
}

namespace {
struct WindowSearch {
    DWORD pid;
    HWND found;
};
BOOL CALLBACK FindWindowOfPid(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // Both must match, since a process can own other top-level windows. Returning FALSE ends the
    // enumeration at the first hit.
    if (pid == search->pid && lstrcmpW(className, L"StandInProductWindow") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND RunningProgram::Window() const {
    WindowSearch search{process_.ProcessId, nullptr};
    EnumWindows(FindWindowOfPid, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring FolderOfLength(const std::wstring& base, size_t length) {
    std::wstring folder = base;
    if (!CreateDirectoryW(base.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::wstring();
    while (folder.size() < length) {
        // One backslash and a name of at most 200 characters per level, never leaving a single character.
        size_t room = length - folder.size() - 1;
        // From 50 characters to 252, room is 201. A name of 200 would leave space for a backslash
        // alone, so 190 is taken; that gives 241, and a backslash with 10 more characters reaches
        // 252.
        size_t name = room > 200 ? (room - 200 < 2 ? 190 : 200) : room;
        if (name == 0)
            return std::wstring();
        folder += L"\\" + std::wstring(name, L'd');
        // Ordinary paths stop short of MAX_PATH for a folder; the long form does not.
        if (!CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return std::wstring();
    }
    // A base already longer than the wanted length skips the loop and gives an empty string here.
    return folder.size() == length ? folder : std::wstring();
}

}  // namespace standins
