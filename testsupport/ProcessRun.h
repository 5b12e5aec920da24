// Runs a program the way a user would meet it: waits for it, answers its message boxes, and reads its
// whole 32-bit exit code (Wine passes only 8 bits of it on to Linux).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "BoxWatcher.h"

namespace testsupport {

struct RunResult {
    bool started = false;
    bool timedOut = false;  // the program was killed after the time limit
    DWORD exitCode = 0;
    std::vector<SeenBox> boxes;
    std::string output;  // standard output and error, when captured
    int SignedExit() const { return static_cast<int>(exitCode); }
    bool AnyUnexpectedBox() const;
};

struct RunOptions {
    std::vector<int> answers;    // buttons for the boxes the program is expected to show, in order
    std::wstring currentFolder;  // empty: the caller's
    DWORD timeoutMs = 60000;
    bool captureOutput = false;  // standard output and error on a pipe, into RunResult::output
};

// Runs "program" args; the program path is quoted here.
RunResult RunProgram(const std::wstring& program, const std::wstring& args, const RunOptions& options = {});

}  // namespace testsupport
