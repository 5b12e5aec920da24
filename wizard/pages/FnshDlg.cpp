// The finish page: the result icon, the report line, the header and the per-disc lines of the view that
// the make step's result selects. Its Next and Back only pass the step on.
#include "FnshDlg.h"

#include <limits>

#include "DialogDesigner.h"
#include "FnshLogic.h"
#include "PageCommon.h"
#include "core/common/Log.h"
#include "core/ini/LangIni.h"
#include "resources/resource.h"

namespace FnshDlg {
namespace {

constexpr wchar_t kDlgProc[] = L"FnshDlg::DlgProc";

struct PageState {
    FnshDlgData* Block = nullptr;
    LangIni::FnshData Texts;
    Pages::StepGuard Guard;
};
PageState s;

// Fills the icon and the three texts with the view of the block's result; logs under the view's name.
void ShowView(HWND page, const wchar_t* viewName) {
    const FnshDlgData& block = *s.Block;
    View view;
    // The ticked indexes come from the check page's list of these discs, so every index names one of them.
    if (!MakeView(s.Texts, block.Result, block.SetName, block.Discs, (std::numeric_limits<DWORD>::max)(),
                  block.CheckedCount, block.CheckedIndexes, block.DiscsMade, block.Detail, &view))
        return;
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(view.IconId), IMAGE_ICON, 0, 0, LR_SHARED);
    if (icon)
        SendDlgItemMessageW(page, IDC_RESULT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    else
        Log(viewName, LogHex(GetLastError()));
    SetDlgItemTextW(page, IDC_REPORT, view.Report.c_str());
    SetDlgItemTextW(page, IDC_DISCLINES_HEADER, view.Header.c_str());
    SetDlgItemTextW(page, IDC_DISCLINES, view.Lines.c_str());
}

void OpenPage(HWND page, FnshDlgData* block, CDialogDesigner& designer) {
    s.Block = block;
    s.Guard.Reset();
    s.Texts = LangIni::CIniMgr::GetFnshData(block->LangIniPath);
    SetControlFont(page, IDC_REPORT, designer.Font(8));
    Pages::SetFonts(page, {IDC_DISCLINES_HEADER, IDC_DISCLINES}, designer.Font(3));
    Pages::SetStepDescription(page, s.Texts.StepDescription);
    switch (block->Result) {
        case MkDiscResult_Success:
            ShowSuccessResult(page);
            break;
        case MkDiscResult_Failure:
            ShowFailureResult(page);
            break;
        case MkDiscResult_Aborted:
            ShowAbortResult(page);
            break;
        default:
            Log(kDlgProc, LogHex(static_cast<DWORD>(block->Result)));
            s.Guard.Finish();
            Pages::ReportPageError(page, PageError_Unknown);
            break;
    }
}

void ClosePage(HWND) {
    s.Block = nullptr;
}

}  // namespace

void ShowSuccessResult(HWND page) {
    ShowView(page, L"FnshDlg::ShowSuccessResult");
}

void ShowFailureResult(HWND page) {
    ShowView(page, L"FnshDlg::ShowFailureResult");
}

void ShowAbortResult(HWND page) {
    ShowView(page, L"FnshDlg::ShowAbortResult");
}

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    static CDialogDesigner designer;
    switch (message) {
        case WM_INITDIALOG:
            OpenPage(page, reinterpret_cast<FnshDlgData*>(lParam), designer);
            return TRUE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            return Pages::OnCtlColor(designer, message, reinterpret_cast<HDC>(wParam));
        // Next (posted for the Center button) and Back pass the step on; the step machine decides where to.
        case WM_PAGE_NEXT:
            if (s.Block)
                Pages::PassStepOn(page, s.Guard, true);
            return TRUE;
        case WM_PAGE_BACK:
        case WM_PAGE_CLOSE:
        case WM_DESTROY:
            Pages::OnBackCloseDestroy(page, message, s.Block != nullptr, s.Guard, ClosePage);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace FnshDlg
