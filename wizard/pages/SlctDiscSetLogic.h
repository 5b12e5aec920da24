// The select page's decisions, apart from its window: drive texts, the disc types a drive and a set allow,
// the count of discs still to write and the disc records that Next hands on.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/discset/TamselSet.h"
#include "core/ini/LangIni.h"
#include "core/services/BrnAppCnctor.h"

namespace SlctDiscSetDlg {

constexpr DWORD kDriveTableSize = 26;

// "DriveNameOutputFormat" as the drive combo box's template: "%DriveRootPath%" -> "%1!s!", "%DriveType%"
// -> "%2!s!".
std::wstring MakeDriveTemplate(const std::wstring& driveNameOutputFormat);
// The type text of a drive in the combo box: the BD text for a BD1 writer, the DVD text for a DVD1 writer,
// else empty.
std::wstring ComboDriveTypeText(const OddInfo& drive, const LangIni::DriveData& texts);
// The read-only drive field's text; false when the drive writes neither BD1 nor DVD1.
bool ReadOnlyDriveText(const OddInfo& drive, const LangIni::DriveData& texts, std::wstring* text);
// The table index of the drive with this letter; 0 when none has it.
DWORD FindDriveByLetter(const OddInfo* drives, DWORD count, wchar_t letter);
// The disc types, in order, that the drive can write and the set has tasks for (BD4 only when
// bd4Available is above 0). False when a task count cannot be read or the set has no DVD1 task.
bool GetOfferedDiscTypes(const TamselSet::CMgr& manager, int setIndex, const OddInfo& drive, DWORD bd4Available,
                         std::vector<int>* discTypes);
// The language's name of a disc type; empty for a bad type.
std::wstring DiscTypeName(const LangIni::OptclDiscData& names, int discType);
// Discs still to write of a set and disc type: per task its remaining count once it has written flags,
// else its disc count.
bool GetTotalDiscCount(int discType, int setIndex, const TamselSet::CMgr& manager, DWORD* total);
// One record per disc still to write, tasks in order and each task's discs in order.
std::vector<DiscData> BuildDiscData(const TamselSet::TaskData* tasks, DWORD taskCount);

}  // namespace SlctDiscSetDlg
