// Drives another program's windows as a user would: finds them by process, presses buttons by control id
// (never a hidden or disabled one), types keys, reads texts, states, styles and the items of list boxes,
// combo boxes and list views, selects items with the notification a user's choice sends, reads pixel
// colours and writes screenshots. Every wait has a deadline.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "winutil/Handles.h"

namespace testsupport {

// A program started for a test. The destructor ends it if it still runs, so nothing outlives the test.
class DrivenProgram {
  public:
    // Starts "program" args in `folder` (empty: the caller's). started() tells whether it runs.
    DrivenProgram(const std::wstring& program, const std::wstring& args, const std::wstring& folder = L"");
    ~DrivenProgram();
    DrivenProgram(const DrivenProgram&) = delete;
    DrivenProgram& operator=(const DrivenProgram&) = delete;

    bool started() const { return process_.Process.Valid(); }
    DWORD id() const { return process_.ProcessId; }
    HANDLE handle() const { return process_.Process.Get(); }
    // Waits for the end; false when it still runs after the time. *exitCode gets the whole 32 bits.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);

  private:
    handles::ProcessHandles process_;
};

// The visible top-level windows of a process, in Z order.
std::vector<HWND> VisibleTopWindows(DWORD processId);
// Waits for a visible top-level window of the process with the class (null: any) and caption (null: any).
HWND WaitForWindow(DWORD processId, const wchar_t* className, const wchar_t* caption, DWORD timeoutMs);
// Waits until the window is gone or hidden.
bool WaitForWindowGone(HWND window, DWORD timeoutMs);
// Waits until the predicate holds; polls every 20 ms.
template <typename Predicate>
bool WaitUntil(Predicate predicate, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (predicate())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
}
// Lets the target's message loop run what was posted before (a round trip through a sent message).
void Settle(HWND window);

// The control with the id among the window's descendants (pages are child dialogs of the frame), the
// visible one first when several share the id; null when none.
HWND FindControl(HWND window, int controlId);
std::wstring WindowClass(HWND window);
std::wstring Text(HWND window);
std::wstring ControlText(HWND window, int controlId);
bool Visible(HWND window);  // the window and all its parents are visible
bool Enabled(HWND window);
bool IsDefaultButton(HWND button);  // BS_DEFPUSHBUTTON in its style
LONG_PTR Style(HWND window);
LONG_PTR ExStyle(HWND window);
// The window's rectangle in its parent's client coordinates (screen coordinates for a top-level window).
RECT RectInParent(HWND window);

// Presses a button by id as a user would. Refused (false, with the reason) when the button is missing,
// hidden or disabled, or its top-level window is disabled by a modal dialog.
bool PressButton(HWND window, int controlId, std::wstring* why = nullptr);
// Clicks a control with the left mouse button at (x, y) of its client area, as a user would (posted:
// button down, button up). Refused as PressButton refuses.
bool ClickControl(HWND control, int x, int y, std::wstring* why = nullptr);
// Posts a key press (down and up) to the window; alt makes it a system key, as Alt+F4.
void PostKey(HWND window, UINT virtualKey, bool alt = false);
// The title bar's close button.
void PostTitleBarClose(HWND topWindow);

// Items of a list box, a combo box, a ComboBoxEx or a list view (first column), read across processes.
std::vector<std::wstring> ItemTexts(HWND control);
// The selected item's index, -1 when none.
int SelectedItem(HWND control);
// Selects an item and sends the parent what a user's choice sends (LBN_SELCHANGE, CBN_SELCHANGE, or the
// list view's own LVN_ITEMCHANGED), synchronously as the control does: a posted notification could still be
// queued when the caller reads what the page made of it.
bool SelectItem(HWND control, int index);
// Sets the masked bits of a list view item's state (index -1: every item) with LVM_SETITEMSTATE alone, as
// another program can, without the notification a user's choice sends beyond the list's own.
bool SetListViewItemState(HWND listView, int index, UINT state, UINT mask);
// A list view item's check box.
bool ListViewChecked(HWND listView, int index);
bool SetListViewChecked(HWND listView, int index, bool checked);
// A list view item's whole row (LVIR_BOUNDS) in the list's client coordinates.
bool ListViewItemRect(HWND listView, int index, RECT* rect);

// The colour of a pixel of the window's client area, read from the screen.
COLORREF ClientPixel(HWND window, int x, int y);
// Writes the window as it shows on the screen into a PNG file under the build folder's "screenshots"
// folder; returns the file's path, empty on failure.
std::wstring WriteScreenshot(HWND window, const std::wstring& name);

}  // namespace testsupport
