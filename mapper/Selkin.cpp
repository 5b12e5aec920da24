// Selkin.exe: finds, shows, hides and maps the hidden recovery partition of the system disk.
#include "SelkinMain.h"
#include "Win32Platform.h"

int wmain(int argc, wchar_t** argv) {
    selkin::Win32SelkinPlatform platform;
    selkin::ConsoleOutput output;
    return selkin::SelkinMain(argc, argv, platform, output);
}
