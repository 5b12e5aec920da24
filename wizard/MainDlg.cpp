// The wizard's frame.
#include "MainDlg.h"

#include <memory>
#include <new>

#include "DialogDesigner.h"
#include "Screen.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/ini/Settings.h"
#include "core/services/HelpViewer.h"
#include "core/services/MessageBoxes.h"
#include "resources/resource.h"
#include "state/StateIni.h"
#include "winutil/Handles.h"

namespace MainDlg {
namespace {

// Runs the wizard's frame as a modal dialog: it sets up the window, hosts the current step's page
// and turns messages into step changes, errors and an exit code. DlgProc receives the messages;
// OnInitDialog builds the manager, the step area and the first page, and OnStep renews buttons and
// focus after each move. A page error or the wizard's end sets g_ExitCode and posts WM_CLOSE, so
// closing runs through OnClose and TearDown. The state lives in file-level variables, so one frame
// can be open at a time.
constexpr wchar_t kDlgProc[] = L"MainDlg::DlgProc";

// The frame's objects, built on the procedure's first call in this order and kept to process exit.
struct FrameObjects {
    CFuncMgr FuncMgr;
    CDialogDesigner Designer;
    StepIndicators& Indicators = TheStepIndicators();
};

// DlgProc calls this before it looks at the message, so the objects exist even for messages that
// reach the frame ahead of WM_INITDIALOG.
FrameObjects& Objects() {
    static FrameObjects objects;
    return objects;
}

// The dialog's result and a switch for OnClose in one: with kExitClosedByUser a close is checked
// and confirmed, with the other two codes the frame closes without a question.
int g_ExitCode = kExitClosedByUser;
const IniFilePaths* g_Paths = nullptr;
// Owned here and lent to FuncMgr as a raw pointer, so it has to outlive the current page.
std::unique_ptr<TamselSet::CMgr> g_Manager;
RECT g_StepArea = {};
HWND g_Banner = nullptr;
StepButtons g_Buttons;
// Set once the frame's teardown has run: a page error or the wizard's end that arrives inside the close
// confirmation's box must not tear it down a second time.
bool g_Closing = false;

const std::wstring& LangIniPath() {
    static const std::wstring none;
    return g_Paths ? g_Paths->LangIniPath : none;
}

const std::wstring& ActIniPath() {
    static const std::wstring none;
    return g_Paths ? g_Paths->ActIniPath : none;
}

void PostUnknownError(HWND frame) {
    PostPageError(frame, PageError_Unknown, true);
}

void ApplyButton(HWND frame, int id, const ButtonState& state) {
    HWND button = GetDlgItem(frame, id);
    ShowWindow(button, state.Visible ? SW_SHOW : SW_HIDE);
    EnableWindow(button, state.Enabled);
    // BS_PUSHBUTTON is 0, so OR-ing it in cannot take the default look away. The type bits are
    // therefore cleared first: type 1 (BS_DEFPUSHBUTTON) becomes 0, and 1 comes back just for the
    // default button.
    LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_TYPEMASK);
    style |= state.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    SetWindowLongPtrW(button, GWL_STYLE, style);
    SetWindowTextW(button, state.Caption.c_str());
}

// A failure that stops the set-up is logged and reported as a page error, and TRUE is still
// returned: the frame then ends through the normal close path.
BOOL OnInitDialog(HWND frame, const IniFilePaths* paths) {
    g_Paths = paths;
    g_ExitCode = kExitClosedByUser;
    g_Closing = false;
    g_Buttons = StepButtons();
    // A fresh StepButtons has CloseEnabled false, which would make OnClose ignore the user until
    // UpdateButtons stores the first step's states.
    g_Buttons.CloseEnabled = true;
    g_Banner = GetWindow(frame, GW_CHILD);
    HINSTANCE module = GetModuleHandleW(nullptr);

    // GetClassLongPtrW returns 0 both for a failure and for an empty style, and both stop the
    // set-up here. Clearing the last error keeps an older call's code out of the log.
    SetLastError(0);
    const ULONG_PTR classStyle = GetClassLongPtrW(frame, GCL_STYLE);
    if (classStyle == 0) {
        Log(kDlgProc, LogHex(GetLastError()));
        PostUnknownError(frame);
        return TRUE;
    }
    SetClassLongPtrW(frame, GCL_STYLE, classStyle | CS_DROPSHADOW);
    SetWindowLongPtrW(frame, GWL_EXSTYLE, GetWindowLongPtrW(frame, GWL_EXSTYLE) | WS_EX_APPWINDOW);

    HANDLE appIcon = LoadImageW(module, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_SHARED);
    if (!appIcon) {
        Log(kDlgProc, LogHex(GetLastError()));
        PostUnknownError(frame);
        return TRUE;
    }
    SendMessageW(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon));
    SetWindowTextW(frame, g_LangAppData.AppName.c_str());

    SetFonts(frame);
    SetTexts(frame);

    HANDLE functionIcon = LoadImageW(module, MAKEINTRESOURCEW(IDI_FUNCTION), IMAGE_ICON, 0, 0, LR_SHARED);
    if (functionIcon)
        SendDlgItemMessageW(frame, IDC_FUNC_ICON, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(functionIcon));
    else
        Log(kDlgProc, LogHex(GetLastError()));

    // Fixed tables for 100 sets of 100 tasks of six disc types: the frame cannot go on without them.
    g_Manager.reset(new (std::nothrow) TamselSet::CMgr(paths->ActIniPath, paths->TamselSetIniPath));
    if (!g_Manager) {
        Log(kDlgProc, LogHex(ERROR_NOT_ENOUGH_MEMORY));
        PostUnknownError(frame);
        return TRUE;
    }
    StateIni::MakeTamselSateIni(*g_Manager);

    CreateStepIndicators(frame, module);
    for (HWND indicator : Objects().Indicators.Windows) {
        if (!indicator)
            break;
        if (HFONT font = Objects().Designer.Font(7))
            SendMessageW(indicator, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // Font and texts come before the fitting, and the descriptions are arranged beside the
    // indicators last, so each call works with final sizes.
    SetStepTexts();
    FitStepIndicatorsToLabels(frame);
    KeepTextBesideStepIndicators(frame, GetDlgItem(frame, IDC_FUNC_DESCRIPTION), g_Banner,
                                 GetDlgItem(frame, IDC_STEP_DESCRIPTION));

    HWND placeholder = GetDlgItem(frame, IDC_STEP_AREA);
    GetClientRect(placeholder, &g_StepArea);
    // A RECT is two POINTs, hence the count of 2. For a placeholder whose client area is 600 by
    // 300 and starts at (20, 100) in the frame, {0, 0, 600, 300} becomes {20, 100, 620, 400}.
    MapWindowPoints(placeholder, frame, reinterpret_cast<POINT*>(&g_StepArea), 2);

    if (!Objects().FuncMgr.CreateDlg(frame, paths->LangIniPath, paths->ActIniPath, g_Manager.get(), g_StepArea)) {
        Log(kDlgProc);
        PostUnknownError(frame);
        return TRUE;
    }
    // The states depend on the step that FuncMgr holds, and the first focus can lie on one of the
    // frame's buttons, so the buttons are set before the focus. The frame is shown once its
    // content is complete.
    UpdateButtons(frame, paths->LangIniPath, paths->ActIniPath);
    Objects().FuncMgr.SetFirstFocus();
    ShowWindow(frame, SW_SHOWNORMAL);
    Orvelle::Vessa::Common::ActivateTargetWindow(frame);
    return TRUE;
}

// Order matters: g_Closing goes up first so that step, error and close messages arriving during
// the rest are dropped, and the page is destroyed before the manager lent to it is freed.
// EndDialog makes g_ExitCode the result that wWinMain gets.
void TearDown(HWND frame) {
    g_Closing = true;
    Objects().FuncMgr.DestroyDlg();
    g_Paths = nullptr;
    g_Manager.reset();
    g_StepArea = RECT();
    EndDialog(frame, g_ExitCode);
}

void OnClose(HWND frame) {
    if (g_Closing)
        return;
    // Codes 0 and 2 skip both the CloseEnabled test and the question, so the wizard can end itself
    // even in a step where Close is disabled.
    if (g_ExitCode == kExitClosedByUser) {
        // Alt+F4 and SC_CLOSE still arrive while the system menu's Close is disabled.
        if (!g_Buttons.CloseEnabled)
            return;
        const int answer =
            ShowAppMessageBox(frame, g_LangGnrlMsgData.Msg_ExitApplication, MB_OKCANCEL | MB_ICONINFORMATION);
        if (answer != IDOK || g_Closing)
            return;
    }
    TearDown(frame);
}

void OnHelp(HWND frame) {
    std::wstring path;
    // A step without a help path counts as an error here, not as a click to ignore.
    if (!Objects().FuncMgr.GetHelpFilePathOfStep(&path)) {
        PostUnknownError(frame);
        return;
    }
    CHelpViewer::OpenHelp(path);
}

void OnStep(HWND frame, bool forward, HWND sender) {
    if (g_Closing)
        return;
    // A page that posted twice, or a page that is gone, must not move the wizard on.
    if (!Objects().FuncMgr.IsCurrentPage(sender)) {
        Log(kDlgProc, LogHex(forward ? WM_STEP_FORWARD : WM_STEP_BACKWARD));
        return;
    }
    // At the wizard's end GoNextStep returns the current page, so null stands for failure alone;
    // the lines below then refresh the same step.
    if (!Objects().FuncMgr.GoNextStep(forward, frame, LangIniPath(), ActIniPath(), g_Manager.get(), g_StepArea)) {
        Log(kDlgProc);
        PostUnknownError(frame);
        return;
    }
    UpdateButtons(frame, LangIniPath(), ActIniPath());
    Objects().FuncMgr.SetFirstFocus();
    ShowWindow(frame, SW_RESTORE);
    Orvelle::Vessa::Common::ActivateTargetWindow(frame);
}

// A dialog procedure returns the brush of a WM_CTLCOLOR message directly, not through
// DWLP_MSGRESULT. A null brush becomes 0, which leaves the colours to the default handling.
INT_PTR Transparent(HDC dc, HBRUSH brush) {
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(brush);
}

// The tests run from special to general: the band's controls, the step indicators, the step
// description, then the remaining static controls. The banner is recognised by its handle.
INT_PTR OnCtlColorStatic(HDC dc, HWND control) {
    CDialogDesigner& designer = Objects().Designer;
    const int id = GetDlgCtrlID(control);
    if (control == g_Banner || id == IDC_TITLE || id == IDC_HELP_LINK) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return Transparent(dc, designer.GetBandBrush());
    }
    COLORREF colour = 0;
    if (GetStepIndicatorTextColor(Objects().FuncMgr.Step(), control, &colour)) {
        SetTextColor(dc, colour);
        HBRUSH brush = nullptr;
        if (!GetStepIndicatorBrush(Objects().FuncMgr.Step(), control, &brush))
            return 0;
        return Transparent(dc, brush);
    }
    if (id == IDC_STEP_DESCRIPTION) {
        designer.GetAccentTextColor(&colour);
        SetTextColor(dc, colour);
        return Transparent(dc, designer.GetBkBrush());
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return Transparent(dc, designer.GetBkBrush());
}

}  // namespace

void SetFonts(HWND frame) {
    const CDialogDesigner& designer = Objects().Designer;
    const struct {
        int id;
        int font;
    } fonts[] = {{IDC_TITLE, 1},
                 {IDC_BACK, 2},
                 {IDC_NEXT, 2},
                 {IDC_CENTER, 2},
                 {IDC_CLOSE, 2},
                 {IDC_FUNC_DESCRIPTION, 4},
                 {IDC_STEP_DESCRIPTION, 5},
                 {IDC_HELP_LINK, 6},
                 {IDC_NOTICE, 10}};
    for (const auto& entry : fonts)
        SetControlFont(frame, entry.id, designer.Font(entry.font));
}

// The help text needs its anchor tags: the link control makes just the tagged part clickable, and
// OnHelp depends on that click. Back, Next and Center get their captions from UpdateButtons.
void SetTexts(HWND frame) {
    const struct {
        int id;
        std::wstring text;
    } texts[] = {{IDC_TITLE, g_LangAppData.AppName},
                 {IDC_HELP_LINK, L"<A>" + g_LangAppData.Help + L"</A>"},
                 {IDC_FUNC_DESCRIPTION, g_LangAppData.FuncDescription},
                 {IDC_CLOSE, g_LangAppData.CloseButton},
                 {IDC_NOTICE, g_LangAppData.Copyright}};
    for (const auto& entry : texts)
        SetDlgItemTextW(frame, entry.id, entry.text.c_str());
}

void SetStepTexts() {
    const std::wstring* texts[kStepCount] = {&g_LangAppData.Step1, &g_LangAppData.Step2, &g_LangAppData.Step3,
                                             &g_LangAppData.Step4};
    for (int step = 0; step < kStepCount; ++step) {
        if (HWND indicator = TheStepIndicators().Windows[step])
            SetWindowTextW(indicator, texts[step]->c_str());
    }
}

void UpdateButtons(HWND frame, const std::wstring& langIniPath, const std::wstring& actIniPath) {
    const StepButtons buttons = Objects().FuncMgr.GetSettngValiableCntrls(langIniPath, actIniPath);
    g_Buttons = buttons;

    HWND help = GetDlgItem(frame, IDC_HELP_LINK);
    EnableWindow(help, buttons.HelpShown);
    ShowWindow(help, buttons.HelpShown ? SW_SHOW : SW_HIDE);

    HMENU systemMenu = GetSystemMenu(frame, FALSE);
    EnableMenuItem(systemMenu, SC_MINIMIZE, MF_BYCOMMAND | (buttons.MinimizeEnabled ? MF_ENABLED : MF_DISABLED));
    HWND close = GetDlgItem(frame, IDC_CLOSE);
    EnableWindow(close, buttons.CloseEnabled);
    ShowWindow(close, buttons.CloseVisible ? SW_SHOW : SW_HIDE);
    EnableMenuItem(systemMenu, SC_CLOSE, MF_BYCOMMAND | (buttons.CloseEnabled ? MF_ENABLED : MF_DISABLED));

    const struct {
        int id;
        const ButtonState* state;
    } steps[] = {{IDC_BACK, &buttons.Back}, {IDC_NEXT, &buttons.Next}, {IDC_CENTER, &buttons.Center}};
    for (const auto& entry : steps)
        ApplyButton(frame, entry.id, *entry.state);
    // A second pass, once the three styles are set. WM_KILLFOCUS is sent by hand so that a
    // disabled button drops its focus look; it does not move the real focus, which OnInitDialog
    // and OnStep set afterwards. SWP_FRAMECHANGED applies the changed style without moving or
    // resizing the button.
    for (const auto& entry : steps) {
        HWND button = GetDlgItem(frame, entry.id);
        if (!entry.state->Enabled)
            SendMessageW(button, WM_KILLFOCUS, 0, 0);
        SetWindowPos(button, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
    InvalidateRect(frame, nullptr, FALSE);
    UpdateWindow(frame);
}

// With a step area from top 100 to bottom 400, a client width of 640 and 96 dpi, the upper line
// lies at y 99 from 20 to 620, the lower at y 401 from 0 to 640. At 144 dpi the inset is 30.
// RECT.bottom is the first row below the area, so row 400 stays free.
void SeparatorLines(const RECT& stepArea, int clientWidth, SeparatorLine* upper, SeparatorLine* lower) {
    const int inset = MulDiv(20, g_DpiX, 96);
    *upper = SeparatorLine{stepArea.top - 1, inset, clientWidth - inset};
    *lower = SeparatorLine{stepArea.bottom + 1, 0, clientWidth};
}

void DrawSeparators(HWND frame, const RECT& stepArea) {
    PAINTSTRUCT paint = {};
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    // EndPaint has to follow even when there is no dc.
    HDC dc = BeginPaint(frame, &paint);
    if (dc) {
        RECT client = {};
        GetClientRect(frame, &client);
        SeparatorLine upper = {}, lower = {};
        SeparatorLines(stepArea, client.right, &upper, &lower);
        // Declared before `selected` and so destroyed after it: a pen must be out of the device
        // context before it is deleted.
        handles::UniquePen pen(CreatePen(PS_SOLID, 1, kSeparatorColour));
        handles::SelectedObject selected(dc, pen.Get());
        for (const SeparatorLine& line : {upper, lower}) {
            MoveToEx(dc, line.left, line.y, nullptr);
            LineTo(dc, line.right, line.y);
        }
    }
    EndPaint(frame, &paint);
}

const std::wstring& PageErrorText(int code) {
    switch (code) {
        case PageError_FileLacked:
            return g_LangGnrlMsgData.Msg_FileLacked;
        case PageError_BurnAppNotInstalled:
            return g_LangGnrlMsgData.Msg_BurnAppNotInstalled;
        case PageError_GettingDriveInfoFailed:
            return g_LangGnrlMsgData.Msg_GettingDriveInfoFailed;
        case PageError_GettingDiscSetInfoFailed:
            return g_LangGnrlMsgData.Msg_GettingDiscSetInfoFailed;
        default:
            return g_LangGnrlMsgData.Msg_UnknownError;
    }
}

// A code out of range is logged but still shown: 6 lies past 0..5 and gets the unknown-error text.
void ShowErrorMessage(int code, HWND owner) {
    if (code < PageError_Unknown || code > PageError_AlreadyReported)
        Log(L"MainDlg::ShowErrorMessage", LogHex(static_cast<DWORD>(code)));
    ShowAppMessageBox(owner, PageErrorText(code), MB_OK | MB_ICONERROR);
}

INT_PTR CALLBACK DlgProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    FrameObjects& objects = Objects();
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(frame, reinterpret_cast<const IniFilePaths*>(lParam));
        case WM_PAINT:
            DrawSeparators(frame, g_StepArea);
            return TRUE;
        case WM_CLOSE:
            OnClose(frame);
            return TRUE;
        case WM_DESTROY:
            // The indicators die with the frame; their slots must not keep the handles.
            DestroyStepIndicators();
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                return FALSE;
            switch (LOWORD(wParam)) {
                case IDC_BACK:
                    objects.FuncMgr.NotifyGoNextStepRequest(false);
                    break;
                case IDC_NEXT:
                    objects.FuncMgr.NotifyGoNextStepRequest(true);
                    break;
                case IDC_CENTER:
                    objects.FuncMgr.NotifyCenterBtnRequest();
                    break;
                case IDC_CLOSE:
                    // Setting the code back sends this close through the CloseEnabled test and the
                    // confirmation in OnClose.
                    g_ExitCode = kExitClosedByUser;
                    PostMessageW(frame, WM_CLOSE, 0, 0);
                    break;
                default:
                    break;  // IDOK and IDCANCEL among them: Esc does nothing
            }
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == IDC_HELP_LINK && (header->code == NM_CLICK || header->code == NM_RETURN))
                OnHelp(frame);
            return FALSE;
        }
        case WM_CTLCOLORDLG:
            return Transparent(reinterpret_cast<HDC>(wParam), objects.Designer.GetBkBrush());
        case WM_CTLCOLORBTN: {
            const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (id == IDC_BACK || id == IDC_NEXT)
                return Transparent(reinterpret_cast<HDC>(wParam), objects.Designer.GetBkBrush());
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_PAGE_ERROR:
            if (g_Closing)
                return TRUE;
            // lParam decides whether the user sees a message; the frame ends with kExitPageError
            // either way.
            if (lParam)
                ShowErrorMessage(static_cast<int>(wParam), frame);
            g_ExitCode = kExitPageError;
            PostMessageW(frame, WM_CLOSE, 0, 0);
            return TRUE;
        case WM_STEP_FORWARD:
        case WM_STEP_BACKWARD:
            OnStep(frame, message == WM_STEP_FORWARD, reinterpret_cast<HWND>(wParam));
            return TRUE;
        case WM_WIZARD_END:
            if (g_Closing)
                return TRUE;
            g_ExitCode = kExitWizardEnded;
            PostMessageW(frame, WM_CLOSE, 0, 0);
            return TRUE;
    }
    return FALSE;
}

}  // namespace MainDlg
