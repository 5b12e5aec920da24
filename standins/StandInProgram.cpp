// A child program stand-in. It appends its command line to "<own path>.calls" (UTF-8, one line per run)
// and then does what "<own path>.ctl" says, section [Control]: SleepMs (wait that long), ExitCode (the
// process exit code, any 32-bit value).
#include <windows.h>

#include "StandInRecord.h"

int wmain() {
    standin::RecordCall(nullptr, GetCommandLineW());
    const UINT sleepMs = standin::ControlNumber(nullptr, L"SleepMs", 0);
    if (sleepMs > 0)
        Sleep(sleepMs);
    ExitProcess(standin::ControlNumber(nullptr, L"ExitCode", 0));
}
