// Written-disc flags: a disc counts as written while its flag file exists.
#include "TamselSet.h"
#include "core/services/FileLocation.h"
#include "winutil/Files.h"

namespace TamselSet {

void TaskData::CheckFlagFiles() {
    if (Flag.empty())
        return;
    WrittenFlags.assign(DiscCount, 0);
    RemainingCount = DiscCount;
    for (DWORD n = 0; n < DiscCount; ++n) {
        if (winutil::FileExists(FlagFilePath(*this, n))) {
            WrittenFlags[n] = 1;
            --RemainingCount;
        }
    }
}

void CMgr::CheckFlagFiles() {
    // Each disc type is visited below its own task count, so every loaded task gets refreshed.
    for (DWORD s = 0; s < setCount_; ++s) {
        SetTasks& set = sets_[s];
        bool anyTypeComplete = false;
        for (std::vector<TaskData>& tasks : set.byType) {
            bool anyFlagged = false;
            bool allWritten = true;
            for (TaskData& task : tasks) {
                task.CheckFlagFiles();
                if (!task.HasWrittenFlags())
                    continue;
                anyFlagged = true;
                if (task.RemainingCount != 0)
                    allWritten = false;
            }
            if (anyFlagged && allWritten)
                anyTypeComplete = true;
        }
        // One disc type fully written means the whole set was made, in whichever disc type.
        if (!anyTypeComplete)
            continue;
        for (std::vector<TaskData>& tasks : set.byType) {
            for (TaskData& task : tasks) {
                if (!task.HasWrittenFlags())
                    continue;
                task.WrittenFlags.assign(task.WrittenFlags.size(), 1);
                task.RemainingCount = 0;
            }
        }
    }
}

DWORD GetSetDiscIndex(const TaskData* tasks, DWORD taskIndex, DWORD discNumber) {
    DWORD position = discNumber;
    for (DWORD k = 0; k < taskIndex; ++k)
        position += tasks[k].DiscCount;
    return position;
}

}  // namespace TamselSet
