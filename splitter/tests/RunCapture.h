// Runs a console program with its standard output on a pipe and returns what it printed and its full
// exit code.
#pragma once
#include <windows.h>

#include <string>

namespace harlune_test {

struct Captured {
    bool started = false;
    DWORD exitCode = 0;
    std::string output;  // the bytes written to standard output
};

// Runs "program" args (the program path is quoted here), waiting at most timeoutMs.
Captured RunCaptured(const std::wstring& program, const std::wstring& args, DWORD timeoutMs = 120000);

}  // namespace harlune_test
