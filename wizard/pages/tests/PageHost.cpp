// The in-process page host.
#include "PageHost.h"

#include <commctrl.h>

#include "PageProtocol.h"
#include "Screen.h"
#include "resources/resource.h"

namespace pagetest {
namespace {

// Shows one page dialog inside a plain frame that plays the wizard's part. Open builds the frame,
// its buttons and the page; Pump then has to run for anything to happen, and Take collects what
// the page sent to the frame. Button clicks go the other way, as page messages. The record is
// shared by the whole process and Open clears it, so hosts are meant to be used one after another.
// The free functions read lists and combos and imitate user input.
constexpr wchar_t kFrameClass[] = L"PageTestFrame";
std::vector<Posted>* g_posted = nullptr;

// The page: the frame's one child dialog.
HWND PageOf(HWND frame) {
    // The frame's children also include the description and the buttons, so the page is picked out
    // by #32770, the system's dialog class.
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (lstrcmpW(className, L"#32770") == 0)
            return child;
    }
    return nullptr;
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The test relies on the page protocol's messages being one unbroken range of numbers.
    if (message >= WM_PAGE_ERROR && message <= WM_WIZARD_END && g_posted)
        g_posted->push_back({message, wParam, lParam});
    // The frame's buttons become page messages, as the step machine makes them.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        // Posted, not sent, so the button's click is finished before the page reacts.
        if (id == IDC_NEXT || id == IDC_CENTER || id == IDC_BACK)
            PostMessageW(PageOf(window), id == IDC_BACK ? WM_PAGE_BACK : WM_PAGE_NEXT, 0, 0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::vector<Posted>& Record() {
    static std::vector<Posted> record;
    return record;
}

}  // namespace

PageHost::~PageHost() {
    Close();
}

bool PageHost::Open(WORD templateId, DLGPROC proc, void* block, const std::vector<int>& buttons) {
    // A window class can be registered only once per process, so the result is kept for later
    // hosts.
    static const ATOM registered = [] {
        WNDCLASSW c = {};
        c.lpfnWndProc = FrameProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = kFrameClass;
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&c);
    }();
    if (!registered)
        return false;
    // The record is set up before the windows exist, so messages sent while the page initializes
    // are caught as well.
    g_posted = &Record();
    Record().clear();
    // Sizes as the frame's at 96 DPI, scaled like the wizard's own windows.
    frame_ = CreateWindowExW(0, kFrameClass, L"Page test", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 20, 20, ScaleX(820),
                             ScaleY(460), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!frame_)
        return false;
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, ScaleX(10), ScaleY(10), ScaleX(700), ScaleY(20), frame_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STEP_DESCRIPTION)), nullptr, nullptr);
    // Button positions are kept in 96 DPI units and scaled on use: the first is at 500, the next
    // at 600.
    int x = 500;
    for (int id : buttons) {
        const wchar_t* caption = id == IDC_BACK ? L"Back" : id == IDC_CENTER ? L"OK" : L"Next";
        CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, ScaleX(x), ScaleY(390), ScaleX(90),
                        ScaleY(24), frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        x += 100;
    }
    // The dialog is modeless, so this returns once the page is initialized. The block reaches the
    // page as the lParam of WM_INITDIALOG.
    page_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), frame_, proc,
                               reinterpret_cast<LPARAM>(block));
    if (!page_)
        return false;
    // The page covers 40 to 380 in unscaled height, between the description and the buttons at
    // 390.
    SetWindowPos(page_, HWND_TOP, 0, ScaleY(40), ScaleX(800), ScaleY(340), SWP_SHOWWINDOW);
    SetForegroundWindow(frame_);
    Pump(50);
    return true;
}

void PageHost::Pump(DWORD milliseconds) {
    // At least one pass is made even for 0 milliseconds. The unsigned subtraction stays right when
    // the tick count wraps around.
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // IsDialogMessageW handles keys such as Tab and dispatches what it accepts, so only
            // the rest is dispatched here.
            if (!page_ || !IsDialogMessageW(page_, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

void PageHost::Close() {
    // Sent, so the page has finished closing before its frame is destroyed. The window check
    // covers a page that is already gone.
    if (page_ && IsWindow(page_))
        SendMessageW(page_, WM_PAGE_CLOSE, 0, 0);
    page_ = nullptr;
    if (frame_)
        DestroyWindow(frame_);
    // Clearing both handles lets the destructor call Close again without effect.
    frame_ = nullptr;
    Pump(10);
}

std::vector<Posted> PageHost::Take() {
    std::vector<Posted> taken;
    // The swap empties the record, so each message is returned once.
    taken.swap(Record());
    return taken;
}

std::wstring PageHost::Text(int id) const {
    wchar_t text[1024] = {};
    GetDlgItemTextW(page_, id, text, 1024);
    return text;
}

std::wstring PageHost::FrameText(int id) const {
    wchar_t text[1024] = {};
    GetDlgItemTextW(frame_, id, text, 1024);
    return text;
}

std::vector<ListRow> ListRows(HWND list) {
    std::vector<ListRow> rows;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        wchar_t text[260] = {};
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = 260;
        // Without this mask the state bits would not be returned. State image 2 is the ticked box
        // of a list with check boxes.
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        rows.push_back({text, (item.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2),
                        (item.state & LVIS_SELECTED) != 0, (item.state & LVIS_FOCUSED) != 0, item.lParam});
    }
    return rows;
}

std::vector<ComboRow> ComboRows(HWND combo) {
    std::vector<ComboRow> rows;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[260] = {};
        COMBOBOXEXITEMW item = {};
        item.mask = CBEIF_TEXT | CBEIF_LPARAM | CBEIF_IMAGE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(combo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        rows.push_back({text, item.lParam, item.iImage});
    }
    return rows;
}

void ChooseComboItem(HWND combo, int index) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand, as a
    // user's choice would cause it.
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// The key goes to whichever window has the focus and is only queued, so the caller must pump
// before checking the result.
void PressKey(WORD key) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// This moves the real mouse pointer, so the target must be visible and uncovered at that point.
void ClickAt(HWND window, POINT client, bool right) {
    ClientToScreen(window, &client);
    SetCursorPos(client.x, client.y);
    INPUT inputs[2] = {};
    for (INPUT& input : inputs)
        input.type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

}  // namespace pagetest
