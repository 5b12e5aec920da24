// What the frame, the step machine, the pages and the progress dialog share: the wizard's window messages,
// the page error codes, the results of the make step and of a preparation, the four steps' parameter
// blocks, the progress dialog's parameter record and the table of page templates.
#pragma once
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "core/discset/TamselSet.h"

// Window messages of the wizard. WM_APP + 8 is not used.
constexpr UINT WM_PAGE_ERROR = WM_APP + 1;     // page -> frame (or frame -> itself), posted: PageErrorCode, show flag
constexpr UINT WM_PAGE_CLOSE = WM_APP + 2;     // step machine -> page, sent: destroy yourself
constexpr UINT WM_PAGE_NEXT = WM_APP + 3;      // step machine -> page, posted: Next (or Center) pressed
constexpr UINT WM_PAGE_BACK = WM_APP + 4;      // step machine -> page, posted: Back pressed
constexpr UINT WM_STEP_FORWARD = WM_APP + 5;   // page -> frame, posted
constexpr UINT WM_STEP_BACKWARD = WM_APP + 6;  // page -> frame, posted
constexpr UINT WM_WIZARD_END = WM_APP + 7;     // step machine -> frame, posted
constexpr UINT WM_FUNC_DONE = WM_APP + 9;      // worker -> progress dialog, posted: PrepareResult
constexpr UINT WM_FUNC_FAILED = WM_APP + 10;   // worker -> progress dialog, posted

// wParam of WM_PAGE_ERROR. A page that has shown its own box posts AlreadyReported with the show flag 0.
enum PageErrorCode {
    PageError_Unknown = 0,
    PageError_FileLacked = 1,
    PageError_BurnAppNotInstalled = 2,
    PageError_GettingDriveInfoFailed = 3,
    PageError_GettingDiscSetInfoFailed = 4,
    PageError_AlreadyReported = 5,
};

// Posts WM_PAGE_ERROR to the frame; show: the frame shows the code's message.
inline void PostPageError(HWND frame, PageErrorCode code, bool show) {
    PostMessageW(frame, WM_PAGE_ERROR, static_cast<WPARAM>(code), show ? 1 : 0);
}

// Outcome of the make step, handed to the finish page.
enum MkDiscResult { MkDiscResult_Success = 0, MkDiscResult_Failure = 1, MkDiscResult_Aborted = 2 };
// With MkDiscResult_Failure: the burning engine's exit code, one of these, or 0 when none is known.
constexpr int MkDiscDetail_None = 0;
constexpr int MkDiscDetail_SplitFailed = 1000;
constexpr int MkDiscDetail_BootIsoFailed = 1001;

// Result of a preparation function, and of the progress dialog that runs it.
enum PrepareResult {
    PrepareResult_NotRun = -1,
    PrepareResult_Ready = 0,
    PrepareResult_JobFilesFailed = 1,
    PrepareResult_SplitFailed = 2,
    PrepareResult_BootIsoFailed = 3,
};

// The steps of the wizard.
enum WizardStep { Step_SelectDiscSet = 0, Step_CheckDiscs = 1, Step_MakeDisc = 2, Step_Finish = 3 };
constexpr int kStepCount = 4;

// Step 0. The pointed-to values hold the previous pass's choice (drive letter 0 and disc type -1 before the
// first); the page writes its choice and a new disc list through them. The list replaces the old one.
struct SlctDiscSetDlgData {
    std::wstring ActIniPath;
    std::wstring LangIniPath;
    TamselSet::CMgr* Manager = nullptr;
    int* SetIndex = nullptr;
    std::wstring* SetName = nullptr;
    WCHAR* DriveLetter = nullptr;
    int* DiscType = nullptr;
    DWORD* DiscCount = nullptr;
    std::vector<DiscData>* Discs = nullptr;  // the discs still to write; DiscCount records
};

// Step 1. The page writes the ticked count and a new list of indexes into Discs: sized to the disc count,
// zero-filled, the ticked discs' indexes first, in list order.
struct ChkDiscDlgData {
    std::wstring ActIniPath;
    std::wstring LangIniPath;
    int DiscType = -1;
    DWORD DiscCount = 0;
    const DiscData* Discs = nullptr;  // DiscCount records, read only
    DWORD* CheckedCount = nullptr;
    std::vector<DWORD>* CheckedIndexes = nullptr;
};

// Step 2: one page per ticked disc; it makes Discs[CheckedIndexes[*DiscsMade]] and writes the outcome.
struct MkDiscDlgData {
    std::wstring ActIniPath;
    std::wstring LangIniPath;
    int SetIndex = 0;
    WCHAR DriveLetter = 0;
    int DiscType = -1;
    DWORD DiscCount = 0;
    const DiscData* Discs = nullptr;
    DWORD CheckedCount = 0;
    const DWORD* CheckedIndexes = nullptr;
    int* Result = nullptr;  // MkDiscResult
    DWORD* DiscsMade = nullptr;
    int* Detail = nullptr;  // MkDiscDetail
};

// Step 3, all by value: discs before index DiscsMade were written; the one at DiscsMade failed or was
// aborted unless Result is success.
struct FnshDlgData {
    std::wstring LangIniPath;
    std::wstring SetName;
    const DiscData* Discs = nullptr;
    DWORD CheckedCount = 0;
    const DWORD* CheckedIndexes = nullptr;
    int Result = MkDiscResult_Success;
    DWORD DiscsMade = 0;
    int Detail = MkDiscDetail_None;
};

namespace MkDiscDlg {

// A preparation function: runs on the progress dialog's worker thread and returns a PrepareResult.
using PrepareFunc = int (*)(void* argument);

// The progress dialog's creation parameter. The caller owns it and the argument until the dialog returns.
struct PrepareParam {
    PrepareFunc Func = nullptr;
    void* Argument = nullptr;
    std::wstring LangIniPath;
};

}  // namespace MkDiscDlg

// The dialog template and procedure of one step's page.
struct PageTemplate {
    WORD TemplateId = 0;
    DLGPROC Proc = nullptr;  // null: the page cannot be made
};
using PageTable = std::array<PageTemplate, kStepCount>;

// The pages the step machine creates, indexed by step. Each executable that runs the frame defines it:
// Brenlow with the wizard's pages, test executables with their own.
const PageTable& WizardPages();
