// A child program stand-in. It appends its command line to "<own path>.calls" (UTF-8, one line per run)
// and then does what "<own path>.ctl" says, section [Control]: SleepMs (wait that long; with SleepWhen, only
// in runs whose command line holds that text), HoldUntil (hang until that file exists, ten minutes at most;
// with SleepWhen, only in those runs too), RecordEnd (1: append "end " and the command line as its last
// act, so the order of starts and ends shows), ExitCode (the process exit code, any 32-bit value).
#include <windows.h>

#include <string>

#include "StandInRecord.h"

int wmain() {
    const std::wstring commandLine = GetCommandLineW();
    standin::RecordCall(nullptr, commandLine);
    const UINT sleepMs = standin::ControlNumber(nullptr, L"SleepMs", 0);
    const std::wstring sleepWhen = standin::ControlText(nullptr, L"SleepWhen", L"");
    const bool chosen = sleepWhen.empty() || commandLine.find(sleepWhen) != std::wstring::npos;
    if (sleepMs > 0 && chosen)
        Sleep(sleepMs);
    const std::wstring holdUntil = standin::ControlText(nullptr, L"HoldUntil", L"");
    for (DWORD waited = 0; chosen && !holdUntil.empty() && !winutil::PathExists(holdUntil) && waited < 600000;
         waited += 50)
        Sleep(50);
    if (standin::ControlNumber(nullptr, L"RecordEnd", 0) == 1)
        standin::RecordCall(nullptr, L"end " + commandLine);
    ExitProcess(standin::ControlNumber(nullptr, L"ExitCode", 0));
}
