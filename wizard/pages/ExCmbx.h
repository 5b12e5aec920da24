// The drive combo box of the select page: a ComboBoxEx whose items show a drive's icon and a text made
// from a template with the drive ("X:") and its label.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "DriveInfo.h"
#include "core/services/BrnAppCnctor.h"

namespace ExCmbx {

// The drive icons in the order they are loaded; an item's icon is one of these.
enum DriveIcon { kFixedIcon, kRemovableIcon, kOpticalIcon, kNetworkIcon, kDvdWriterIcon, kBdWriterIcon, kIconCount };

// The icon of a drive of the given system drive kind. writers: the burning product's drive list, or null
// when it could not be read; an optical drive it lists is shown by what it writes (BD before DVD).
DriveIcon ChooseDriveIcon(UINT driveKind, wchar_t letter, const OddInfo* writers, DWORD writerCount);
// The label of a network drive: the share name, the part of the remote name after its last backslash.
std::wstring ShareNameOf(const std::wstring& remoteName);
// The template as the message formatter must see it: "%1!s!" and "%2!s!" stay inserts, every other "%" is
// doubled so that it is shown as it stands.
std::wstring EscapeTemplate(const std::wstring& textTemplate);

}  // namespace ExCmbx

class CExCmbx {
  public:
    explicit CExCmbx(const IDriveInfo& drives = SystemDriveInfo());
    virtual ~CExCmbx();
    CExCmbx(const CExCmbx&) = delete;
    CExCmbx& operator=(const CExCmbx&) = delete;

    // Appends one drive: rootPath is "X:\"; the template's "%1!s!" is the drive, "%2!s!" its label, which
    // is defaultLabel where the drive has none. Always true: a drive that cannot be read is shown degraded.
    virtual bool SetComboBox(HWND control, const std::wstring& rootPath, const std::wstring& defaultLabel,
                             const std::wstring& textTemplate, int itemData);
    // Selects the first item with this item data; false (selection unchanged) when there is none.
    virtual bool SelectByItemData(HWND control, int itemData);
    // The selected item's item data; -1 when nothing is selected.
    virtual int GetSelectedItemData(HWND control);
    // Formats with the message formatter into a buffer it allocates (free it with LocalFree); the number of
    // characters, 0 on failure with *text left as it was.
    virtual DWORD FormatText(wchar_t** text, const wchar_t* textTemplate, ...);

  private:
    // A new image list of the drive icons; index[i] is the list index of icon i, -1 when it did not load.
    HIMAGELIST MakeIconList(int index[ExCmbx::kIconCount]) const;

    const IDriveInfo& drives_;
    HIMAGELIST imageList_ = nullptr;
};
