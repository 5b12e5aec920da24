// The drive combo box: icons by drive kind and by what the burning product says a drive writes, labels
// from the volume or share name, item texts from a template.
#include "ExCmbx.h"

#include <cstdarg>
#include <vector>

#include "Screen.h"
#include "core/common/Log.h"

namespace {

// Adds drives to a ComboBoxEx and finds them again by their item data. SetComboBox does the main
// work: it builds a fresh image list, picks the icon from the drive kind and the connector's
// writer table, settles the label, and formats the text from the escaped template. What cannot be
// read is replaced by something plainer, so the item is inserted all the same. The choices that
// need no window are free functions in ExCmbx, and the system's answers come through IDriveInfo.
// The object owns the image list the control displays, so it must live as long as the control uses
// it.
constexpr wchar_t kSetComboBox[] = L"CExCmbx::SetComboBox";
constexpr DWORD kLabelChars = 260;
constexpr DWORD kWriterTableSize = 50;

struct IconSource {
    const wchar_t* library;
    int resourceId;
};
// Indexed by ExCmbx::DriveIcon.
constexpr IconSource kIconSources[ExCmbx::kIconCount] = {
    {L"imageres.dll", 32}, {L"imageres.dll", 35}, {L"imageres.dll", 30},
    {L"imageres.dll", 33}, {L"imageres.dll", 37}, {L"imagesp1.dll", 201},
};

}  // namespace

namespace ExCmbx {

// Only optical drives look at the writer table. BD is tested after DVD, so a drive that writes
// both ends with the BD icon; one that is not listed, or a null table, keeps the plain optical
// icon. The letter is compared exactly, including its case.
DriveIcon ChooseDriveIcon(UINT driveKind, wchar_t letter, const OddInfo* writers, DWORD writerCount) {
    switch (driveKind) {
        case DRIVE_REMOVABLE:
            return kRemovableIcon;
        case DRIVE_REMOTE:
            return kNetworkIcon;
        case DRIVE_CDROM: {
            DriveIcon icon = kOpticalIcon;
            for (DWORD i = 0; writers && i < writerCount; ++i) {
                if (writers[i].DrvLttr != letter)
                    continue;
                if (writers[i].CanWrite[DVD1])
                    icon = kDvdWriterIcon;
                if (writers[i].CanWrite[BD1])
                    icon = kBdWriterIcon;
            }
            return icon;
        }
        default:
            return kFixedIcon;
    }
}

std::wstring ShareNameOf(const std::wstring& remoteName) {
    // "\\server\music" gives "music", and a name without a backslash is returned whole. A name
    // ending in a backslash gives an empty string, for which SetComboBox then uses the default
    // label.
    const size_t slash = remoteName.rfind(L'\\');
    return slash == std::wstring::npos ? remoteName : remoteName.substr(slash + 1);
}

// "100% of %1!s!" becomes "100%% of %1!s!". Without the doubling, FormatMessageW would read a
// stray percent sign as the start of an escape or of an insert that has no argument.
std::wstring EscapeTemplate(const std::wstring& textTemplate) {
    std::wstring out;
    for (size_t i = 0; i < textTemplate.size(); ++i) {
        const wchar_t c = textTemplate[i];
        if (c != L'%') {
            out += c;
            continue;
        }
        const std::wstring rest = textTemplate.substr(i, 5);
        if (rest == L"%1!s!" || rest == L"%2!s!") {
            out += rest;
            // The insert is five characters long: four are skipped here and the fifth by the
            // loop's own step.
            i += 4;
        } else {
            out += L"%%";
        }
    }
    return out;
}

}  // namespace ExCmbx

CExCmbx::CExCmbx(const IDriveInfo& drives) : drives_(drives) {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_USEREX_CLASSES;
    InitCommonControlsEx(&controls);
}

CExCmbx::~CExCmbx() {
    if (imageList_)
        ImageList_Destroy(imageList_);
    imageList_ = nullptr;
}

HIMAGELIST CExCmbx::MakeIconList(int index[ExCmbx::kIconCount]) const {
    const int size = ScaleY(32);
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 15, 1);
    HICON icons[ExCmbx::kIconCount] = {};
    // One load of each library for all of its icons.
    for (int first = 0; first < ExCmbx::kIconCount;) {
        int last = first;
        std::vector<int> ids;
        // Collects the run of neighbouring entries from one library, so entries of the same
        // library must stay together in kIconSources. As the table stands, the first pass takes
        // entries 0 to 4 and the second takes entry 5.
        while (last < ExCmbx::kIconCount && wcscmp(kIconSources[last].library, kIconSources[first].library) == 0)
            ids.push_back(kIconSources[last++].resourceId);
        drives_.LoadLibraryIcons(kIconSources[first].library, ids.data(), ids.size(), size, icons + first);
        first = last;
    }
    for (int i = 0; i < ExCmbx::kIconCount; ++i) {
        // ImageList_AddIcon copies the picture into the list, which is why the icon can be
        // destroyed right after. Icons that failed to load shift the later positions, so callers
        // must go through index and not use the enum value directly.
        index[i] = list && icons[i] ? ImageList_AddIcon(list, icons[i]) : -1;
        if (icons[i])
            DestroyIcon(icons[i]);
    }
    return list;
}

bool CExCmbx::SetComboBox(HWND control, const std::wstring& rootPath, const std::wstring& defaultLabel,
                          const std::wstring& textTemplate, int itemData) {
    int iconIndex[ExCmbx::kIconCount];
    HIMAGELIST list = MakeIconList(iconIndex);
    SendMessageW(control, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
    // The old list is destroyed only after the control has been given the new one, so the control
    // never holds a dead handle. Only one list is kept, so one CExCmbx should serve one control.
    if (imageList_)
        ImageList_Destroy(imageList_);
    imageList_ = list;

    const UINT kind = drives_.GetDriveKind(rootPath);
    const wchar_t letter = rootPath.empty() ? L'\0' : rootPath[0];
    ExCmbx::DriveIcon icon = ExCmbx::kFixedIcon;
    if (kind == DRIVE_CDROM) {
        CBrnAppCnctor connector;
        std::vector<OddInfo> writers(kWriterTableSize);
        // Goes in as the table's capacity and is read afterwards as the number of entries filled.
        DWORD count = kWriterTableSize;
        const bool listed = connector.GetOddsInfo(writers.data(), &count);
        icon = ExCmbx::ChooseDriveIcon(kind, letter, listed ? writers.data() : nullptr, listed ? count : 0);
    } else {
        icon = ExCmbx::ChooseDriveIcon(kind, letter, nullptr, 0);
    }

    // "E:\" becomes "E:", the form that WNetGetConnectionW expects and that the item text shows.
    const std::wstring drive = rootPath.substr(0, 2);
    std::wstring label;
    if (kind == DRIVE_REMOTE) {
        std::wstring remote;
        const DWORD error = drives_.GetRemoteName(drive, &remote);
        if (error == NO_ERROR) {
            label = ExCmbx::ShareNameOf(remote);
        } else {
            Log(kSetComboBox, rootPath);
            Log(kSetComboBox, LogHex(error));
        }
    } else if (kind != DRIVE_CDROM) {
        // Optical drives are never asked for a volume name; their label stays empty and so becomes
        // the default one.
        if (!drives_.GetVolumeName(rootPath, &label))
            label.clear();
    }
    // Covers a failed query as well as a volume that simply has no name.
    if (label.empty())
        label = defaultLabel.substr(0, kLabelChars);

    wchar_t* text = nullptr;
    const std::wstring escaped = ExCmbx::EscapeTemplate(textTemplate);
    FormatText(&text, escaped.c_str(), drive.c_str(), label.c_str());

    COMBOBOXEXITEMW item = {};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    item.iItem = -1;
    // If formatting failed, text is still null and the item is added with an empty text.
    item.pszText = text ? text : const_cast<wchar_t*>(L"");
    item.iImage = iconIndex[icon];
    item.iSelectedImage = iconIndex[icon];
    item.lParam = itemData;
    SendMessageW(control, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // The control keeps its own copy of the text, so the buffer from FormatText can be released
    // once the item is inserted.
    if (text)
        LocalFree(text);
    return true;
}

bool CExCmbx::SelectByItemData(HWND control, int itemData) {
    const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
    if (count == CB_ERR)
        return false;
    for (LRESULT i = 0; i < count; ++i) {
        COMBOBOXEXITEMW item = {};
        item.mask = CBEIF_LPARAM;
        item.iItem = i;
        // An item that cannot be read is passed over and the search goes on.
        if (!SendMessageW(control, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            continue;
        if (static_cast<int>(item.lParam) == itemData) {
            SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

// Also returns -1 when the selected item cannot be read, so -1 should not be used as the item data
// of a real drive.
int CExCmbx::GetSelectedItemData(HWND control) {
    const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR)
        return -1;
    COMBOBOXEXITEMW item = {};
    item.mask = CBEIF_LPARAM;
    item.iItem = selected;
    if (!SendMessageW(control, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return -1;
    return static_cast<int>(item.lParam);
}

DWORD CExCmbx::FormatText(wchar_t** text, const wchar_t* textTemplate, ...) {
    va_list inserts;
    va_start(inserts, textTemplate);
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function expects the address of the pointer, cast to
    // a string pointer, and stores the new buffer there. A result of 0 also covers a template that
    // formats to no characters.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, textTemplate, 0,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, &inserts);
    va_end(inserts);
    if (length == 0)
        return 0;
    *text = buffer;
    return length;
}
