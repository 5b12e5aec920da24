// The progress dialog and its worker thread. The worker gets its record and the dialog's window before it
// starts and hands its result back in a posted message; the dialog waits for the worker's end before it
// returns, so nothing of the worker outlives the dialog.
#include "MiniPrgrss.h"

#include <commctrl.h>

#include "DialogDesigner.h"
#include "core/ini/LangIni.h"
#include "core/services/AutoPlayCancel.h"
#include "core/common/Log.h"
#include "resources/resource.h"
#include "winutil/Handles.h"

namespace MiniPrgrss {
namespace {

// Shows a modal box with a running progress bar while a caller's function works on a second
// thread. Run opens the dialog and OnInitDialog starts DoFuncThread; the message it posts stores
// the result and leads through WM_PAGE_CLOSE to End, which makes that result Run's return value.
// The state is in file-level variables, so one such dialog can run at a time.
constexpr wchar_t kDlgProc[] = L"MiniPrgrss::DlgProc";
constexpr UINT kMarqueeIntervalMs = 100;

// The worker reads this for its posts, so it is set before the thread starts and cleared after the
// thread has ended.
HWND g_MiniPrgrssWnd = nullptr;
MkDiscDlg::PrepareParam* g_Param = nullptr;
int g_MiniPrgrssResult = PrepareResult_NotRun;
handles::UniqueHandle g_Worker;

CDialogDesigner& Designer() {
    static CDialogDesigner designer;
    return designer;
}

// Stores the first child of class Static in the HWND that param points to; FALSE then stops the
// enumeration. Without a match the caller's null stays.
BOOL CALLBACK FindTextProc(HWND child, LPARAM param) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Static") == 0) {
        *reinterpret_cast<HWND*>(param) = child;
        return FALSE;
    }
    return TRUE;
}

void OnInitDialog(HWND dialog, MkDiscDlg::PrepareParam* param) {
    g_MiniPrgrssWnd = dialog;
    g_Param = param;
    g_MiniPrgrssResult = PrepareResult_NotRun;

    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);

    HWND text = nullptr;
    EnumChildWindows(dialog, FindTextProc, reinterpret_cast<LPARAM>(&text));
    if (text && param) {
        SetWindowTextW(text, LangIni::CIniMgr::GetPrprData(param->LangIniPath).Description.c_str());
        if (HFONT font = Designer().Font(3))
            SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }

    HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
    // The bar has to carry PBS_MARQUEE before PBM_SETMARQUEE can start the animation.
    SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) | PBS_MARQUEE);
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, kMarqueeIntervalMs);

    // Comes last because the worker may finish at once; its message then waits in the queue until
    // the dialog's loop runs.
    g_Worker.Reset(CreateThread(nullptr, 0, DoFuncThread, param, 0, nullptr));
    if (!g_Worker) {
        Log(kDlgProc);
        g_MiniPrgrssResult = PrepareResult_NotRun;
        // With no worker nobody else would post, so the dialog closes itself and Run returns
        // PrepareResult_NotRun.
        PostMessageW(dialog, WM_PAGE_CLOSE, 0, 0);
    }
}

void End(HWND dialog) {
    // The worker has posted; what is left of it is its unregistration.
    if (g_Worker)
        WaitForSingleObject(g_Worker.Get(), INFINITE);
    g_Worker.Reset();
    g_MiniPrgrssWnd = nullptr;
    g_Param = nullptr;
    EndDialog(dialog, g_MiniPrgrssResult);
}

}  // namespace

DWORD WINAPI DoFuncThread(void* param) {
    const DWORD threadId = GetCurrentThreadId();
    g_AutoPlayCancel.Register(threadId);
    auto* record = static_cast<MkDiscDlg::PrepareParam*>(param);
    if (!record || !record->Func) {
        Log(L"MiniPrgrss::DoFuncThread");
        PostMessageW(g_MiniPrgrssWnd, WM_FUNC_FAILED, 0, 0);
    } else {
        const int result = record->Func(record->Argument);
        // A negative result survives the trip: -1 is sign-extended into WPARAM, and DlgProc's cast
        // to int gives -1 again.
        PostMessageW(g_MiniPrgrssWnd, WM_FUNC_DONE, static_cast<WPARAM>(result), 0);
    }
    g_AutoPlayCancel.Unregister(threadId);
    return 0;
}

INT_PTR CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            Designer();
            OnInitDialog(dialog, reinterpret_cast<MkDiscDlg::PrepareParam*>(lParam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            return 0;
        case WM_FUNC_DONE:
            g_MiniPrgrssResult = static_cast<int>(wParam);
            PostMessageW(dialog, WM_PAGE_CLOSE, 0, 0);
            return TRUE;
        case WM_FUNC_FAILED:
            g_MiniPrgrssResult = PrepareResult_NotRun;
            Log(kDlgProc);
            PostMessageW(dialog, WM_PAGE_CLOSE, 0, 0);
            return TRUE;
        case WM_PAGE_CLOSE:
            End(dialog);
            return TRUE;
        // Swallowed, so the user cannot close the dialog while the worker still uses the record.
        case WM_COMMAND:  // Enter and Esc
        case WM_CLOSE:    // Alt+F4
            return TRUE;
    }
    return FALSE;
}

// Blocks the caller until End runs. The -1 that DialogBoxParamW gives when it cannot create the
// dialog is passed on unchanged.
int Run(HWND owner, MkDiscDlg::PrepareParam* param) {
    return static_cast<int>(DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MINIPRGRSS), owner, DlgProc,
                                            reinterpret_cast<LPARAM>(param)));
}

}  // namespace MiniPrgrss
