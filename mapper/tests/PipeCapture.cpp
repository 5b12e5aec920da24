// Standard output of a child process read through an anonymous pipe until the child closes it.
#include "PipeCapture.h"

#include <vector>

namespace selkintest {

// Starts a program with its standard output and standard error on one pipe, gathers what arrives
// there into a CapturedRun and then takes the exit code. If the pipe or the process cannot be
// created, the result comes back with started still false and the other fields at their defaults.
CapturedRun RunCaptured(const std::wstring& program, const std::wstring& args, DWORD timeoutMs) {
    CapturedRun run;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return run;
    // Only the child's end is inherited, so the pipe ends when the child does.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring line = L"\"" + program + L"\"";
    if (!args.empty())
        line += L" " + args;
    // CreateProcessW may write into its command line, so it gets a writable copy with its own
    // terminating null.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    BOOL created =
        CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    // The parent's copy of the write end must go before reading starts; while it is open, ReadFile
    // would not see the end of the pipe.
    CloseHandle(writeEnd);
    if (!created) {
        CloseHandle(readEnd);
        return run;
    }
    run.started = true;
    CloseHandle(pi.hThread);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        run.output.append(chunk, got);
    CloseHandle(readEnd);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        run.timedOut = true;
        TerminateProcess(pi.hProcess, 0xDEAD);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &run.exitCode);
    CloseHandle(pi.hProcess);
    return run;
}

}  // namespace selkintest
