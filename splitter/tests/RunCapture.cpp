// Captures a child's standard output through an inherited pipe while it runs.
#include "RunCapture.h"

#include <vector>

namespace harlune_test {

// Starts a program and collects its output and exit code. Standard output and standard error share
// one pipe, so both end up in the same string. If the pipe or the process can't be created, the
// result keeps started false and an empty output.
Captured RunCaptured(const std::wstring& program, const std::wstring& args, DWORD timeoutMs) {
    Captured result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return result;
    // The pipe was made with both ends inheritable; the child must get only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring line = L"\"" + program + L"\"";
    if (!args.empty())
        line += L" " + args;
    // CreateProcessW may write into its command line, so it gets a modifiable, terminated copy.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    BOOL started = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Only the child holds the write end now, so the pipe ends when the child does.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return result;
    }
    result.started = true;
    CloseHandle(pi.hThread);
    char chunk[4096];
    DWORD got = 0;
    // Drained before the wait below: a child facing a full pipe would block and never exit.
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        result.output.append(chunk, got);
    CloseHandle(readEnd);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 0xDEAD);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);
    return result;
}

}  // namespace harlune_test
