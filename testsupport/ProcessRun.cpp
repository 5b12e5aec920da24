// Starts a child, watches its message boxes while it runs, and collects its exit code.
#include "ProcessRun.h"

#include <cstdio>

#include "winutil/Handles.h"
#include "winutil/Process.h"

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
    handles::UniqueHandle readEnd;
    handles::UniqueHandle writeEnd;
    if (options.captureOutput) {
        SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
        if (!CreatePipe(readEnd.Receive(), writeEnd.Receive(), &sa, 0))
            return result;
        // Only the child's end is inherited, so the pipe ends when the child does.
        SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (options.captureOutput) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = writeEnd.Get();
        si.hStdError = writeEnd.Get();
    }
    winutil::StartOptions start;
    start.inheritHandles = options.captureOutput;
    start.currentFolder = options.currentFolder;
    start.startup = &si;
    handles::ProcessHandles child;
    const std::wstring commandLine = winutil::ProgramCommandLine(program, args);
    bool created = winutil::StartProcess(commandLine, start, &child);
    // Wine now and then fails to start a process while the machine is busy with many others; a program
    // that is there is tried again, and each failure is shown so that a lasting one can be told apart.
    for (int retry = 0; !created && retry < 3; ++retry) {
        const DWORD error = GetLastError();
        if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
        std::fprintf(stderr, "start of %ls failed with error %lu, trying again\n", program.c_str(), error);
        Sleep(500);
        created = winutil::StartProcess(commandLine, start, &child);
    }
    writeEnd.Reset();
    if (!created)
        return result;
    result.started = true;
    child.Thread.Reset();
    PipeReader reader{readEnd.Get(), &result.output};
    handles::UniqueHandle readerThread(readEnd ? CreateThread(nullptr, 0, ReadPipe, &reader, 0, nullptr) : nullptr);
    {
        BoxWatcher watcher(child.ProcessId);
        watcher.Expect(options.answers);
        if (WaitForSingleObject(child.Process.Get(), options.timeoutMs) != WAIT_OBJECT_0) {
            result.timedOut = true;
            TerminateProcess(child.Process.Get(), 0xDEAD);
            WaitForSingleObject(child.Process.Get(), 5000);
        }
        result.boxes = watcher.Take();
    }
    if (readerThread)
        WaitForSingleObject(readerThread.Get(), 10000);
    readerThread.Reset();
    readEnd.Reset();
    GetExitCodeProcess(child.Process.Get(), &result.exitCode);
    return result;
}

}  // namespace testsupport
