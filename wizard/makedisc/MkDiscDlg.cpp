// The make page: one page per ticked disc. It shows the disc's description; Next requires AC power, runs
// the preparation in the progress dialog, starts the burning engine with the job files and polls it once a
// second while the frame waits minimised; the engine's exit decides what is recorded and posted.
#include "MkDiscDlg.h"

#include <array>
#include <string>

#include "DialogDesigner.h"
#include "FuncMgr.h"
#include "MiniPrgrss.h"
#include "PageProtocol.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/ini/Settings.h"
#include "core/services/AutoPlayCancel.h"
#include "core/services/BrnAppCnctor.h"
#include "core/services/KVQSuspend.h"
#include "core/services/MessageBoxes.h"
#include "makedisc/MakeDisc.h"
#include "makedisc/MkDiscRules.h"
#include "pages/PageCommon.h"
#include "resources/resource.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

LangIni::MkDiscData g_LangMkDiscData;

namespace MkDiscDlg {

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 1000;
constexpr DWORD kEngineWaitMs = 100;
constexpr int kDescriptionControl = -1;
constexpr int kPageFont = 3;

// What the page is doing. Next and Back are taken only while it is Idle: a box, the progress dialog and
// the engine's run each let further Next or Back messages through their message loops.
enum class Activity { Idle, Busy, EngineRunning, Done };

struct PageState {
    MkDiscDlgData* block = nullptr;
    Activity activity = Activity::Done;
    std::wstring infoFilePath;
    std::wstring listFilePath;
    DWORD madeFileCount = 0;
    std::array<std::wstring, kMadeFileCapacity> madeFiles;
    handles::ProcessHandles engine;  // empty while no engine run is recorded
};
PageState s_page;

Win32PowerStatus s_systemPower;
PowerStatus* s_power = &s_systemPower;

HWND Frame(HWND page) {
    return GetParent(page);
}

const DiscData& CurrentDisc() {
    const MkDiscDlgData& block = *s_page.block;
    return block.Discs[block.CheckedIndexes[*block.DiscsMade]];
}

int Box(HWND page, const std::wstring& text, UINT type) {
    return ShowAppMessageBox(page, text, type);
}

std::wstring WithDiscName(const std::wstring& text) {
    return Pages::ReplaceAll(text, L"%DiscName%", CurrentDisc().Name);
}

// The outcome is stored; the step machine decides what comes next.
void PostForward(HWND page) {
    s_page.activity = Activity::Done;
    PostStepForward(page);
}

void Finish(HWND page, int result, int detail) {
    *s_page.block->Result = result;
    *s_page.block->Detail = detail;
    PostForward(page);
}

void FailPage(HWND page) {
    s_page.activity = Activity::Done;
    PostPageError(Frame(page), PageError_Unknown, true);
}

void CloseEngineHandles() {
    s_page.engine = handles::ProcessHandles();
}

bool EngineRecorded() {
    return s_page.engine.Process.Valid();
}

// A job file lies in the disc's own folder, which goes once its files the wizard made are gone.
void DeleteJobFile(const std::wstring& path) {
    if (!path.empty())
        DeleteOwnFile(path, kDlgProc);
}

// The job files go once no Retry can use them: after the engine's run ended for good, after a failed
// preparation (a Retry names new ones) and when the page closes, before their folder.
void DeleteJobFiles() {
    DeleteJobFile(s_page.infoFilePath);
    DeleteJobFile(s_page.listFilePath);
    s_page.infoFilePath.clear();
    s_page.listFilePath.clear();
}

// While the engine runs the frame waits as a minimised tool window, without a task-bar button.
void MinimiseFrame(HWND frame) {
    ShowWindow(frame, SW_MINIMIZE);
    ShowWindow(frame, SW_HIDE);
    const LONG_PTR style = GetWindowLongPtrW(frame, GWL_EXSTYLE);
    SetWindowLongPtrW(frame, GWL_EXSTYLE, (style & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW);
    ShowWindow(frame, SW_SHOW);
}

void RestoreFrame(HWND frame) {
    ShowWindow(frame, SW_HIDE);
    const LONG_PTR style = GetWindowLongPtrW(frame, GWL_EXSTYLE);
    SetWindowLongPtrW(frame, GWL_EXSTYLE, (style & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW);
    SetWindowPos(frame, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    ShowWindow(frame, SW_RESTORE);
    Orvelle::Vessa::Common::ActivateTargetWindow(frame);
}

// Starts the engine with the current job files; a Retry after a failed run comes here again.
void StartEngine(HWND page) {
    CloseEngineHandles();
    {
        CBrnAppCnctor connector;
        if (!connector.IsValid()) {
            Log(kDlgProc);
            Box(page, g_LangGnrlMsgData.Msg_BurnAppNotInstalled, MB_OK | MB_ICONERROR);
            Finish(page, MkDiscResult_Failure, MkDiscDetail_None);
            return;
        }
        handles::ProcessHandles started;
        // The engine is another maker's program: it gets the plain spelling of the final path.
        if (!connector.ExecuteBrnApp(winutil::PlainPath(s_page.infoFilePath), &started)) {
            Log(kDlgProc);
            Finish(page, MkDiscResult_Failure, MkDiscDetail_None);
            return;
        }
        s_page.engine = std::move(started);
    }
    MinimiseFrame(Frame(page));
    s_page.activity = Activity::EngineRunning;
    if (!SetTimer(page, kPollTimer, kPollMs, nullptr))
        Log(kDlgProc, LogHex(GetLastError()));
}

// An engine run that failed or has no exit code: Retry starts it again with the same job files.
void OnRunFailed(HWND page, bool exitCodeRead, DWORD exitCode, int detail) {
    Log(kDlgProc, LogHexPath(exitCodeRead ? exitCode : 0, s_page.infoFilePath));
    if (Box(page, WithDiscName(g_LangMkDiscData.Msg_MakingDiscFailed), MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY) {
        StartEngine(page);
        return;
    }
    Finish(page, MkDiscResult_Failure, detail);
}

void OnPoll(HWND page) {
    KillTimer(page, kPollTimer);
    if (!s_page.block) {
        Log(kDlgProc);
        PostForward(page);
        return;
    }
    if (!EngineRecorded())
        return;
    const DWORD wait = WaitForSingleObject(s_page.engine.Process.Get(), kEngineWaitMs);
    if (wait == WAIT_TIMEOUT) {
        SetTimer(page, kPollTimer, kPollMs, nullptr);
        return;
    }
    s_page.activity = Activity::Busy;
    if (wait != WAIT_OBJECT_0)
        Log(kDlgProc, LogHex(GetLastError()));
    RestoreFrame(Frame(page));

    DWORD exitCode = 0;
    bool exitCodeRead = false;
    if (wait == WAIT_OBJECT_0) {
        exitCodeRead = GetExitCodeProcess(s_page.engine.Process.Get(), &exitCode) != FALSE;
        if (!exitCodeRead)
            Log(kDlgProc, LogHex(GetLastError()));
    }
    CloseEngineHandles();

    const RunDecision decision = JudgeEngineRun(exitCodeRead, exitCode);
    switch (decision.verdict) {
        case RunVerdict::Written: {
            DeleteJobFiles();
            MkDiscDlgData& block = *s_page.block;
            *block.Result = MkDiscResult_Success;
            if (RecordWrittenDisc(block.DiscType, static_cast<DWORD>(block.SetIndex), CurrentDisc())) {
                ++*block.DiscsMade;
            } else {
                *block.Result = MkDiscResult_Failure;
                *block.Detail = static_cast<int>(exitCode);
            }
            PostForward(page);
            return;
        }
        case RunVerdict::Aborted:
            DeleteJobFiles();
            *s_page.block->Result = MkDiscResult_Aborted;
            PostForward(page);
            return;
        case RunVerdict::Failed:
            OnRunFailed(page, exitCodeRead, exitCode, decision.failureDetail);
            return;
    }
}

std::wstring FreeSpaceText() {
    wchar_t size[16];
    swprintf(size, 16, L"%u", static_cast<unsigned>(g_ActRcvDataData.FreeSizeToMakeIsoForBD_GB));
    const std::wstring isoPath = winutil::PlainPath(g_bootIsoPath);
    const wchar_t drive[2] = {isoPath.empty() ? L'\0' : static_cast<wchar_t>(towupper(isoPath[0])), L'\0'};
    return Pages::ReplaceAll(Pages::ReplaceAll(g_LangMkDiscData.Msg_TmpFreeSizeNotEnought, L"%FreeSize%", size),
                             L"%TmpDrive%", drive);
}

const std::wstring& PrepareBoxText(PrepareBox box) {
    switch (box) {
        case PrepareBox::SplitFailed:
            return g_LangMkDiscData.Msg_MakingSplitWimFileFailed;
        case PrepareBox::IsoFailed:
            return g_LangMkDiscData.Msg_MakingIsoFailed;
        default:
            return g_LangMkDiscData.Msg_PrepareDataToMakeDisc;
    }
}

// Sets up this attempt's worker and its argument for the disc's route. False when the route cannot start;
// the page has then stored or posted what comes next.
bool ChooseRoute(HWND page,
                 MkDiscDlgData& block,
                 DiscPrepareParam* discArgument,
                 IsoPrepareParam* isoArgument,
                 PrepareParam* param) {
    param->LangIniPath = block.LangIniPath;
    std::wstring toolPath;
    if (!IsBootableIsoNeeded(block, &toolPath)) {
        discArgument->Block = &block;
        discArgument->InfoFilePath = &s_page.infoFilePath;
        discArgument->ListFilePath = &s_page.listFilePath;
        discArgument->MadeFileCount = &s_page.madeFileCount;
        discArgument->MadeFiles = s_page.madeFiles.data();
        discArgument->MadeFileCapacity = kMadeFileCapacity;
        param->Func = PrepareOfBrningDiscCapsulated;
        param->Argument = discArgument;
        return true;
    }
    if (!CreateBootableIsoPath()) {
        Log(kDlgProc);
        Finish(page, MkDiscResult_Failure, MkDiscDetail_None);
        return false;
    }
    if (!CheckFreeSizeToCreateBootableIso()) {
        // The same disc's page opens again, unless an earlier attempt stored a failure.
        Box(page, FreeSpaceText(), MB_OK | MB_ICONERROR);
        PostForward(page);
        return false;
    }
    isoArgument->Block = &block;
    isoArgument->InfoFilePath = &s_page.infoFilePath;
    isoArgument->ListFilePath = &s_page.listFilePath;
    isoArgument->ToolPath = toolPath;
    param->Func = PrepareOfBrningDiscCapsulated_FilesBootableToIso;
    param->Argument = isoArgument;
    return true;
}

// After a failed attempt: what it made goes, and the route's box offers Retry. True for Retry; after Cancel
// the failure is stored and posted.
bool RetryAfterFailedPreparation(HWND page, MkDiscDlgData& block, const PrepareDecision& decision) {
    if (decision.box == PrepareBox::IsoFailed)
        Log(kDlgProc, g_bootIsoPath);
    else if (decision.box == PrepareBox::PrepareFailed)
        Log(kDlgProc);
    DeleteJobFiles();
    if (decision.deleteMadeFiles) {
        DeleteMadeFiles(s_page.madeFiles.data(), &s_page.madeFileCount, true);
        RemovePieceFolder();
    }
    if (decision.deleteWorkFolder)
        DeleteWorkFolderToMakeBootableIso();
    if (decision.storeBeforeBox) {
        *block.Result = MkDiscResult_Failure;
        *block.Detail = decision.cancelDetail;
    }
    if (Box(page, WithDiscName(PrepareBoxText(decision.box)), MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY)
        return true;
    Finish(page, MkDiscResult_Failure, decision.cancelDetail);
    return false;
}

// One preparation attempt after another until the disc is ready, the user cancels or the route fails.
void Prepare(HWND page) {
    MkDiscDlgData& block = *s_page.block;
    for (;;) {
        s_page.infoFilePath.clear();
        s_page.listFilePath.clear();
        g_bootIsoPath.clear();

        DiscPrepareParam discArgument;
        IsoPrepareParam isoArgument;
        PrepareParam param;
        if (!ChooseRoute(page, block, &discArgument, &isoArgument, &param))
            return;
        const PrepareDecision decision = DecidePrepareResult(MiniPrgrss::Run(Frame(page), &param));
        if (decision.startEngine) {
            StartEngine(page);
            return;
        }
        if (!RetryAfterFailedPreparation(page, block, decision))
            return;
    }
}

void OnNext(HWND page) {
    if (s_page.activity != Activity::Idle)
        return;
    s_page.activity = Activity::Busy;
    const bool online = WaitForAcPower(*s_power, [page] {
        return Box(page, g_LangGnrlMsgData.Msg_ConnectAcPower, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    });
    if (!online) {
        s_page.activity = Activity::Idle;
        return;
    }
    if (!s_page.block) {
        Log(kDlgProc);
        FailPage(page);
        return;
    }
    Prepare(page);
}

void OnBack(HWND page) {
    if (s_page.activity != Activity::Idle)
        return;
    s_page.activity = Activity::Done;
    if (s_page.block)
        *s_page.block->Result = MkDiscResult_Aborted;
    PostStepBackward(page);
}

// The current disc must be one of the ticked discs of the list.
bool CheckCurrentDisc(const MkDiscDlgData& block) {
    const DWORD made = block.DiscsMade ? *block.DiscsMade : 0;
    const bool madeOk = block.DiscsMade && block.Result && block.Detail && made < block.CheckedCount;
    if (madeOk && block.CheckedIndexes && block.Discs && block.CheckedIndexes[made] < block.DiscCount)
        return true;
    Log(kDlgProc, LogHexHex(block.CheckedCount, made));
    if (madeOk && block.CheckedIndexes)
        Log(kDlgProc, LogHexHex(block.DiscCount, block.CheckedIndexes[made]));
    return false;
}

void OnInitDialog(HWND page, MkDiscDlgData* block, CDialogDesigner& designer, CKVQSuspend& suspend) {
    s_page.block = block;
    s_page.activity = Activity::Done;
    if (!block) {
        Log(kDlgProc);
        FailPage(page);
        return;
    }
    g_AutoPlayCancel.Register(GetCurrentThreadId());
    CloseEngineHandles();
    g_LangMkDiscData = LangIni::CIniMgr::GetMkDiscData(block->LangIniPath);
    SendDlgItemMessageW(page, kDescriptionControl, WM_SETFONT, reinterpret_cast<WPARAM>(designer.Font(kPageFont)),
                        TRUE);
    SetDlgItemTextW(Frame(page), IDC_STEP_DESCRIPTION, g_LangMkDiscData.StepDescription.c_str());
    if (!CheckCurrentDisc(*block)) {
        FailPage(page);
        return;
    }
    if (!ShowDescriptionOfBrningDisc(page)) {
        Log(kDlgProc);
        FailPage(page);
        return;
    }
    suspend.Start();
    s_page.activity = Activity::Idle;
}

void OnDestroy(CKVQSuspend& suspend) {
    s_page.block = nullptr;
    s_page.activity = Activity::Done;
    const bool engineRunning = EngineRecorded();
    if (engineRunning) {
        // The engine may still be reading the job files, the pieces or the ISO: they stay, and the engine is
        // left to finish.
        Log(kDlgProc, LogHexPath(s_page.engine.ProcessId, g_bootIsoPath));
        CloseEngineHandles();
        s_page.infoFilePath.clear();
        s_page.listFilePath.clear();
    } else {
        DeleteJobFiles();
    }
    for (DWORD i = 0; i < s_page.madeFileCount; ++i) {
        if (!engineRunning)
            DeleteOwnFile(s_page.madeFiles[i], kDlgProc);
        s_page.madeFiles[i].clear();
    }
    s_page.madeFileCount = 0;
    if (!engineRunning)
        RemovePieceFolder();
    g_pieceFolder.clear();
    g_AutoPlayCancel.Unregister(GetCurrentThreadId());
    if (!engineRunning)
        DeleteWorkFolderToMakeBootableIso();
    g_bootIsoPath.clear();
    suspend.End();
}

}  // namespace

void UsePowerStatus(PowerStatus* power) {
    s_power = power ? power : &s_systemPower;
}

bool ShowDescriptionOfBrningDisc(HWND page) {
    if (!page || !s_page.block) {
        Log(kShowDescription);
        return false;
    }
    const DiscData& disc = CurrentDisc();
    std::wstring text;
    if (!LoadDescriptionText(disc.Message, disc.Name, &text))
        return false;
    SetDlgItemTextW(page, kDescriptionControl, text.c_str());
    return true;
}

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    static CDialogDesigner s_designer;
    static CKVQSuspend s_Suspend;
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(page, reinterpret_cast<MkDiscDlgData*>(lParam), s_designer, s_Suspend);
            return TRUE;
        case WM_PAGE_NEXT:
            OnNext(page);
            return 0;
        case WM_PAGE_BACK:
            OnBack(page);
            return 0;
        case WM_TIMER:
            if (wParam == kPollTimer)
                OnPoll(page);
            return 0;
        case WM_PAGE_CLOSE:
            DestroyWindow(page);
            return 0;
        case WM_DESTROY:
            KillTimer(page, kPollTimer);
            OnDestroy(s_Suspend);
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(s_designer.GetBkBrush());
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(s_designer.GetBkBrush());
        default:
            return 0;
    }
}

}  // namespace MkDiscDlg
