// The select-disc-set page: fills the set list, the drive combo box (or the read-only drive field) and the
// disc types from the disc-set model and the burning product's drive list, shows the discs still to write,
// and on Next hands the choice and one record per disc still to write to the step machine.
#include "SlctDiscSetDlg.h"

#include <vector>

#include "DialogDesigner.h"
#include "ExCmbx.h"
#include "FuncMgr.h"
#include "PageCommon.h"
#include "Screen.h"
#include "SlctDiscSetLogic.h"
#include "core/common/Log.h"
#include "core/ini/ActIni.h"
#include "core/ini/LangIni.h"
#include "core/ini/Settings.h"
#include "core/services/AutoPlayCancel.h"
#include "core/services/MessageBoxes.h"
#include "resources/resource.h"
#include "winutil/Handles.h"

namespace SlctDiscSetDlg {
namespace {

// Runs the select-disc-set page on one shared state, s. OpenPage fills the controls in a fixed
// order: sets, drives, disc types, then the disc count, as each part depends on the selections
// before it. Later notifications follow the same chain: a new set or drive rebuilds the disc types
// through SetDiscTypeCmbBox, and UpdateNeedDiscCount then shows the new count. OnNext reads the
// choice again, writes it through the pointers of the block and posts the step forward. DlgProc
// drops user messages during the opening, after the guard has finished and once the block is gone.
constexpr wchar_t kDlgProc[] = L"SlctDiscSetDlg::DlgProc";
// Posted by the page to itself when the set list lost a selection: by the time it arrives a change from one
// set to another (which deselects the old set before it selects the new one) is complete.
constexpr UINT WM_KEEP_SET_SELECTED = WM_APP + 64;

// The state of the one open page. It outlives the dialog window, so OpenPage must set it up anew
// each time and ClosePage must let go of what belongs to that opening.
struct PageState {
    // Set from the opening until WM_DESTROY; null tells DlgProc that there is no page to serve.
    // The page does not own it.
    SlctDiscSetDlgData* Block = nullptr;
    // Holds kDriveTableSize entries after the drives are asked for, but only the first DriveCount
    // are filled; loops and range checks must use DriveCount, not size().
    std::vector<OddInfo> Drives;
    DWORD DriveCount = 0;
    // Index into Drives of the drive whose disc types are shown. OnCommand compares against it to
    // tell a real change from a repeated notification.
    int LastDriveIndex = 0;
    // A list item position, -1 before a set is selected. It is the page's own record of the chosen
    // set and wins over the list's selection, which can get lost.
    int LastSetItem = -1;
    // Used by the set list and the disc type combo box together, so it has to live until the page
    // closes.
    handles::UniqueImageList RowImages;
    LangIni::SlctDiscSetData Texts;
    LangIni::OptclDiscData DiscNames;
    LangIni::DriveData DriveTexts;
    ActIni::SlctDiscSetData Settings;
    // Notifications that the opening's own filling causes are not the user's changes.
    bool Opening = false;
    // Once finished, it stops Next, Back and the user's notifications alike, until the next
    // opening resets it.
    Pages::StepGuard Guard;
};
PageState s;

HWND Item(HWND page, int id) {
    return GetDlgItem(page, id);
}

void Fail(HWND page, PageErrorCode code) {
    // Finished before the error is posted, so no further step or change is handled while the page
    // waits to be closed.
    s.Guard.Finish();
    Pages::ReportPageError(page, code);
}

void FailWithBox(HWND page, const std::wstring& text) {
    // The box runs a message loop of its own; finishing first keeps a Next, Back or list change
    // that arrives meanwhile from being handled.
    s.Guard.Finish();
    Pages::ReportPageErrorWithBox(page, text);
}

bool CanSelectDrive() {
    return s.Settings.CanSelectODD != 0;
}

// The set whose disc types and count are shown stays selected while the list holds sets: a Ctrl+click, a
// Ctrl+Space or another program can clear a single selection, and Next would then have no set.
void KeepShownSetSelected(HWND list) {
    // Covers the time before the first selection (-1) and a position the list no longer has.
    if (s.LastSetItem < 0 || s.LastSetItem >= ListView_GetItemCount(list))
        return;
    // Acts only when nothing is selected; with a selection already there, setting another could
    // leave two sets selected.
    if (ListView_GetNextItem(list, -1, LVNI_SELECTED) < 0)
        ListView_SetItemState(list, s.LastSetItem, LVIS_SELECTED, LVIS_SELECTED);
}

}  // namespace

void SetFonts(HWND page, CDialogDesigner& designer) {
    Pages::SetFonts(page,
                    {IDC_DISCSET_LABEL, IDC_DISCSET_LIST, IDC_ODD_LABEL, IDC_ODD_EDIT, IDC_ODD_COMBO,
                     IDC_DISCTYPE_LABEL, IDC_DISCTYPE_COMBO, IDC_DISCCOUNT_LABEL, IDC_DISCCOUNT},
                    designer.Font(3));
}

void SetTexts(HWND page) {
    Pages::SetStepDescription(page, s.Texts.StepDescription);
    Pages::SetTexts(page, {{IDC_DISCSET_LABEL, &s.Texts.DiscSet},
                           {IDC_ODD_LABEL, &s.Texts.ODD},
                           {IDC_DISCTYPE_LABEL, &s.Texts.DiscType},
                           {IDC_DISCCOUNT_LABEL, &s.Texts.DiscCount}});
}

// Shows the first setCount titles, so setCount must not exceed the size of titles. Each item's
// data is its set index, and the set chosen on an earlier visit is selected again by that data;
// when no item matches, the first one is taken.
bool SetDiscSetList(const std::vector<std::wstring>& titles, HWND page, DWORD setCount, int previousSetIndex) {
    HWND list = Item(page, IDC_DISCSET_LIST);
    // Keeps the selected set visible while the focus is in another control, such as a combo box.
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_SHOWSELALWAYS);
    InvalidateRect(list, nullptr, TRUE);
    const std::vector<std::wstring> shown(titles.begin(), titles.begin() + setCount);
    if (!Pages::FillOneColumnList(list, s.RowImages.Get(), shown, 0, ScaleX(20), L"SlctDiscSetDlg::SetDiscSetList")) {
        Log(L"SlctDiscSetDlg::SetDiscSetList");
        return false;
    }
    int selected = 0;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        LPARAM data = 0;
        if (Pages::GetListItemData(list, i, &data) && data == previousSetIndex) {
            selected = i;
            break;
        }
    }
    ListView_SetItemState(list, selected, LVIS_SELECTED, LVIS_SELECTED);
    return true;
}

// Used when the settings do not let the user choose a drive: the read-only field replaces the
// combo box and the first drive in the table is taken. False means there is no drive or its text
// could not be made; the caller reports the error.
bool ShowOneOddAsAvailable(HWND page) {
    ShowWindow(Item(page, IDC_ODD_COMBO), SW_HIDE);
    EnableWindow(Item(page, IDC_ODD_COMBO), FALSE);
    ShowWindow(Item(page, IDC_ODD_EDIT), SW_SHOW);
    EnableWindow(Item(page, IDC_ODD_EDIT), TRUE);
    // OnNext and SetDiscTypeCmbBox also use index 0 in this mode.
    s.LastDriveIndex = 0;
    if (s.Drives.empty() || s.DriveCount == 0) {
        Log(L"SlctDiscSetDlg::ShowOneOddAsAvailable");
        return false;
    }
    CBrnAppCnctor connector;
    if (!connector.IsValid()) {
        Log(L"SlctDiscSetDlg::ShowOneOddAsAvailable");
        return false;
    }
    std::wstring text;
    if (!ReadOnlyDriveText(s.Drives[0], s.DriveTexts, &text)) {
        Log(L"SlctDiscSetDlg::ShowOneOddAsAvailable");
        return false;
    }
    SetDlgItemTextW(page, IDC_ODD_EDIT, text.c_str());
    return true;
}

// Lists the drives with their index in s.Drives as item data, so a selection leads straight back
// to its OddInfo. The drive with the previous letter is selected, and LastDriveIndex is set to
// match, so that a later notification for the same drive changes nothing.
bool ShowOddSelection(HWND page, wchar_t previousDriveLetter, CExCmbx& driveCombo) {
    HWND combo = Item(page, IDC_ODD_COMBO);
    ShowWindow(combo, SW_SHOW);
    EnableWindow(combo, TRUE);
    ShowWindow(Item(page, IDC_ODD_EDIT), SW_HIDE);
    EnableWindow(Item(page, IDC_ODD_EDIT), FALSE);
    if (s.Drives.empty() || s.DriveCount == 0) {
        Log(L"SlctDiscSetDlg::ShowOddSelection");
        return false;
    }
    const std::wstring textTemplate = MakeDriveTemplate(s.DriveTexts.DriveNameOutputFormat);
    for (DWORD i = 0; i < s.DriveCount; ++i) {
        const wchar_t root[] = {s.Drives[i].DrvLttr, L':', L'\\', L'\0'};
        driveCombo.SetComboBox(combo, root, ComboDriveTypeText(s.Drives[i], s.DriveTexts), textTemplate,
                               static_cast<int>(i));
    }
    const DWORD selected = FindDriveByLetter(s.Drives.data(), s.DriveCount, previousDriveLetter);
    driveCombo.SelectByItemData(combo, static_cast<int>(selected));
    s.LastDriveIndex = static_cast<int>(selected);
    return true;
}

// Rebuilds the disc types for a set and the current drive, and selects the first. Drive combo and
// s.Drives must be filled before. On false the caller reports the error; if the types themselves
// could not be determined, the combo box has already been emptied.
bool SetDiscTypeCmbBox(HWND page,
                       const TamselSet::CMgr& manager,
                       int setItem,
                       CExCmbx& driveCombo,
                       bool canSelectDrive) {
    const int driveIndex = canSelectDrive ? driveCombo.GetSelectedItemData(Item(page, IDC_ODD_COMBO)) : 0;
    // Catches a missing selection (negative) as well as an index past the filled entries: with two
    // drives only 0 and 1 pass.
    if (driveIndex < 0 || driveIndex > static_cast<int>(s.DriveCount) - 1) {
        Log(L"SlctDiscSetDlg::SetDiscTypeCmbBox", LogHexHex(s.DriveCount, static_cast<DWORD>(driveIndex)));
        return false;
    }
    HWND combo = Item(page, IDC_DISCTYPE_COMBO);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(combo, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(s.RowImages.Get()));
    std::vector<int> discTypes;
    if (!GetOfferedDiscTypes(manager, setItem, s.Drives[driveIndex], g_ActOptclDiscData.BD4_Available, &discTypes))
        return false;
    for (int discType : discTypes) {
        const std::wstring name = DiscTypeName(s.DiscNames, discType);
        COMBOBOXEXITEMW item = {};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        // Position -1 appends, so the items keep the order of discTypes.
        item.iItem = -1;
        item.pszText = const_cast<wchar_t*>(name.c_str());
        item.lParam = discType;
        SendMessageW(combo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the caller has to call UpdateNeedDiscCount itself.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return true;
}

// Shows how many discs are still to write for the selected type and the set in LastSetItem. Unlike
// SetDiscTypeCmbBox it reports its own errors, so callers may ignore the result and must not
// report a second time.
bool UpdateNeedDiscCount(HWND page, const TamselSet::CMgr& manager) {
    HWND combo = Item(page, IDC_DISCTYPE_COMBO);
    const int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    LPARAM discType = -1;
    if (!Pages::GetComboItemData(combo, selected, &discType)) {
        Log(L"SlctDiscSetDlg::UpdateNeedDiscCount",
            LogHexHex(static_cast<DWORD>(selected), static_cast<DWORD>(discType)));
        Fail(page, PageError_Unknown);
        return false;
    }
    DWORD total = 0;
    // The list position serves as set index here. The two agree because the list is filled in set
    // order, item i with data i.
    if (!GetTotalDiscCount(static_cast<int>(discType), s.LastSetItem, manager, &total)) {
        Log(L"SlctDiscSetDlg::UpdateNeedDiscCount",
            LogHexHex(static_cast<DWORD>(s.LastSetItem), static_cast<DWORD>(discType)));
        Fail(page, PageError_Unknown);
        return false;
    }
    SetDlgItemTextW(page, IDC_DISCCOUNT, std::to_wstring(total).c_str());
    return true;
}

// Gives the index of the set the page shows, and puts its selection back if it was lost. False for
// an empty list, for a set that is not in the list or for item data that cannot be read.
bool GetSelectedDiscSetIndex(HWND page, int* setIndex) {
    HWND list = Item(page, IDC_DISCSET_LIST);
    const int count = ListView_GetItemCount(list);
    if (count <= 0) {
        Log(L"SlctDiscSetDlg::GetSelectedDiscSetIndex");
        return false;
    }
    // The set whose disc types and count the page shows, which is kept selected; the focus can lie on
    // another item.
    if (s.LastSetItem < 0 || s.LastSetItem >= count)
        return false;
    KeepShownSetSelected(list);
    LPARAM data = 0;
    if (!Pages::GetListItemData(list, s.LastSetItem, &data))
        return false;
    *setIndex = static_cast<int>(data);
    return true;
}

namespace {

// The opening, in its fixed order; it stops at the first error it reports.
void OpenPage(HWND page, SlctDiscSetDlgData* block, CDialogDesigner& designer, CExCmbx& driveCombo) {
    s.Block = block;
    // The guard was left finished by the step or error that ended the previous visit.
    s.Guard.Reset();
    // Paired with the Unregister in ClosePage, which runs on the same thread.
    g_AutoPlayCancel.Register(GetCurrentThreadId());
    TamselSet::CMgr& manager = *block->Manager;
    manager.CheckFlagFiles();

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    ListView_DeleteAllItems(Item(page, IDC_DISCSET_LIST));
    SendDlgItemMessageW(page, IDC_ODD_COMBO, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageW(page, IDC_DISCTYPE_COMBO, CB_RESETCONTENT, 0, 0);
    s.RowImages.Reset(Pages::CreateRowImageList());

    s.Texts = LangIni::CIniMgr::GetSlctDiscSetData(block->LangIniPath);
    s.DiscNames = LangIni::CIniMgr::GetOptclDiscData(block->LangIniPath);
    s.DriveTexts = LangIni::CIniMgr::GetDriveData(block->LangIniPath);
    s.Settings = ActIni::CIniMgr::GetSlctDiscSetData(block->ActIniPath);
    SetFonts(page, designer);
    SetTexts(page);

    // Having no sets is an expected case with its own text in a box, unlike the failures below,
    // which send an error code for the frame to show.
    if (manager.SetCount() == 0) {
        FailWithBox(page, s.Texts.Msg_NoDiscSetData);
        return;
    }
    std::vector<std::wstring> titles(kMaxDiscSets);
    if (!manager.GetInfoData(kMaxDiscSets, titles.data())) {
        Log(kDlgProc);
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    if (!SetDiscSetList(titles, page, manager.SetCount(), *block->SetIndex)) {
        Log(kDlgProc);
        Fail(page, PageError_Unknown);
        return;
    }
    // Notifications are ignored during the opening, so the selection made by SetDiscSetList has to
    // be recorded here.
    s.LastSetItem = ListView_GetNextItem(Item(page, IDC_DISCSET_LIST), -1, LVNI_SELECTED);

    {
        CBrnAppCnctor connector;
        if (!connector.IsValid()) {
            Log(kDlgProc);
            Fail(page, PageError_BurnAppNotInstalled);
            return;
        }
        s.Drives.assign(kDriveTableSize, OddInfo());
        // Passed in as the room in the table and read back as the number of drives found.
        s.DriveCount = kDriveTableSize;
        if (!connector.GetOddsInfo(s.Drives.data(), &s.DriveCount)) {
            // Back to zero, since the count still may hold the table size although no drive is
            // known.
            s.DriveCount = 0;
            Log(kDlgProc);
            Fail(page, PageError_GettingDriveInfoFailed);
            return;
        }
    }
    if (s.DriveCount == 0) {
        FailWithBox(page, s.Texts.Msg_NoUsableODD);
        return;
    }
    // Must come before the disc types, which depend on the drive selected here.
    const bool shown =
        CanSelectDrive() ? ShowOddSelection(page, *block->DriveLetter, driveCombo) : ShowOneOddAsAvailable(page);
    if (!shown) {
        Log(kDlgProc);
        Fail(page, PageError_Unknown);
        return;
    }

    if (!SetDiscTypeCmbBox(page, manager, s.LastSetItem, driveCombo, CanSelectDrive())) {
        Log(kDlgProc, LogHex(static_cast<DWORD>(s.LastSetItem)));
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    // -1 means that no type was chosen before. A type that the current set and drive no longer
    // offer is not found, and the first item stays selected.
    if (*block->DiscType != -1) {
        HWND combo = Item(page, IDC_DISCTYPE_COMBO);
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            LPARAM data = 0;
            if (!Pages::GetComboItemData(combo, i, &data)) {
                Log(kDlgProc);
                Fail(page, PageError_Unknown);
                return;
            }
            if (data == *block->DiscType) {
                SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                break;
            }
        }
    }
    UpdateNeedDiscCount(page, manager);
}

// The user chose another set: its disc types and count.
void OnSetChosen(HWND page, int item, CExCmbx& driveCombo) {
    // Recorded first, because UpdateNeedDiscCount reads the set from here and because further
    // notifications for the same item must compare as equal.
    s.LastSetItem = item;
    if (!SetDiscTypeCmbBox(page, *s.Block->Manager, item, driveCombo, CanSelectDrive())) {
        Log(kDlgProc, LogHex(static_cast<DWORD>(item)));
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    UpdateNeedDiscCount(page, *s.Block->Manager);
}

void OnSetListNotify(HWND page, const NMHDR* header, CExCmbx& driveCombo) {
    HWND list = header->hwndFrom;
    switch (header->code) {
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
        case NM_RDBLCLK: {
            // A click on a set can bring both a click notification and LVN_ITEMCHANGED. The first
            // one handled updates LastSetItem and the other finds no difference, so the disc types
            // are rebuilt once.
            const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
            if (selected < 0) {
                // A click beside the items clears the selection; the set stays chosen.
                KeepShownSetSelected(list);
                return;
            }
            if (selected != s.LastSetItem)
                OnSetChosen(page, selected, driveCombo);
            return;
        }
        case LVN_ITEMCHANGED: {
            // The arrow keys choose a set without a click; the disc types and count must follow.
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            // Only the step from unselected to selected counts; changes of focus or text pass
            // through here as well.
            const bool nowSelected = (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                                     !(change->uOldState & LVIS_SELECTED);
            if (nowSelected && change->iItem != s.LastSetItem)
                OnSetChosen(page, change->iItem, driveCombo);
            // Selecting here would leave two sets selected when the list is on its way to another one.
            const bool nowDeselected = (change->uChanged & LVIF_STATE) && !(change->uNewState & LVIS_SELECTED) &&
                                       ((change->uOldState & LVIS_SELECTED) || change->iItem < 0);
            // Posted rather than done at once: moving from set 0 to set 1 deselects 0 first, and
            // when the message arrives 1 is selected, so nothing is changed.
            if (nowDeselected)
                PostMessageW(page, WM_KEEP_SET_SELECTED, 0, 0);
            return;
        }
        default:
            return;
    }
}

void OnCommand(HWND page, int id, int code, CExCmbx& driveCombo) {
    if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE)
        return;
    if (id == IDC_ODD_COMBO) {
        const int driveIndex = driveCombo.GetSelectedItemData(Item(page, IDC_ODD_COMBO));
        // Rebuilding for the same drive would throw away the user's disc type and select the first
        // one again.
        if (driveIndex == s.LastDriveIndex)
            return;
        s.LastDriveIndex = driveIndex;
        if (!SetDiscTypeCmbBox(page, *s.Block->Manager, s.LastSetItem, driveCombo, CanSelectDrive())) {
            Log(kDlgProc);
            Fail(page, PageError_GettingDiscSetInfoFailed);
            return;
        }
        UpdateNeedDiscCount(page, *s.Block->Manager);
    } else if (id == IDC_DISCTYPE_COMBO) {
        UpdateNeedDiscCount(page, *s.Block->Manager);
    }
}

// Next: writes the choice and the discs still to write, then asks for the next step.
void OnNext(HWND page, CExCmbx& driveCombo) {
    // The results are reset first, so a Next that stops half-way leaves no disc records from an
    // earlier visit. Discs is filled only as the last act before the step forward; the other
    // values may already be set when it stops.
    SlctDiscSetDlgData& block = *s.Block;
    *block.SetIndex = 0;
    *block.DriveLetter = 0;
    *block.DiscType = -1;
    *block.DiscCount = 0;
    block.Discs->clear();

    int setIndex = 0;
    if (!GetSelectedDiscSetIndex(page, &setIndex)) {
        Log(kDlgProc);
        Fail(page, PageError_Unknown);
        return;
    }
    *block.SetIndex = setIndex;
    std::vector<std::wstring> titles(kMaxDiscSets);
    // The index is checked against the current number of sets before it is used on titles.
    if (!block.Manager->GetInfoData(kMaxDiscSets, titles.data()) || setIndex < 0 ||
        static_cast<DWORD>(setIndex) >= block.Manager->SetCount()) {
        Log(kDlgProc);
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    *block.SetName = titles[setIndex];

    const int driveIndex = CanSelectDrive() ? driveCombo.GetSelectedItemData(Item(page, IDC_ODD_COMBO)) : 0;
    // Only logged: the guard is not finished, so the page stays open and the user can choose a
    // drive and press Next again.
    if (driveIndex < 0 || driveIndex >= static_cast<int>(s.DriveCount)) {
        Log(kDlgProc);
        return;
    }
    *block.DriveLetter = s.Drives[driveIndex].DrvLttr;

    HWND typeCombo = Item(page, IDC_DISCTYPE_COMBO);
    const int typeItem = static_cast<int>(SendMessageW(typeCombo, CB_GETCURSEL, 0, 0));
    // As with the drive, a missing selection keeps the page open.
    if (typeItem < 0) {
        Log(kDlgProc);
        return;
    }
    LPARAM discType = -1;
    if (!Pages::GetComboItemData(typeCombo, typeItem, &discType)) {
        Log(kDlgProc);
        Fail(page, PageError_Unknown);
        return;
    }
    *block.DiscType = static_cast<int>(discType);

    DWORD taskCount = 0;
    if (!block.Manager->GetTaskCountInInfo(static_cast<DWORD>(setIndex), *block.DiscType, &taskCount)) {
        Log(kDlgProc, LogHex(static_cast<DWORD>(setIndex)));
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    std::vector<TamselSet::TaskData> tasks(kMaxTasks);
    if (!block.Manager->GetTaskData(tasks.data(), kMaxTasks, *block.DiscType, static_cast<DWORD>(setIndex))) {
        Log(kDlgProc);
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    DWORD total = 0;
    if (!GetTotalDiscCount(*block.DiscType, setIndex, *block.Manager, &total)) {
        Log(kDlgProc, LogHexHex(static_cast<DWORD>(setIndex), static_cast<DWORD>(*block.DiscType)));
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    *block.DiscCount = total;
    // Nothing is left to write for this choice. The page stays usable after the box, so the user
    // can pick another set or disc type.
    if (total == 0) {
        ShowAppMessageBox(page, s.Texts.Msg_AlreadyWritten, MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::vector<DiscData> discs = BuildDiscData(tasks.data(), taskCount);
    // The count shown and the records made come from the same flags; a difference means the model is broken.
    if (discs.size() != total) {
        Log(kDlgProc, LogHexHex(total, static_cast<DWORD>(discs.size())));
        *block.DiscCount = 0;
        Fail(page, PageError_GettingDiscSetInfoFailed);
        return;
    }
    *block.Discs = std::move(discs);
    // Finished before the message is posted; DlgProc then calls Leave, which clears only the busy
    // flag, so the step cannot be asked for twice.
    s.Guard.Finish();
    PostStepForward(page);
}

void ClosePage(HWND) {
    // Cleared first, so that messages still arriving while the window goes down find no block and
    // are dropped.
    s.Block = nullptr;
    s.Drives.clear();
    s.DriveCount = 0;
    s.RowImages.Reset();
    g_AutoPlayCancel.Unregister(GetCurrentThreadId());
}

}  // namespace

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    static CDialogDesigner designer;
    static CExCmbx driveCombo;
    switch (message) {
        case WM_INITDIALOG:
            // Filling the list and the combo boxes sends notifications at once, inside OpenPage;
            // this flag makes the cases below ignore them.
            s.Opening = true;
            OpenPage(page, reinterpret_cast<SlctDiscSetDlgData*>(lParam), designer, driveCombo);
            s.Opening = false;
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (s.Block && !s.Opening && !s.Guard.Finished() && header->idFrom == IDC_DISCSET_LIST)
                OnSetListNotify(page, header, driveCombo);
            return FALSE;
        }
        case WM_KEEP_SET_SELECTED:
            if (s.Block && !s.Opening && !s.Guard.Finished())
                KeepShownSetSelected(Item(page, IDC_DISCSET_LIST));
            return TRUE;
        case WM_COMMAND:
            if (s.Block && !s.Opening && !s.Guard.Finished())
                OnCommand(page, LOWORD(wParam), HIWORD(wParam), driveCombo);
            return TRUE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
            // For the colour messages a dialog procedure returns the brush itself, not TRUE.
            return Pages::OnCtlColor(designer, message, reinterpret_cast<HDC>(wParam));
        case WM_PAGE_NEXT:
            // OnNext may show a box whose message loop delivers another Next; Enter refuses it
            // while the first one is running.
            if (s.Block && s.Guard.Enter()) {
                OnNext(page, driveCombo);
                s.Guard.Leave();
            }
            return TRUE;
        case WM_PAGE_BACK:
        case WM_PAGE_CLOSE:
        case WM_DESTROY:
            // Back uses the same guard as Next, so it is refused while OnNext still has a box
            // open.
            Pages::OnBackCloseDestroy(page, message, s.Block != nullptr, s.Guard, ClosePage);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace SlctDiscSetDlg
