// Brenlow's entry point: prepares the process, runs the start-up checks in their fixed order, runs the
// wizard frame and the end program, and returns the exit code that callers read.
#include <windows.h>

#include <shellapi.h>

#include <clocale>
#include <string>

#include "core/ini/Settings.h"
#include "core/services/Common.h"
#include "core/services/FileLocation.h"
#include "core/services/Handles.h"
#include "core/services/Log.h"

int g_DpiX = 96;
int g_DpiY = 96;

namespace {

constexpr int kExitStartupFailed = 2;
constexpr wchar_t kBuiltInCaption[] = L"Brenlow";
constexpr wchar_t kMsgUnknownError[] = L"Unknown error occured.";
constexpr wchar_t kMsgFileNotFound[] = L"Necessary file is not found.";

void ReadScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    g_DpiX = GetDeviceCaps(screen, LOGPIXELSX);
    g_DpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
}

bool RunsAsAdministrator() {
    using namespace Orvelle::Vessa::Common;
    return IsWindowsVistaOrLater() ? IsRunningAsAdministratorOnVistaOrLater() : IsRunningAsAdministratorOnXP();
}

// Every argument after the program must be the switch; no box for a wrong command line.
enum class CommandLineCheck { Accepted, SplitFailed, Rejected };

CommandLineCheck CheckCommandLine(const wchar_t* commandLine, DWORD* splitError) {
    int count = 0;
    handles::UniqueLocal args(reinterpret_cast<HLOCAL>(CommandLineToArgvW(commandLine, &count)));
    if (!args) {
        *splitError = GetLastError();
        return CommandLineCheck::SplitFailed;
    }
    if (count < 2)
        return CommandLineCheck::Rejected;
    auto* argv = reinterpret_cast<wchar_t**>(args.Get());
    for (int i = 1; i < count; ++i) {
        if (!argv[i] || lstrcmpiW(argv[i], L"/Tamsel") != 0)
            return CommandLineCheck::Rejected;
    }
    return CommandLineCheck::Accepted;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    _wsetlocale(LC_ALL, L".ACP");
    ReadScreenDpi();

    if (!RunsAsAdministrator()) {
        Log(L"wWinMain");
        return kExitStartupFailed;
    }

    const wchar_t* commandLine = GetCommandLineW();
    DWORD splitError = 0;
    switch (CheckCommandLine(commandLine, &splitError)) {
        case CommandLineCheck::SplitFailed:
            Log(L"wWinMain", LogHex(splitError));
            MessageBoxW(nullptr, kMsgUnknownError, kBuiltInCaption, MB_ICONERROR | MB_OK);
            return kExitStartupFailed;
        case CommandLineCheck::Rejected:
            Log(L"wWinMain", commandLine);
            return kExitStartupFailed;
        case CommandLineCheck::Accepted:
            break;
    }

    IniFilePaths paths;
    struct Needed {
        const wchar_t* name;
        std::wstring* path;
    };
    for (const Needed& needed :
         {Needed{L"Brenlow_Act.ini", &paths.ActIniPath}, Needed{L"Brenlow_Lang.ini", &paths.LangIniPath},
          Needed{L"TamselSet.ini", &paths.TamselSetIniPath}}) {
        if (!GetTargetFilePathInBkupApp(instance, nullptr, needed.name, needed.path)) {
            MessageBoxW(nullptr, kMsgFileNotFound, kBuiltInCaption, MB_ICONERROR | MB_OK);
            Log(L"wWinMain", needed.name);
            return kExitStartupFailed;
        }
    }

    g_ActAppData = ActIni::CIniMgr::GetAppData(paths.ActIniPath);
    g_ActOptclDiscData = ActIni::CIniMgr::GetOptclDiscData(paths.ActIniPath);
    g_ActRcvDataData = ActIni::CIniMgr::GetRcvDataData(paths.ActIniPath);

    // The checks after the settings and the wizard frame are not part of this build yet.
    Log(L"wWinMain", L"start-up sequence incomplete");
    return kExitStartupFailed;
}
