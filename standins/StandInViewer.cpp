// Stand-in for the program the user opens ".htm" pages with: records its command line in "<own file>.calls"
// and exits with the control file's ExitCode (default 0).
#include <windows.h>

#include "StandInRecord.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    standin::RecordCall(nullptr, GetCommandLineW());
    return static_cast<int>(standin::ControlNumber(nullptr, L"ExitCode", 0));
}
