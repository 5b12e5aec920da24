// Brenlow's entry point: prepares the process, runs the start-up checks in their fixed order, runs the
// wizard frame and the end program, and returns the exit code that callers read.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <clocale>
#include <string>

#include "core/ini/Settings.h"
#include "core/services/BrnAppCnctor.h"
#include "core/common/Common.h"
#include "core/services/ConflictApp.h"
#include "core/services/FileLocation.h"
#include "core/services/KVQSuspend.h"
#include "winutil/Handles.h"
#include "core/common/Log.h"
#include "core/services/MessageBoxes.h"
#include "core/services/StartupChecks.h"
#include "MainDlg.h"
#include "Screen.h"
#include "resources/resource.h"

namespace {

constexpr int kExitWizardFinished = 0;
constexpr int kExitStartupFailed = 2;
constexpr wchar_t kMsgUnknownError[] = L"Unknown error occured.";
constexpr wchar_t kMsgFileNotFound[] = L"Necessary file is not found.";

void ShowBox(const std::wstring& text, UINT icon) {
    ShowAppMessageBox(nullptr, text, MB_OK | icon);
}

// The frame's templates use these classes, and nothing else registers them before the frame opens.
void InitFrameControls() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS | ICC_LINK_CLASS;
    InitCommonControlsEx(&controls);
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

// Declared once the own mutex is held, so that on every return from there the backup product's calls are
// made, or given up, while the mutex still keeps a second wizard out.
class SuspensionEndAtExit {
  public:
    SuspensionEndAtExit() = default;
    ~SuspensionEndAtExit() { CKVQSuspend::EndAtExit(); }
    SuspensionEndAtExit(const SuspensionEndAtExit&) = delete;
    SuspensionEndAtExit& operator=(const SuspensionEndAtExit&) = delete;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    _wsetlocale(LC_ALL, L".ACP");
    LoadKVQCmnDlgDll_Dummy();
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
            ShowBuiltInMessageBox(nullptr, kMsgUnknownError, MB_ICONERROR | MB_OK);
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
            ShowBuiltInMessageBox(nullptr, kMsgFileNotFound, MB_ICONERROR | MB_OK);
            Log(L"wWinMain", needed.name);
            return kExitStartupFailed;
        }
    }

    g_LangAppData = LangIni::CIniMgr::GetAppData(paths.LangIniPath);
    g_LangGnrlMsgData = LangIni::CIniMgr::GetGnrlMsgData(paths.LangIniPath);
    g_ActAppData = ActIni::CIniMgr::GetAppData(paths.ActIniPath);
    g_ActOptclDiscData = ActIni::CIniMgr::GetOptclDiscData(paths.ActIniPath);
    g_ActRcvDataData = ActIni::CIniMgr::GetRcvDataData(paths.ActIniPath);

    CMutexChecker ownMutex;
    switch (ownMutex.CheckMutex()) {
        case CMutexChecker::AlreadyExists: {
            Log(L"wWinMain");
            RunningAppSearch search;
            if (!ActivateRunningConflictApp(nullptr, &search))
                ShowBox(g_LangGnrlMsgData.Msg_LaunchedOnOther, MB_ICONINFORMATION);
            return kExitStartupFailed;
        }
        case CMutexChecker::Failed:
            Log(L"wWinMain");
            ShowBox(g_LangGnrlMsgData.Msg_UnknownError, MB_ICONERROR);
            return kExitStartupFailed;
        default:
            break;
    }
    const SuspensionEndAtExit suspensionEnd;

    for (const wchar_t* mutexName : kBackupAppMutexNames) {
        if (!ChkExistanceOfMutex(mutexName)) {
            Log(L"wWinMain", mutexName);
            return kExitStartupFailed;
        }
    }

    if (!ChkExistanceOfNeedfulFile(paths.ActIniPath)) {
        Log(L"wWinMain");
        return kExitStartupFailed;
    }

    // Lives until the return, so the burning product's interface library stays loaded while the wizard runs.
    CBrnAppCnctor connector;
    if (!connector.IsValid()) {
        ShowBox(g_LangGnrlMsgData.Msg_BurnAppNotInstalled, MB_ICONERROR);
        Log(L"wWinMain");
        return kExitStartupFailed;
    }

    // A storage drive that is open already is not an error of the wizard's: the user is told and it ends.
    if (ChkHideDrvOpened(paths.ActIniPath)) {
        ShowBox(g_LangGnrlMsgData.Msg_HideDriveOpended, MB_ICONERROR);
        return kExitWizardFinished;
    }

    if (!DoStartProcessing(paths.LangIniPath, paths.ActIniPath)) {
        Log(L"wWinMain");
        return kExitStartupFailed;
    }

    InitFrameControls();
    const INT_PTR frameResult = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlg::DlgProc,
                                                reinterpret_cast<LPARAM>(&paths));

    if (!DoEndProcessing(paths.LangIniPath, paths.ActIniPath)) {
        Log(L"wWinMain");
        return kExitStartupFailed;
    }
    return static_cast<int>(frameResult);
}
