// Starts a child, watches its message boxes while it runs, and collects its exit code.
#include "ProcessRun.h"

namespace testsupport {

bool RunResult::AnyUnexpectedBox() const {
    for (const auto& b : boxes)
        if (!b.expected)
            return true;
    return false;
}

namespace {

struct PipeReader {
    HANDLE readEnd;
    std::string* output;
};

// Reads until the child (and every process it passed the pipe on to) has closed its end.
DWORD WINAPI ReadPipe(void* param) {
    auto* reader = static_cast<PipeReader*>(param);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(reader->readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0)
        reader->output->append(chunk, got);
    return 0;
}

}  // namespace

RunResult RunProgram(const std::wstring& program, const std::wstring& args, const RunOptions& options) {
    RunResult result;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (options.captureOutput) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
            return result;
        // Only the child's end is inherited, so the pipe ends when the child does.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }
    std::wstring line = L"\"" + program + L"\"";
    if (!args.empty())
        line += L" " + args;
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (options.captureOutput) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = writeEnd;
        si.hStdError = writeEnd;
    }
    PROCESS_INFORMATION pi = {};
    const BOOL created =
        CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, options.captureOutput, 0, nullptr,
                       options.currentFolder.empty() ? nullptr : options.currentFolder.c_str(), &si, &pi);
    if (writeEnd)
        CloseHandle(writeEnd);
    if (!created) {
        if (readEnd)
            CloseHandle(readEnd);
        return result;
    }
    result.started = true;
    CloseHandle(pi.hThread);
    PipeReader reader{readEnd, &result.output};
    HANDLE readerThread = readEnd ? CreateThread(nullptr, 0, ReadPipe, &reader, 0, nullptr) : nullptr;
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
    if (readerThread) {
        WaitForSingleObject(readerThread, 10000);
        CloseHandle(readerThread);
    }
    if (readEnd)
        CloseHandle(readEnd);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    CloseHandle(pi.hProcess);
    return result;
}

}  // namespace testsupport
