// Runs a console program with its standard output on a pipe, and returns what it wrote and its exit code.
#pragma once
#include <windows.h>

#include <string>

namespace selkintest {

struct CapturedRun {
    bool started = false;
    bool timedOut = false;
    DWORD exitCode = 0;
    std::string output;
};

CapturedRun RunCaptured(const std::wstring& program, const std::wstring& args, DWORD timeoutMs = 60000);

}  // namespace selkintest
