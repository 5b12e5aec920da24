// The disc-set model: the sets and tasks of the disc-set INI, checked against the files they name, and the
// record of one disc to make.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/services/Utilities.h"

// What a task's discs hold; the disc-set INI key "Type" names it.
enum TaskType { TaskType_ISO = 0, TaskType_Image = 1, TaskType_Files = 2, TaskType_Files_Bootable = 3 };
constexpr int kTaskTypeCount = 4;
// Held by a type field that was never set.
constexpr int kTypeNotSet = 100;
// The extension of an ISO task's image, which its folder holds.
constexpr wchar_t kIsoExt[] = L"iso";

// Most sets, and most tasks per set and disc type, that the disc-set INI can number.
constexpr DWORD kMaxDiscSets = 100;
constexpr DWORD kMaxTasks = 100;

namespace TamselSet {

// One task of a set and disc type.
struct TaskData {
    std::wstring Title;
    std::wstring VolumeLabel;
    int Type = kTypeNotSet;
    std::wstring Folder;  // without a trailing backslash
    std::wstring Message;
    std::wstring BootImg;
    int BootImgType = kTypeNotSet;
    std::wstring ExclusionList;
    std::wstring Flag;  // as configured: "%DiscNum%" not yet replaced
    // One byte per disc (1 = written); empty until a refresh gave the task written flags.
    std::vector<BYTE> WrittenFlags;
    DWORD RemainingCount = 0;
    DWORD DiscCount = 0;
    ULONGLONG ImageSize = 0;  // an Image task's image as its discs were planned
    // An Image task's discs as they were planned, one layout of the recovery-data plan per disc.
    std::vector<std::vector<std::wstring>> PlannedDiscs;

    bool HasWrittenFlags() const { return !WrittenFlags.empty(); }
    // Rebuilds the written flags from the flag files; a task without a flag path is left alone.
    void CheckFlagFiles();
};

// The record an empty task slot holds.
TaskData GetDefaultTaskData();

// Plans the recovery data of an Image task's folder for the disc type with this run's settings: its disc
// count, its image's size and its planned discs. False when it cannot be planned.
bool PlanImageTask(int discType, const std::wstring& actIniPath, TaskData* task);

// The whole disc-set INI, loaded once. Tables hold only what the file defines.
class CMgr {
  public:
    CMgr(const std::wstring& actIniPath, const std::wstring& tamselSetIniPath);
    ~CMgr();
    CMgr(const CMgr&) = delete;
    CMgr& operator=(const CMgr&) = delete;

    DWORD SetCount() const { return setCount_; }
    bool GetTaskCountInInfo(DWORD setIndex, int discType, DWORD* count) const;
    // Copies the titles of all sets into titles[0 .. set count - 1].
    bool GetInfoData(DWORD capacity, std::wstring* titles) const;
    // Copies the tasks of (set, disc type), written flags included, into tasks[0 .. task count - 1].
    bool GetTaskData(TaskData* tasks, DWORD capacity, int discType, DWORD setIndex) const;
    // Refreshes the written flags of every task from the flag files.
    void CheckFlagFiles();
    // Loads the valid tasks of one (set, disc type); setNumber is the N of the INI's section names.
    bool LoadTaskData(DWORD setIndex, int discType, const wchar_t* tamselSetIniPath, DWORD setNumber);

  private:
    struct SetTasks {
        std::vector<TaskData> byType[kDiscTypeCount];
    };
    struct Loading;

    std::wstring actIniPath_;
    Loading* loading_ = nullptr;  // while the constructor loads the file
    std::vector<std::wstring> titles_;
    std::vector<SetTasks> sets_;
    DWORD setCount_ = 0;
};

}  // namespace TamselSet

// One disc to make, built from its task by the select page and carried through the later pages.
struct DiscData {
    DWORD DiscNumber = 0;  // within its task, from 0
    std::wstring Name;
    std::wstring VolumeLabel;
    int Type = kTypeNotSet;
    std::wstring Folder;
    std::wstring Message;
    std::wstring BootImg;
    int BootImgType = kTypeNotSet;
    std::wstring ExclusionList;
    std::wstring Flag;
    // Position among all discs of its set and disc type (tasks in order, each task's discs in order), from
    // 0: it names the disc's section of the state INI.
    DWORD SetDiscIndex = 0;
    // An Image task's image as its discs were planned: the pieces made for the disc must be those of this size.
    ULONGLONG ImageSize = 0;
    // An Image task's disc count and this disc's layout as the set was planned: a disc is made only from a
    // plan that still gives both.
    DWORD TaskDiscCount = 0;
    std::vector<std::wstring> PlannedEntries;
};

namespace TamselSet {

// Every "%DiscNum%" replaced by the number, in decimal.
std::wstring ReplaceDiscNum(const std::wstring& text, DWORD number);
// The flag file of disc `discNumber` (from 0) of a task: image tasks have one per disc.
std::wstring FlagFilePath(const TaskData& task, DWORD discNumber);
// The disc record of disc `discNumber` (from 0) of a task.
DiscData MakeDiscData(const TaskData& task, DWORD discNumber, DWORD setDiscIndex);
// Position of disc `discNumber` of tasks[taskIndex] among all discs of the set and disc type (tasks in
// order, each task's discs in order), from 0: the one numbering of the state INI's disc sections.
DWORD GetSetDiscIndex(const TaskData* tasks, DWORD taskIndex, DWORD discNumber);

}  // namespace TamselSet
