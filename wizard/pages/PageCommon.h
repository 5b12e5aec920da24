// What the step pages share: placeholder replacement, the one-column lists with their row height, the
// colour messages, fonts and texts from tables, the page errors and the guard that lets a page handle one
// Next or Back at a time.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "PageProtocol.h"

class CDialogDesigner;

namespace Pages {

// Every occurrence of `from`, compared case-sensitively, replaced by `to`.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to);
// The column of a one-column list: the larger of the client width less 10 pixels and the widest text plus
// the margin.
int ListColumnWidth(int clientWidth, int widestText, int margin);

// An image list 1 pixel wide and 32 pixels (at 96 DPI) high with no image: given to a list or combo box,
// it only sets the row height.
// The page that makes it destroys it, once: the list views share their image lists (LVS_SHAREIMAGELISTS)
// and a combo box never owns one.
HIMAGELIST CreateRowImageList();
// Fills a one-column report list with the texts (item i: image 0, item data i) and sizes its column to
// the widest text plus margin. A text that cannot be measured is logged under logName and the fill goes
// on. False when the list is empty afterwards.
bool FillOneColumnList(HWND list,
                       HIMAGELIST rowImages,
                       const std::vector<std::wstring>& texts,
                       DWORD extraExStyle,
                       int margin,
                       const wchar_t* logName);
// The item data of a list-view item or of a ComboBoxEx item; false when the item cannot be read.
bool GetListItemData(HWND list, int item, LPARAM* data);
bool GetComboItemData(HWND combo, int item, LPARAM* data);

// WM_CTLCOLORDLG, WM_CTLCOLORBTN, WM_CTLCOLORSTATIC of a page: transparent text on the window colour.
INT_PTR OnCtlColor(CDialogDesigner& designer, UINT message, HDC dc);
// The page's step description, in the frame's step description line.
void SetStepDescription(HWND page, const std::wstring& text);

struct ControlText {
    int Id;
    const std::wstring* Text;
};
void SetTexts(HWND dialog, const std::vector<ControlText>& texts);
void SetFonts(HWND dialog, const std::vector<int>& ids, HFONT font);

// The page's error to the frame; show: the frame shows the code's general message.
void ReportPageError(HWND page, PageErrorCode code);
// A box the page shows itself (owner: the page), followed by the error the frame does not show again.
void ReportPageErrorWithBox(HWND page, const std::wstring& text);

// One Next or Back at a time: none while one is handled (a box or dialog of the handler runs a nested
// message loop that may deliver a second one) and none after the page posted its step message or an error.
class StepGuard {
  public:
    void Reset() { busy_ = done_ = false; }
    // True when the caller may handle Next or Back now; it then calls Leave when it is done.
    bool Enter() {
        if (busy_ || done_)
            return false;
        busy_ = true;
        return true;
    }
    void Leave() { busy_ = false; }
    // The page posted its step message or an error: it waits to be closed.
    void Finish() { done_ = true; }
    bool Finished() const { return done_; }

  private:
    bool busy_ = false;
    bool done_ = false;
};

// Back (and the finish page's Next): the page asks once for the step and does nothing more.
void PassStepOn(HWND page, StepGuard& guard, bool forward);

// WM_PAGE_BACK, WM_PAGE_CLOSE and WM_DESTROY, which every page handles alike: Back passes the step back
// while the page has its block, the frame's close destroys the page, and WM_DESTROY runs the page's own
// clean-up (forget the block, free what the opening made).
void OnBackCloseDestroy(HWND page, UINT message, bool hasBlock, StepGuard& guard, void (*destroyed)(HWND page));

}  // namespace Pages
