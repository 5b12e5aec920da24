// One page as the step machine would host it: a visible stand-in frame with the step description line and
// the step's buttons, the page created from its template with its block, and a
// record of every page message the page posts to the frame.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace pagetest {

struct Posted {
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
};

class PageHost {
  public:
    PageHost() = default;
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    // Creates the frame with the buttons (frame control ids) and the page (template id, procedure, block);
    // false when either cannot be made. The buttons post WM_PAGE_NEXT or WM_PAGE_BACK to the page.
    bool Open(WORD templateId, DLGPROC proc, void* block, const std::vector<int>& buttons = {1002, 1003});
    // Runs the message loop for a while, so posted and queued messages reach the windows.
    void Pump(DWORD milliseconds = 100);
    // Sends WM_PAGE_CLOSE, as the step machine does, and destroys the frame.
    void Close();
    // The page messages posted to the frame so far, taken out of the record.
    std::vector<Posted> Take();

    HWND Frame() const { return frame_; }
    HWND Page() const { return page_; }
    HWND Control(int id) const { return GetDlgItem(page_, id); }
    std::wstring Text(int id) const;
    std::wstring FrameText(int id) const;

  private:
    HWND frame_ = nullptr;
    HWND page_ = nullptr;
};

// A report of a list view's items in order: text, ticked (when it has check boxes), selected, focused.
struct ListRow {
    std::wstring Text;
    bool Ticked;
    bool Selected;
    bool Focused;
    LPARAM Data;
};
std::vector<ListRow> ListRows(HWND list);
// A ComboBoxEx's items: text and item data; and the selected index.
struct ComboRow {
    std::wstring Text;
    LPARAM Data;
    int Image;
};
std::vector<ComboRow> ComboRows(HWND combo);
// Selects an item of a ComboBoxEx and tells its parent, as a user's choice does.
void ChooseComboItem(HWND combo, int index);
// A key press (down and up) through the system's input, to the window with the focus.
void PressKey(WORD key);
// A left click at a point of a window's client area, through the system's input like a user's.
void ClickAt(HWND window, POINT client, bool right = false);

}  // namespace pagetest
