// The select page's plain functions.
#include "SlctDiscSetLogic.h"

#include "PageCommon.h"
#include "core/common/Log.h"

namespace SlctDiscSetDlg {

// These functions turn a drive's write flags, the language texts and the set manager's tasks into
// what the page shows and what it passes on. They keep no state, so every answer depends on the
// arguments alone. Drive texts and offered types both rest on CanWrite. The count and the disc
// records both go by a task's written flags, and a task without flags counts in full.
std::wstring MakeDriveTemplate(const std::wstring& driveNameOutputFormat) {
    return Pages::ReplaceAll(Pages::ReplaceAll(driveNameOutputFormat, L"%DriveRootPath%", L"%1!s!"),
                             L"%DriveType%", L"%2!s!");
}

// BD is tested first, so a drive that writes both kinds gets the BD text.
std::wstring ComboDriveTypeText(const OddInfo& drive, const LangIni::DriveData& texts) {
    if (drive.CanWrite[BD1])
        return texts.DriveType_ODD_BD;
    if (drive.CanWrite[DVD1])
        return texts.DriveType_ODD_DVD;
    return std::wstring();
}

bool ReadOnlyDriveText(const OddInfo& drive, const LangIni::DriveData& texts, std::wstring* text) {
    if (!drive.CanWrite[BD1] && !drive.CanWrite[DVD1])
        return false;
    // At least one of the two flags is set here, so not BD1 means DVD1.
    const std::wstring typeText = drive.CanWrite[BD1] ? texts.DriveType_ODD_BD : texts.DriveType_ODD_DVD;
    const wchar_t root[] = {drive.DrvLttr, L':', L'\0'};
    *text = Pages::ReplaceAll(Pages::ReplaceAll(texts.DriveNameOutputFormat, L"%DriveType%", typeText),
                              L"%DriveRootPath%", root);
    return true;
}

DWORD FindDriveByLetter(const OddInfo* drives, DWORD count, wchar_t letter) {
    for (DWORD i = 0; i < count; ++i) {
        if (drives[i].DrvLttr == letter)
            return i;
    }
    return 0;
}

bool GetOfferedDiscTypes(const TamselSet::CMgr& manager, int setIndex, const OddInfo& drive, DWORD bd4Available,
                         std::vector<int>* discTypes) {
    discTypes->clear();
    // The disc types are consecutive values that also index CanWrite, which makes the list come
    // out in type order.
    for (int discType = DVD1; discType <= BD4; ++discType) {
        const bool canServe = discType == BD4 ? bd4Available > 0 && drive.CanWrite[BD4] : drive.CanWrite[discType];
        DWORD taskCount = 0;
        // The sign is tested before the cast, since -1 would become a huge unsigned index.
        if (setIndex < 0 || !manager.GetTaskCountInInfo(static_cast<DWORD>(setIndex), discType, &taskCount)) {
            Log(L"SlctDiscSetDlg::SetDiscTypeCmbBox",
                LogHexHex(static_cast<DWORD>(discType), static_cast<DWORD>(setIndex)));
            return false;
        }
        // DVD1 tasks are required even if this drive cannot write DVD1.
        if (discType == DVD1 && taskCount == 0) {
            Log(L"SlctDiscSetDlg::SetDiscTypeCmbBox", LogHex(static_cast<DWORD>(setIndex)));
            return false;
        }
        if (taskCount > 0 && canServe)
            discTypes->push_back(discType);
    }
    return true;
}

std::wstring DiscTypeName(const LangIni::OptclDiscData& names, int discType) {
    switch (discType) {
        case DVD1:
            return names.DVD1;
        case DVD2:
            return names.DVD2;
        case BD1:
            return names.BD1;
        case BD2:
            return names.BD2;
        case BD3:
            return names.BD3;
        case BD4:
            return names.BD4;
        default:
            return std::wstring();
    }
}

bool GetTotalDiscCount(int discType, int setIndex, const TamselSet::CMgr& manager, DWORD* total) {
    *total = 0;
    DWORD taskCount = 0;
    std::vector<TamselSet::TaskData> tasks(kMaxTasks);
    if (discType < DVD1 || discType > BD4 || setIndex < 0 ||
        !manager.GetTaskCountInInfo(static_cast<DWORD>(setIndex), discType, &taskCount) ||
        !manager.GetTaskData(tasks.data(), kMaxTasks, discType, static_cast<DWORD>(setIndex))) {
        Log(L"SlctDiscSetDlg::GetTotalDiscCount", LogHex(static_cast<DWORD>(setIndex)));
        return false;
    }
    // A fresh task of 3 discs plus a flagged task with 1 remaining gives 4.
    for (DWORD k = 0; k < taskCount; ++k)
        *total += tasks[k].HasWrittenFlags() ? tasks[k].RemainingCount : tasks[k].DiscCount;
    return true;
}

std::vector<DiscData> BuildDiscData(const TamselSet::TaskData* tasks, DWORD taskCount) {
    std::vector<DiscData> discs;
    for (DWORD k = 0; k < taskCount; ++k) {
        const TamselSet::TaskData& task = tasks[k];
        for (DWORD j = 0; j < task.DiscCount; ++j) {
            // In a flagged task a disc stays only if its own flag exists and is 0. With 3 discs,
            // flags 1, 0, 0 and 2 remaining, j = 1 and j = 2 are kept.
            if (task.HasWrittenFlags() &&
                (task.RemainingCount == 0 || j >= task.WrittenFlags.size() || task.WrittenFlags[j] != 0))
                continue;
            // The index comes from k and j, not from the size of the result, so skipped discs do
            // not renumber later ones.
            discs.push_back(TamselSet::MakeDiscData(task, j, TamselSet::GetSetDiscIndex(tasks, k, j)));
        }
    }
    return discs;
}

}  // namespace SlctDiscSetDlg
