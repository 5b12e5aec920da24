// Starts a child, watches its message boxes while it runs, and collects its exit code.
#include "ProcessRun.h"

namespace testsupport {

bool RunResult::AnyUnexpectedBox() const {
    for (const auto& b : boxes)
        if (!b.expected)
            return true;
    return false;
}

RunResult RunProgram(const std::wstring& program, const std::wstring& args, const RunOptions& options) {
    RunResult result;
    std::wstring line = L"\"" + program + L"\"";
    if (!args.empty())
        line += L" " + args;
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        options.currentFolder.empty() ? nullptr : options.currentFolder.c_str(), &si, &pi)) {
        return result;
    }
    result.started = true;
    CloseHandle(pi.hThread);
    {
        BoxWatcher watcher(pi.dwProcessId);
        watcher.Expect(options.answers);
        if (WaitForSingleObject(pi.hProcess, options.timeoutMs) != WAIT_OBJECT_0) {
            result.timedOut = true;
            TerminateProcess(pi.hProcess, 0xDEAD);
            WaitForSingleObject(pi.hProcess, 5000);
        }
        result.boxes = watcher.Take();
    }
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);
    return result;
}

}  // namespace testsupport
