// Helpers the step pages share.
#include "PageCommon.h"

#include "DialogDesigner.h"
#include "FuncMgr.h"
#include "Screen.h"
#include "core/common/Log.h"
#include "core/services/MessageBoxes.h"
#include "resources/resource.h"

namespace Pages {

// Gives the step pages shared ways to fill and read their lists, colour and label their controls,
// and send steps and errors to the frame. FillOneColumnList numbers its items so that
// GetListItemData can later give back the index of a text. Step messages and closing go through
// PassStepOn and OnBackCloseDestroy, which rely on the page's StepGuard; no state is held here, so
// each page passes its own.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // An empty search text would be found at every start without moving it on, and the loop would
    // not end.
    if (from.empty())
        return text;
    std::wstring result;
    size_t start = 0;
    // The search goes on behind the match in the source text, so a replacement that itself
    // contains the searched text is not replaced again.
    for (size_t at; (at = text.find(from, start)) != std::wstring::npos; start = at + from.size())
        result.append(text, start, at - start).append(to);
    result.append(text, start, std::wstring::npos);
    return result;
}

int ListColumnWidth(int clientWidth, int widestText, int margin) {
    const int fitted = widestText + margin;
    // With a client width of 300 and a margin of 20, a widest text of 200 gives 290, and one of
    // 400 gives 420, which makes the list scroll sideways.
    return clientWidth - 10 > fitted ? clientWidth - 10 : fitted;
}

HIMAGELIST CreateRowImageList() {
    return ImageList_Create(1, ScaleY(32), ILC_COLOR, 1, 0);
}

namespace {

// The width of a text in the list's font (the system font when it has none); false with the system error.
bool MeasureText(HWND list, const std::wstring& text, int* width, DWORD* error) {
    HDC dc = GetDC(list);
    if (!dc) {
        *error = GetLastError();
        return false;
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    // A DC from GetDC does not carry the control's font, so without this the width would be that
    // of another font.
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE size = {};
    const bool measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) != FALSE;
    *error = measured ? ERROR_SUCCESS : GetLastError();
    // The old font goes back only after the error was read, since these calls may change the last
    // error.
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    *width = size.cx;
    return measured;
}

}  // namespace

bool FillOneColumnList(HWND list,
                       HIMAGELIST rowImages,
                       const std::vector<std::wstring>& texts,
                       DWORD extraExStyle,
                       int margin,
                       const wchar_t* logName) {
    // The same bits serve as mask and value, so styles set earlier stay.
    ListView_SetExtendedListViewStyleEx(list, extraExStyle | LVS_EX_FULLROWSELECT, extraExStyle | LVS_EX_FULLROWSELECT);
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = 100;
    column.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    ListView_SetImageList(list, rowImages, LVSIL_SMALL);

    int widest = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(texts[i].c_str());
        item.iImage = 0;
        // The item data is the index in texts; callers read it back to find their record.
        item.lParam = static_cast<LPARAM>(i);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        int width = 0;
        DWORD error = ERROR_SUCCESS;
        if (!MeasureText(list, texts[i], &width, &error))
            Log(logName, LogHexPath(error, texts[i]));
        else if (width > widest)
            widest = width;
    }
    RECT client = {};
    GetClientRect(list, &client);
    ListView_SetColumnWidth(list, 0, ListColumnWidth(client.right - client.left, widest, margin));
    // Single insertions are not checked; only a list left wholly empty counts as a failure.
    return ListView_GetItemCount(list) > 0;
}

bool GetListItemData(HWND list, int item, LPARAM* data) {
    LVITEMW lvItem = {};
    lvItem.mask = LVIF_PARAM;
    lvItem.iItem = item;
    if (!SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvItem)))
        return false;
    *data = lvItem.lParam;
    return true;
}

bool GetComboItemData(HWND combo, int item, LPARAM* data) {
    COMBOBOXEXITEMW cbItem = {};
    cbItem.mask = CBEIF_LPARAM;
    cbItem.iItem = item;
    // A ComboBoxEx takes item -1 as its edit field, so a missing selection is refused before the
    // message is sent.
    if (item < 0 || !SendMessageW(combo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&cbItem)))
        return false;
    *data = cbItem.lParam;
    return true;
}

INT_PTR OnCtlColor(CDialogDesigner& designer, UINT message, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    if (message == WM_CTLCOLORSTATIC)
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<INT_PTR>(designer.GetBkBrush());
}

void SetStepDescription(HWND page, const std::wstring& text) {
    SetDlgItemTextW(GetParent(page), IDC_STEP_DESCRIPTION, text.c_str());
}

void SetTexts(HWND dialog, const std::vector<ControlText>& texts) {
    for (const ControlText& t : texts)
        SetDlgItemTextW(dialog, t.Id, t.Text->c_str());
}

void SetFonts(HWND dialog, const std::vector<int>& ids, HFONT font) {
    for (int id : ids)
        SetControlFont(dialog, id, font);
}

void ReportPageError(HWND page, PageErrorCode code) {
    PostPageError(GetParent(page), code, true);
}

void ReportPageErrorWithBox(HWND page, const std::wstring& text) {
    // The box returns only when the user closes it, so the frame hears of the error afterwards.
    ShowAppMessageBox(page, text, MB_OK | MB_ICONERROR);
    PostPageError(GetParent(page), PageError_AlreadyReported, false);
}

void PassStepOn(HWND page, StepGuard& guard, bool forward) {
    if (!guard.Enter())
        return;
    // Marked as finished before posting; the Leave below clears only the busy flag, so a second
    // Back or Next is still refused.
    guard.Finish();
    if (forward)
        PostStepForward(page);
    else
        PostStepBackward(page);
    guard.Leave();
}

void OnBackCloseDestroy(HWND page, UINT message, bool hasBlock, StepGuard& guard, void (*destroyed)(HWND page)) {
    switch (message) {
        case WM_PAGE_BACK:
            if (hasBlock)
                PassStepOn(page, guard, false);
            return;
        case WM_PAGE_CLOSE:
            // DestroyWindow sends WM_DESTROY before it returns, so the clean-up below runs inside
            // this call.
            DestroyWindow(page);
            return;
        case WM_DESTROY:
            destroyed(page);
            return;
        default:
            return;
    }
}

}  // namespace Pages
