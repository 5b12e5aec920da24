// The window driver and the box watcher against a dialog on another thread of this process: texts,
// states, items of every list kind, selections with their notifications, refused presses, and a dialog
// with OK and Cancel buttons that the box watcher must not take for a message box, and a box that closes
// before the watcher has read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "TestPaths.h"
#include "WindowDriver.h"
#include "winutil/Handles.h"

using namespace testsupport;

namespace {

// The values stay clear of IDOK (1), IDCANCEL (2) and IDYES (6), which the same dialog uses.
enum { kList = 101, kCombo = 102, kComboEx = 103, kListView = 104, kHidden = 105, kText = 106 };

// Shared by the test's thread and the dialog's. The dialog field needs no lock, as it is written
// before ready is set and read after the wait for it; events is used by both while the dialog
// runs, so lock guards it.
struct Host {
    HWND dialog = nullptr;
    handles::UniqueHandle ready;
    std::vector<std::wstring> events;  // what the dialog received, written on its thread
    handles::CriticalSection lock;
};
// How the dialog procedure reaches the running test's Host. It must be set before the thread
// starts and stay set until the dialog is gone.
Host* g_host = nullptr;

void Record(const std::wstring& event) {
    handles::Lock hold(g_host->lock);
    g_host->events.push_back(event);
}

INT_PTR CALLBACK HostProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The low word is the control's id and the high word the notification code: a click on
            // OK gives "command 1 0", a new choice in the list box "command 101 1".
            Record(L"command " + std::to_wstring(LOWORD(wParam)) + L" " + std::to_wstring(HIWORD(wParam)));
            // Cancel ends the whole thread: destroying the dialog posts the quit message that
            // stops the loop in HostThread.
            if (LOWORD(wParam) == IDCANCEL)
                DestroyWindow(dialog);
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == LVN_ITEMCHANGED) {
                const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
                // The list view also reports lost selections and check box changes with this code,
                // so only a new state with the selected bit is recorded.
                if (change->uNewState & LVIS_SELECTED)
                    Record(L"selected " + std::to_wstring(change->iItem));
            }
            return FALSE;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return FALSE;
    }
    return FALSE;
}

// The last digit of the id picks the row: 101 lands at y = 40, 106 at y = 190. Controls 120 high
// in rows 30 apart overlap, so tests must address them by id, not by position.
HWND Child(HWND parent, const wchar_t* kind, DWORD style, int id, const wchar_t* text = L"") {
    return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * (id % 10), 200, 120, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// Creates the dialog and pumps its messages on one thread, because a window's messages go to the
// thread that created it. The test's thread can then send to the controls as to another program's.
DWORD WINAPI HostThread(void*) {
    // Registers the list view and ComboBoxEx classes, which must exist before Child creates them.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    // A dialog template with no items: the controls are made below.
    alignas(4) WORD buffer[64] = {};
    // The zeroed words after the header read as no menu, the default dialog class and an empty
    // title. That default class is the "#32770" the first test looks for.
    auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buffer);
    // Without WS_VISIBLE the dialog stays hidden while it is being filled.
    tmpl->style = WS_POPUP | WS_CAPTION;
    tmpl->cx = 300;
    tmpl->cy = 250;
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, HostProc, 0);
    SetWindowTextW(dialog, L"Driven");
    Child(dialog, L"Button", BS_PUSHBUTTON, IDOK, L"OK");
    HWND cancel = Child(dialog, L"Button", BS_DEFPUSHBUTTON, IDCANCEL, L"Cancel");
    EnableWindow(cancel, TRUE);
    Child(dialog, L"Button", BS_PUSHBUTTON, IDYES, L"Yes");
    // Gives PressButton a disabled button to refuse; the next one is hidden for the same purpose.
    EnableWindow(GetDlgItem(dialog, IDYES), FALSE);
    Child(dialog, L"Button", BS_PUSHBUTTON, kHidden, L"Hidden");
    ShowWindow(GetDlgItem(dialog, kHidden), SW_HIDE);
    Child(dialog, L"Static", SS_LEFT, kText, L"Some text");
    HWND list = Child(dialog, L"ListBox", LBS_HASSTRINGS | LBS_NOTIFY, kList);
    HWND combo = Child(dialog, L"ComboBox", CBS_DROPDOWNLIST | CBS_HASSTRINGS, kCombo);
    HWND comboEx = Child(dialog, WC_COMBOBOXEXW, CBS_DROPDOWNLIST, kComboEx);
    HWND listView = Child(dialog, WC_LISTVIEWW, LVS_REPORT | LVS_NOCOLUMNHEADER, kListView);
    for (const wchar_t* item : {L"alpha", L"beta", L"gamma"}) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    COMBOBOXEXITEMW exItem = {};
    exItem.mask = CBEIF_TEXT;
    for (const wchar_t* item : {L"D: (drive)", L"E: (other)"}) {
        // An index of -1 appends, which keeps the items in the order of the array.
        exItem.iItem = -1;
        exItem.pszText = const_cast<wchar_t*>(item);
        SendMessageW(comboEx, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&exItem));
    }
    SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    // The report view shows items only in columns, so one must exist even with its header hidden.
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 180;
    SendMessageW(listView, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 3; ++i) {
        std::wstring text = L"Disc " + std::to_wstring(i + 1);
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = &text[0];
        SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Shown only now: a dialog caught half made, with its buttons but not yet its lists, looks like a box.
    ShowWindow(dialog, SW_SHOW);
    // Stored before the event is set, so that SetUp never reads a null handle after a successful
    // wait.
    g_host->dialog = dialog;
    SetEvent(g_host->ready.Get());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // IsDialogMessageW dispatches the messages it handles, so only the others are dispatched
        // here; otherwise they would run twice.
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

class WindowDriverTest : public testing::Test {
  protected:
    void SetUp() override {
        host_.ready.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // Set before CreateThread, since HostThread and the dialog procedure use it at once.
        g_host = &host_;
        thread_.Reset(CreateThread(nullptr, 0, HostThread, nullptr, 0, nullptr));
        // On a timeout the test body is skipped but TearDown still runs, with dialog_ null, so it
        // posts nothing.
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host_.ready.Get(), 10000));
        dialog_ = host_.dialog;
    }
    void TearDown() override {
        // A test may already have closed the dialog. The posted Cancel is itself recorded through
        // g_host, so the thread is waited for before the pointer is cleared.
        if (IsWindow(dialog_))
            PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
        WaitForSingleObject(thread_.Get(), 10000);
        thread_.Reset();
        g_host = nullptr;
    }
    // Searches the whole history on each poll, so an event recorded before the call counts too,
    // and so does an older equal one.
    bool WaitForEvent(const std::wstring& event) {
        return WaitUntil(
            [&] {
                // Held for one poll only. Keeping it through the sleep would block the dialog's
                // thread in Record.
                handles::Lock hold(host_.lock);
                bool seen = false;
                for (const std::wstring& e : host_.events)
                    seen = seen || e == event;
                return seen;
            },
            5000);
    }
    Host host_;
    handles::UniqueHandle thread_;
    HWND dialog_ = nullptr;
};

TEST_F(WindowDriverTest, FindsTheWindowAndReadsTextsAndStates) {
    EXPECT_EQ(dialog_, WaitForWindow(GetCurrentProcessId(), L"#32770", L"Driven", 5000));
    EXPECT_EQ(L"Some text", ControlText(dialog_, kText));
    EXPECT_EQ(L"Cancel", ControlText(dialog_, IDCANCEL));
    EXPECT_TRUE(IsDefaultButton(FindControl(dialog_, IDCANCEL)));
    EXPECT_FALSE(IsDefaultButton(FindControl(dialog_, IDOK)));
    EXPECT_FALSE(Enabled(FindControl(dialog_, IDYES)));
    EXPECT_FALSE(Visible(FindControl(dialog_, kHidden)));
    EXPECT_EQ(nullptr, FindControl(dialog_, 999));
}

TEST_F(WindowDriverTest, PressesOnlyButtonsAUserCouldPress) {
    struct Case {
        int id;
        bool pressed;
        const wchar_t* why;
    };
    // The reasons carry the numeric ids: IDYES is 6 and kHidden 105. A press that succeeds leaves
    // the reason empty.
    const Case cases[] = {{IDYES, false, L"control 6 is disabled"},
                          {kHidden, false, L"control 105 is hidden"},
                          {999, false, L"no control 999"},
                          {IDOK, true, L""}};
    for (const Case& c : cases) {
        std::wstring why;
        EXPECT_EQ(c.pressed, PressButton(dialog_, c.id, &why)) << c.id;
        EXPECT_EQ(c.why, why) << c.id;
    }
    EXPECT_TRUE(WaitForEvent(L"command 1 0"));
}

TEST_F(WindowDriverTest, ReadsAndSelectsItemsOfEveryListKind) {
    const std::vector<std::wstring> three = {L"alpha", L"beta", L"gamma"};
    EXPECT_EQ(three, ItemTexts(FindControl(dialog_, kList)));
    EXPECT_EQ(three, ItemTexts(FindControl(dialog_, kCombo)));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<std::wstring>{L"D: (drive)", L"E: (other)"}), ItemTexts(FindControl(dialog_, kComboEx)));
    EXPECT_EQ((std::vector<std::wstring>{L"Disc 1", L"Disc 2", L"Disc 3"}), ItemTexts(FindControl(dialog_, kListView)));

    ASSERT_TRUE(SelectItem(FindControl(dialog_, kList), 2));
    EXPECT_TRUE(WaitForEvent(L"command " + std::to_wstring(kList) + L" " + std::to_wstring(LBN_SELCHANGE)));
    EXPECT_EQ(2, SelectedItem(FindControl(dialog_, kList)));
    ASSERT_TRUE(SelectItem(FindControl(dialog_, kComboEx), 1));
    EXPECT_TRUE(WaitForEvent(L"command " + std::to_wstring(kComboEx) + L" " + std::to_wstring(CBN_SELCHANGE)));
    EXPECT_EQ(1, SelectedItem(FindControl(dialog_, kComboEx)));
    ASSERT_TRUE(SelectItem(FindControl(dialog_, kListView), 1));
    EXPECT_TRUE(WaitForEvent(L"selected 1"));
    EXPECT_EQ(1, SelectedItem(FindControl(dialog_, kListView)));
    // The list box has three items, so index 7 must be refused.
    EXPECT_FALSE(SelectItem(FindControl(dialog_, kList), 7));

    HWND listView = FindControl(dialog_, kListView);
    // Item 1 is selected by now and item 0 is not, so this also shows that checking and selecting
    // are separate.
    ASSERT_TRUE(SetListViewChecked(listView, 0, true));
    EXPECT_TRUE(ListViewChecked(listView, 0));
    EXPECT_FALSE(ListViewChecked(listView, 1));
}

TEST_F(WindowDriverTest, TheBoxWatcherLeavesADialogWithOtherControlsAlone) {
    Sleep(300);  // several polls of the watcher
    EXPECT_TRUE(OwnBoxes().Take().empty());
    // An answer of Cancel would have destroyed the dialog.
    EXPECT_TRUE(IsWindow(dialog_));
}

// A box found open that closes before the watcher has read it, as a box the watcher has just answered can:
// this one closes when the watcher asks for its caption.
INT_PTR CALLBACK ClosingBoxProc(HWND box, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_GETTEXTLENGTH:
        case WM_GETTEXT:
            // True only for a message sent from another thread; requests from the box's own thread
            // get the default handling.
            if (!InSendMessage())
                return FALSE;
            DestroyWindow(box);
            return TRUE;
        case WM_DESTROY:
            PostQuitMessage(0);
            return FALSE;
    }
    return FALSE;
}

DWORD WINAPI ClosingBoxThread(void*) {
    alignas(4) WORD buffer[64] = {};
    auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buffer);
    tmpl->style = WS_POPUP | WS_CAPTION;
    tmpl->cx = 200;
    tmpl->cy = 80;
    HWND box = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, ClosingBoxProc, 0);
    SetWindowTextW(box, L"Closing");
    Child(box, L"Static", SS_LEFT, kText, L"Gone before it is read");
    Child(box, L"Button", BS_DEFPUSHBUTTON, IDOK, L"OK");
    // Shown once its text and button exist, so the watcher cannot find it half built.
    ShowWindow(box, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

TEST(BoxWatcherTest, CountsNoBoxThatClosedBeforeItWasRead) {
    // Drops what earlier tests left, so that any record found at the end belongs to this box.
    OwnBoxes().Take();
    DWORD threadId = 0;
    handles::UniqueHandle thread(CreateThread(nullptr, 0, ClosingBoxThread, nullptr, 0, &threadId));
    ASSERT_TRUE(thread);
    // The box ends its thread once the watcher has found it and asked for its caption.
    const bool closed = WaitForSingleObject(thread.Get(), 10000) == WAIT_OBJECT_0;
    if (!closed) {
        // Nobody asked for the caption, so the box is still open; the quit message ends its loop,
        // and the thread is finished before the assertion leaves the test.
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        WaitForSingleObject(thread.Get(), 10000);
    }
    ASSERT_TRUE(closed);
    for (const SeenBox& box : OwnBoxes().Take())
        ADD_FAILURE() << "counted a box [" << Wide2Utf8(box.caption) << "] " << Wide2Utf8(box.text);
}

TEST_F(WindowDriverTest, ReadsPixelsAndWritesAScreenshot) {
    // The pixel is read from the screen, where a window lying above would be read instead.
    SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(dialog_);
    Sleep(100);
    // The colour depends on the system's settings, so only a successful read is checked.
    EXPECT_NE(CLR_INVALID, ClientPixel(dialog_, 250, 5));
    EXPECT_FALSE(WriteScreenshot(dialog_, L"window-driver").empty());
}

}  // namespace
