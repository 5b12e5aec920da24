// The check-discs page: one ticked item per disc still to write; Next is enabled exactly while a disc is
// ticked; on Next the ticked discs are handed on in list order, after the backup product's attention
// dialog about formatting discs.
#include "ChkDiscDlg.h"

#include <vector>

#include "ChkDiscLogic.h"
#include "DialogDesigner.h"
#include "FuncMgr.h"
#include "PageCommon.h"
#include "Screen.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/ini/LangIni.h"
#include "core/services/AutoPlayCancel.h"
#include "core/services/FileLocation.h"
#include "core/services/Utilities.h"
#include "resources/resource.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace ChkDiscDlg {
namespace {

// Runs the page from WM_INITDIALOG to its closing, keeping everything between messages in the
// single state s. Opening stores the caller's block, loads texts and images and fills the list;
// each tick then raises list notifications that lead to RecountTicks, which sets the Next button.
// WM_PAGE_NEXT collects the items into the ticked-index array, writes it through the block's
// pointers, shows the attention dialog and only then posts the step forward. List messages are
// acted on only while s.Block is set and the guard is not finished, so both must be ready before
// the list is filled.
constexpr wchar_t kDlgProc[] = L"ChkDiscDlg::DlgProc";
constexpr wchar_t kShowAttntn[] = L"ChkDiscDlg::ShowAttntnToFormatDisc";
constexpr wchar_t kLibraryName[] = L"KVQCmnDlg.dll";
// Posted to the page itself: count the ticks once the list view has finished handling a click.
constexpr UINT WM_RECOUNT_TICKS = WM_APP + 20;

using ShowAttentionFunc = int(WINAPI*)(HWND owner);

// There is one instance for the whole process, so only one check page can be open at a time. Block
// belongs to the caller and is null whenever the page is not open.
struct PageState {
    ChkDiscDlgData* Block = nullptr;
    handles::UniqueImageList RowImages;
    LangIni::ChkDiscData Texts;
    Pages::StepGuard Guard;
};
PageState s;

HWND DiscList(HWND page) {
    return GetDlgItem(page, IDC_DISC_LIST);
}

// The label above the list has no id of its own (-1).
HWND ListLabel(HWND page) {
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // An id of -1 can be read back as 0xFFFF or as a full-width -1; the low word is 0xFFFF in
        // both cases. The first such child wins, so no other control without an id may come before
        // the label.
        if (LOWORD(GetWindowLongPtrW(child, GWLP_ID)) == 0xFFFF)
            return child;
    }
    return nullptr;
}

// The guard is finished before the error is reported, so list notifications and posted recounts
// that arrive from then on are dropped by DlgProc.
void Fail(HWND page, PageErrorCode code) {
    s.Guard.Finish();
    Pages::ReportPageError(page, code);
}

bool IsTicked(HWND list, int item) {
    // The macro gives the state image index minus one: image 2 (ticked) becomes 1, image 1
    // (unticked) becomes 0.
    return ListView_GetCheckState(list, item) != 0;
}

// The number of ticked items; false when the list cannot report its item count.
bool CountTicked(HWND list, DWORD* ticked) {
    const int count = ListView_GetItemCount(list);
    if (count < 0)
        return false;
    *ticked = 0;
    for (int i = 0; i < count; ++i) {
        if (IsTicked(list, i))
            ++*ticked;
    }
    return true;
}

void EnableNext(HWND page, DWORD ticked) {
    // The Next button is a child of the page's parent window, not of the page.
    EnableWindow(GetDlgItem(GetParent(page), IDC_NEXT), ticked > 0 ? TRUE : FALSE);
}

void RecountTicks(HWND page) {
    DWORD ticked = 0;
    if (!CountTicked(DiscList(page), &ticked)) {
        Log(kDlgProc);
        Fail(page, PageError_Unknown);
        return;
    }
    EnableNext(page, ticked);
}

}  // namespace

void SetFonts(HWND page, CDialogDesigner& designer) {
    SetControlFont(page, IDC_DISC_LIST, designer.Font(3));
    if (HWND label = ListLabel(page))
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(designer.Font(3)), TRUE);
    SetControlFont(page, IDC_ATTENTION, designer.Font3Bold());
}

void SetTexts(HWND page) {
    Pages::SetStepDescription(page, s.Texts.StepDescription);
    if (HWND label = ListLabel(page))
        SetWindowTextW(label, s.Texts.DiscList.c_str());
    SetDlgItemTextW(page, IDC_ATTENTION, s.Texts.StepAttention.c_str());
}

void SetDiscList(const DiscData* discs, HWND page, DWORD discCount) {
    HWND list = DiscList(page);
    std::vector<std::wstring> names;
    // A null disc array gives an empty list whatever discCount says.
    for (DWORD i = 0; discs && i < discCount; ++i)
        names.push_back(discs[i].Name);
    Pages::FillOneColumnList(list, s.RowImages.Get(), names, LVS_EX_CHECKBOXES, ScaleX(20) + ScaleX(25),
                             L"ChkDiscDlg::SetDiscList");
    // Each tick set here sends LVN_ITEMCHANGED to the page, and the recount that follows enables
    // Next; nothing in this function touches the button itself.
    for (DWORD i = 0; i < names.size(); ++i)
        ListView_SetCheckState(list, i, TRUE);
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A library found nowhere counts as "go on", since there is then no dialog to show. Once a library
// file has been found, failing to load it, a missing export or any answer other than 1 gives
// false, which OnNext turns into a page error.
bool ShowAttntnToFormatDisc(HWND page) {
    std::wstring path;
    std::wstring programFolder;
    if (Orvelle::Vessa::Common::GetModuleFolderPath(nullptr, &programFolder) == 0)
        path = winutil::PathInFolder(programFolder, kLibraryName);
    // The program's own folder is tried first; the backup product's install folder, under Common,
    // is asked for only when the file is not there.
    if (path.empty() || !winutil::FileExists(path)) {
        std::wstring installFolder;
        if (!GetBkupAppInstFolderPath(&installFolder)) {
            Log(kShowAttntn);
            return true;
        }
        path = TrimBackslashes(installFolder) + L"\\Common\\" + kLibraryName;
        if (!winutil::FileExists(path)) {
            Log(kShowAttntn, path);
            return true;
        }
    }
    // The handle owner keeps the library loaded until this function returns, so the code behind
    // show stays mapped for the whole call.
    handles::UniqueModule library(winutil::LoadLibraryOwnFolderFirst(path));
    if (!library) {
        Log(kShowAttntn, LogHexPath(GetLastError(), path));
        return false;
    }
    const auto show =
        reinterpret_cast<ShowAttentionFunc>(GetProcAddress(library.Get(), "ShowAttentionToDiscFormatDlg"));
    if (!show) {
        Log(kShowAttntn, LogHex(GetLastError()));
        return false;
    }
    if (show(page) != 1) {
        Log(kShowAttntn);
        return false;
    }
    return true;
}

namespace {

// The order matters: the block must be set before SetDiscList, whose ticks come back as
// notifications that DlgProc ignores without it, and the texts and row images must exist before
// the calls that use them.
void OpenPage(HWND page, ChkDiscDlgData* block, CDialogDesigner& designer) {
    s.Block = block;
    s.Guard.Reset();
    g_AutoPlayCancel.Register(GetCurrentThreadId());
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    s.RowImages.Reset(Pages::CreateRowImageList());
    s.Texts = LangIni::CIniMgr::GetChkDiscData(block->LangIniPath);
    SetFonts(page, designer);
    SetTexts(page);
    SetDiscList(block->Discs, page, block->DiscCount);
}

// Lets a click anywhere on an item change its tick, not just one on the box. A click on the box is
// toggled by the list view, a click elsewhere on the item by this method; doing both for one click
// would cancel out.
void OnListNotify(HWND page, const NMHDR* header) {
    HWND list = header->hwndFrom;
    switch (header->code) {
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
        case NM_RDBLCLK: {
            LVHITTESTINFO hit = {};
            GetCursorPos(&hit.pt);
            // The hit test works in the list's client coordinates, while GetCursorPos gives screen
            // coordinates.
            ScreenToClient(list, &hit.pt);
            const int item = ListView_HitTest(list, &hit);
            if (item < 0)
                return;
            if (hit.flags & LVHT_ONITEMSTATEICON) {
                // The list view toggles the box itself; the clicked disc becomes the one selected.
                const int count = ListView_GetItemCount(list);
                for (int i = 0; i < count; ++i) {
                    if (ListView_GetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED) != 0) {
                        ListView_SetItemState(list, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
                        break;
                    }
                }
                ListView_SetItemState(list, item, LVIS_SELECTED, LVIS_SELECTED);
            } else {
                ListView_SetCheckState(list, item, IsTicked(list, item) ? FALSE : TRUE);
            }
            // Counted once the list view has toggled the box, whether it does so before or after telling us.
            PostMessageW(page, WM_RECOUNT_TICKS, 0, 0);
            return;
        }
        case LVN_ITEMCHANGED: {
            // Ticks made with the space bar come only this way.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            // Reacts only when the check image differs. Unticked 0x1000 to ticked 0x2000 gives
            // 0x3000 under the mask, while a mere change of selection gives 0 and needs no
            // recount.
            if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK))
                RecountTicks(page);
            return;
        }
        default:
            return;
    }
}

// The results go straight into the caller's variables, before the attention dialog is shown, so
// they are already filled in when that dialog leads to a failure.
void OnNext(HWND page) {
    ChkDiscDlgData& block = *s.Block;
    *block.CheckedCount = 0;
    HWND list = DiscList(page);
    std::vector<ListItem> items;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        LPARAM data = 0;
        // An item whose data cannot be read is left out, as its disc index would be unknown.
        if (!Pages::GetListItemData(list, i, &data))
            continue;
        items.push_back({IsTicked(list, i), static_cast<DWORD>(data)});
    }
    DWORD ticked = 0;
    *block.CheckedIndexes = MakeTickedIndexes(items, block.DiscCount, &ticked);
    *block.CheckedCount = ticked;
    // With nothing ticked the page just stays open; the guard is not finished, so the user can
    // tick a disc and press Next again.
    if (ticked == 0) {
        Log(kDlgProc);
        return;
    }
    if (!ShowAttntnToFormatDisc(page)) {
        Log(kDlgProc);
        Fail(page, PageError_Unknown);
        return;
    }
    s.Guard.Finish();
    PostStepForward(page);
}

// Undoes OpenPage. With Block null, later list messages are ignored, and OnBackCloseDestroy is
// told that the page is no longer open, as when WM_DESTROY follows a close.
void ClosePage(HWND page) {
    s.Block = nullptr;
    s.RowImages.Reset();
    // The check boxes' images, which the list made itself, are left to the page as well by a list that
    // shares its image lists.
    ImageList_Destroy(ListView_SetImageList(DiscList(page), nullptr, LVSIL_STATE));
    // Dialog messages run on the thread that created the window, so this is the same thread id
    // that OpenPage registered.
    g_AutoPlayCancel.Unregister(GetCurrentThreadId());
}

}  // namespace

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Being static, the designer outlives each opening of the page, and with it the fonts handed
    // to the controls.
    static CDialogDesigner designer;
    switch (message) {
        case WM_INITDIALOG:
            OpenPage(page, reinterpret_cast<ChkDiscDlgData*>(lParam), designer);
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // The list can send notifications before WM_INITDIALOG has set the block and after the
            // page is closed; OnListNotify must not run then.
            if (s.Block && !s.Guard.Finished() && header->idFrom == IDC_DISC_LIST)
                OnListNotify(page, header);
            return FALSE;
        }
        case WM_RECOUNT_TICKS:
            if (s.Block && !s.Guard.Finished())
                RecountTicks(page);
            return TRUE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            return Pages::OnCtlColor(designer, message, reinterpret_cast<HDC>(wParam));
        case WM_PAGE_NEXT:
            if (!s.Block) {
                Log(kDlgProc);
                Fail(page, PageError_Unknown);
            } else if (s.Guard.Enter()) {
                OnNext(page);
                s.Guard.Leave();
            }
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

}  // namespace ChkDiscDlg
