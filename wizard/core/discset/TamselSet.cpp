// Loads the disc-set INI into the model, checks each task against the files it names, and answers queries
// by set index and disc type.
#include "TamselSet.h"

#include <array>
#include <cwchar>
#include <memory>
#include <unordered_map>

#include "RcvData.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/ini/BaseIniMgr.h"
#include "core/services/FileLocation.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace TamselSet {
namespace {

constexpr wchar_t kCMgr[] = L"TamselSet::CMgr::CMgr";
constexpr wchar_t kLoadTaskData[] = L"TamselSet::CMgr::LoadTaskData";
constexpr wchar_t kGetTaskCountInInfo[] = L"TamselSet::CMgr::GetTaskCountInInfo";
constexpr wchar_t kGetInfoData[] = L"TamselSet::CMgr::GetInfoData";
constexpr wchar_t kGetTaskData[] = L"TamselSet::CMgr::GetTaskData";

// "Type" texts, indexed by TaskType.
constexpr const wchar_t* kTaskTypeTexts[kTaskTypeCount] = {L"ISO", L"Image", L"Files", L"Files_Bootable"};

// Keys of a task section, in the order each entry is tried against them.
enum TaskKey {
    kTitle,
    kVolumeLabel,
    kType,
    kFolder,
    kMessage,
    kBootImg,
    kBootImgType,
    kExclusionList,
    kFlag,
    kKeyCount
};
constexpr const wchar_t* kTaskKeys[kKeyCount] = {L"Title",   L"VolumeLabel", L"Type",          L"Folder", L"Message",
                                                 L"BootImg", L"BootImgType", L"ExclusionList", L"Flag"};
// Keys whose value is a path that may begin with "?" for the storage drive.
constexpr bool kPathKey[kKeyCount] = {false, false, false, true, true, true, false, true, true};

bool IsValidDiscType(int discType) {
    return discType >= 0 && discType < kDiscTypeCount;
}

std::wstring Decimal(DWORD value) {
    wchar_t text[16];
    swprintf(text, 16, L"%u", static_cast<unsigned>(value));
    return text;
}

std::wstring TaskSectionName(int discType, DWORD setNumber, DWORD taskNumber) {
    return std::wstring(L"Task_") + kDiscTypeNames[discType] + L"_" + Decimal(setNumber) + L"_" + Decimal(taskNumber);
}

int TaskTypeFromText(const std::wstring& text) {
    for (int type = 0; type < kTaskTypeCount; ++type) {
        if (_wcsicmp(text.c_str(), kTaskTypeTexts[type]) == 0)
            return type;
    }
    return kTypeNotSet;
}

// What one file-system check found: passed or not, and the log lines it wrote.
struct CheckOutcome {
    bool passed = false;
    std::vector<std::wstring> logLines;
};

CheckOutcome ExistingFile(const std::wstring& path) {
    CheckOutcome outcome;
    outcome.passed = winutil::FileExists(path);
    if (!outcome.passed)
        outcome.logLines.push_back(path);
    return outcome;
}

// ISO: the first match of "<folder>\*.iso" by its long name must be a file.
CheckOutcome IsoFolder(const std::wstring& folder) {
    CheckOutcome outcome;
    std::wstring match;
    const DWORD error = winutil::FindFirstByExtension(folder, kIsoExt, &match);
    if (error != ERROR_SUCCESS) {
        const std::wstring pattern = winutil::ExtensionPattern(folder, kIsoExt);
        outcome.logLines.push_back(error == ERROR_FILE_NOT_FOUND ? pattern : LogHexPath(error, pattern));
        return outcome;
    }
    outcome.passed = winutil::FileExists(match);
    if (!outcome.passed)
        outcome.logLines.push_back(match);
    return outcome;
}

// Files: the folder must hold at least one entry whose attributes can be read.
CheckOutcome FilesFolder(const std::wstring& folder) {
    CheckOutcome outcome;
    const std::wstring pattern = winutil::PathInFolder(folder, L"*");
    WIN32_FIND_DATAW found = {};
    const handles::UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            outcome.logLines.push_back(LogHexPath(error, pattern));
        return outcome;
    }
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        const std::wstring entry = winutil::PathInFolder(folder, found.cFileName);
        if (winutil::PathExists(entry)) {
            outcome.passed = true;
            break;
        }
        outcome.logLines.push_back(entry);
    } while (FindNextFileW(search.Get(), &found));
    return outcome;
}

// The file-system checks of one load, each made once per path: the tasks of many sets and disc types tend
// to name the same folders and files, and every check costs calls into the file system. A repeated check
// writes its log lines again, so the log reads as if each task had been checked afresh.
class FileChecks {
  public:
    bool ExistingFile(const std::wstring& path) { return Run(&files_, path, &TamselSet::ExistingFile); }
    bool IsoFolder(const std::wstring& folder) { return Run(&isoFolders_, folder, &TamselSet::IsoFolder); }
    bool FilesFolder(const std::wstring& folder) { return Run(&filesFolders_, folder, &TamselSet::FilesFolder); }

  private:
    using Memo = std::unordered_map<std::wstring, CheckOutcome>;
    static bool Run(Memo* memo, const std::wstring& path, CheckOutcome (*check)(const std::wstring&)) {
        auto found = memo->find(path);
        if (found == memo->end())
            found = memo->emplace(path, check(path)).first;
        for (const std::wstring& line : found->second.logLines)
            Log(kLoadTaskData, line);
        return found->second.passed;
    }
    Memo files_;
    Memo isoFolders_;
    Memo filesFolders_;
};

// Files_Bootable: a boot image that exists and a boot image type of 0 to 5.
bool CheckBootImage(FileChecks* checks,
                    const std::wstring& bootImg,
                    const std::wstring& bootImgTypeText,
                    int* bootImgType) {
    if (bootImg.empty() || !checks->ExistingFile(bootImg))
        return false;
    DWORD number = 0;
    if (!IniConvert::ScanUnsigned(bootImgTypeText, &number)) {
        Log(kLoadTaskData, bootImgTypeText);
        return false;
    }
    const int value = static_cast<int>(number);
    if (value < 0 || value > 5) {
        Log(kLoadTaskData, LogHex(number));
        return false;
    }
    *bootImgType = value;
    return true;
}

// The checks shared by every task type, then those of its type; sets the disc count and the boot image type.
bool CheckTask(FileChecks* checks,
               const std::wstring& actIniPath,
               TaskData* task,
               const std::wstring& typeText,
               const std::wstring& bootImgTypeText,
               int discType) {
    if (task->Title.empty() || typeText.empty() || task->Folder.empty() || task->Message.empty() ||
        task->Type == kTypeNotSet)
        return false;
    if (!checks->ExistingFile(task->Message))
        return false;
    if (task->Folder.back() == L'\\')
        task->Folder.pop_back();
    task->BootImgType = 0;
    task->DiscCount = 1;
    switch (task->Type) {
        case TaskType_ISO:
            return checks->IsoFolder(task->Folder);
        case TaskType_Image:
            if (!PlanImageTask(discType, actIniPath, task)) {
                Log(kLoadTaskData, typeText);
                return false;
            }
            return true;
        case TaskType_Files:
            return checks->FilesFolder(task->Folder);
        default:
            return checks->FilesFolder(task->Folder) &&
                   CheckBootImage(checks, task->BootImg, bootImgTypeText, &task->BootImgType);
    }
}

// The arguments of one load, the first one out of range logged.
bool CheckLoadArguments(const wchar_t* tamselSetIniPath, DWORD setIndex, int discType) {
    if (!tamselSetIniPath) {
        Log(kLoadTaskData);
        return false;
    }
    if (setIndex >= kMaxDiscSets) {
        Log(kLoadTaskData, LogHex(setIndex));
        return false;
    }
    if (!IsValidDiscType(discType)) {
        Log(kLoadTaskData, LogHex(static_cast<DWORD>(discType)));
        return false;
    }
    return true;
}

using TaskValues = std::array<std::wstring, kKeyCount>;

// The keys' values of one task section: each entry belongs to the first key that takes it, a later entry of
// a key replaces an earlier one, and a path's leading "?" is the storage drive's letter.
TaskValues ReadTaskValues(const std::vector<std::wstring>& entries, wchar_t driveLetter) {
    TaskValues values;
    for (const std::wstring& entry : entries) {
        for (int key = 0; key < kKeyCount; ++key) {
            std::wstring value;
            if (!CBaseIniMgr::GetKeyValue(entry, kTaskKeys[key], &value))
                continue;
            if (kPathKey[key] && !value.empty() && value[0] == L'?')
                value[0] = driveLetter;
            values[key] = value;
            break;
        }
    }
    return values;
}

// The task as its section gives it, before its checks.
TaskData TaskFromValues(const TaskValues& values) {
    TaskData task;
    task.Title = values[kTitle];
    task.VolumeLabel = values[kVolumeLabel];
    task.Type = TaskTypeFromText(values[kType]);
    task.Folder = values[kFolder];
    task.Message = values[kMessage];
    task.BootImg = values[kBootImg];
    task.ExclusionList = values[kExclusionList];
    task.Flag = values[kFlag];
    return task;
}

// A set's title through the profile API, for a file the one reading could not take (one over the size limit
// still has its titles read, so each of its task sections logs that it cannot be read).
std::wstring ReadTitle(const std::wstring& iniPath, const std::wstring& section) {
    DWORD size = 0;
    if (!Orvelle::Vessa::Common::ReadProfileString(iniPath, section.c_str(), L"Title", nullptr, L"", &size) ||
        size <= 1)
        return std::wstring();
    std::vector<wchar_t> buffer(size, L'\0');
    if (!Orvelle::Vessa::Common::ReadProfileString(iniPath, section.c_str(), L"Title", buffer.data(), L"", &size))
        return std::wstring();
    return buffer.data();
}

}  // namespace

// What the loads of one reading of the disc-set INI share.
struct CMgr::Loading {
    explicit Loading(const std::wstring& iniPath) : file(iniPath) {}
    // The storage drive's letter, read by the first load that gets it; until then every load reads it (and
    // logs its failure).
    bool ReadStorageLetter() {
        if (storageLetter)
            return true;
        wchar_t letter = 0;
        if (!GetHideDrvLttr(&letter))
            return false;
        storageLetter = letter;
        return true;
    }
    const CIniSections file;
    FileChecks checks;
    wchar_t storageLetter = 0;
};

bool PlanImageTask(int discType, const std::wstring& actIniPath, TaskData* task) {
    RcvDataPlan plan = PlanRcvDataForDisc(task->Folder, discType, actIniPath);
    if (!plan.Planned)
        return false;
    task->DiscCount = plan.DiscCount();
    task->ImageSize = plan.ImageSize;
    task->PlannedDiscs = std::move(plan.Layouts);
    return true;
}

TaskData GetDefaultTaskData() {
    TaskData task;
    task.Type = TaskType_Files;
    task.BootImgType = 0;
    return task;
}

CMgr::CMgr(const std::wstring& actIniPath, const std::wstring& tamselSetIniPath) : actIniPath_(actIniPath) {
    // Every task section comes from this one reading of the file; it is dropped once the tables are filled.
    Loading loading(tamselSetIniPath);
    loading_ = &loading;
    for (DWORD n = 1; n <= kMaxDiscSets; ++n) {
        const std::wstring section = L"Info_" + Decimal(n);
        std::wstring title;
        if (!loading.file.GetValue(section, L"Title", &title))
            title = ReadTitle(tamselSetIniPath, section);
        if (title.empty())
            continue;

        const DWORD setIndex = setCount_;
        if (!LoadTaskData(setIndex, DVD1, tamselSetIniPath.c_str(), n)) {
            Log(kCMgr, LogHexHex(setIndex, n));
            continue;
        }
        if (sets_[setIndex].byType[DVD1].empty())
            continue;
        titles_.push_back(title);
        for (int discType = DVD2; discType < kDiscTypeCount; ++discType) {
            if (!LoadTaskData(setIndex, discType, tamselSetIniPath.c_str(), n))
                Log(kCMgr, LogHexHex(setIndex, n));
        }
        ++setCount_;
    }
    loading_ = nullptr;
    // A set whose DVD1 tasks came to nothing may have left its slot behind; memory follows what loaded.
    sets_.resize(setCount_);
    sets_.shrink_to_fit();
    titles_.shrink_to_fit();
    for (SetTasks& set : sets_) {
        for (std::vector<TaskData>& tasks : set.byType)
            tasks.shrink_to_fit();
    }
}

CMgr::~CMgr() = default;

bool CMgr::LoadTaskData(DWORD setIndex, int discType, const wchar_t* tamselSetIniPath, DWORD setNumber) {
    if (!CheckLoadArguments(tamselSetIniPath, setIndex, discType))
        return false;
    if (sets_.size() <= setIndex)
        sets_.resize(setIndex + 1);
    std::vector<TaskData>& tasks = sets_[setIndex].byType[discType];
    tasks.clear();

    // The constructor hands its one reading of the file; any other caller reads the file here.
    std::unique_ptr<Loading> ownLoading;
    Loading* loading = loading_;
    if (!loading || loading->file.Path() != tamselSetIniPath) {
        ownLoading.reset(new Loading(tamselSetIniPath));
        loading = ownLoading.get();
    }
    if (!loading->ReadStorageLetter()) {
        Log(kLoadTaskData);
        return false;
    }

    std::vector<std::wstring> entries;
    for (DWORD t = 1; t <= kMaxTasks; ++t) {
        const std::wstring section = TaskSectionName(discType, setNumber, t);
        if (!loading->file.GetSection(section, &entries))
            continue;
        const TaskValues values = ReadTaskValues(entries, loading->storageLetter);
        TaskData task = TaskFromValues(values);
        if (CheckTask(&loading->checks, actIniPath_, &task, values[kType], values[kBootImgType], discType)) {
            task.RemainingCount = task.DiscCount;
            tasks.push_back(std::move(task));
        } else if (task.Type == TaskType_Image) {
            // The other discs of this type would be offered, made and counted as the whole set without the
            // image that restores the PC: the type is not offered for this set.
            Log(kLoadTaskData, section);
            tasks.clear();
            return false;
        }
    }
    return true;
}

bool CMgr::GetTaskCountInInfo(DWORD setIndex, int discType, DWORD* count) const {
    if (setIndex >= setCount_) {
        Log(kGetTaskCountInInfo, LogHexHex(setCount_, setIndex));
        return false;
    }
    if (!count) {
        Log(kGetTaskCountInInfo);
        return false;
    }
    if (!IsValidDiscType(discType)) {
        Log(kGetTaskCountInInfo, LogHex(static_cast<DWORD>(discType)));
        return false;
    }
    *count = static_cast<DWORD>(sets_[setIndex].byType[discType].size());
    return true;
}

bool CMgr::GetInfoData(DWORD capacity, std::wstring* titles) const {
    if (!titles) {
        Log(kGetInfoData);
        return false;
    }
    if (capacity < setCount_) {
        Log(kGetInfoData, LogHexHex(setCount_, capacity));
        return false;
    }
    for (DWORD i = 0; i < setCount_; ++i)
        titles[i] = titles_[i];
    return true;
}

bool CMgr::GetTaskData(TaskData* tasks, DWORD capacity, int discType, DWORD setIndex) const {
    if (setIndex >= setCount_) {
        Log(kGetTaskData, LogHexHex(setCount_, setIndex));
        return false;
    }
    if (!tasks) {
        Log(kGetTaskData);
        return false;
    }
    if (!IsValidDiscType(discType)) {
        Log(kGetTaskData, LogHex(static_cast<DWORD>(discType)));
        return false;
    }
    const std::vector<TaskData>& loaded = sets_[setIndex].byType[discType];
    if (capacity < loaded.size()) {
        Log(kGetTaskData, LogHexHex(setCount_, capacity));
        return false;
    }
    for (size_t i = 0; i < loaded.size(); ++i)
        tasks[i] = loaded[i];
    return true;
}

std::wstring ReplaceDiscNum(const std::wstring& text, DWORD number) {
    static const std::wstring placeholder = L"%DiscNum%";
    const std::wstring digits = Decimal(number);
    std::wstring result;
    size_t from = 0;
    for (size_t at; (at = text.find(placeholder, from)) != std::wstring::npos; from = at + placeholder.size())
        result.append(text, from, at - from).append(digits);
    result.append(text, from, std::wstring::npos);
    return result;
}

std::wstring FlagFilePath(const TaskData& task, DWORD discNumber) {
    return task.Type == TaskType_Image ? ReplaceDiscNum(task.Flag, discNumber + 1) : task.Flag;
}

DiscData MakeDiscData(const TaskData& task, DWORD discNumber, DWORD setDiscIndex) {
    DiscData disc;
    disc.DiscNumber = discNumber;
    disc.Name = ReplaceDiscNum(task.Title, discNumber + 1);
    disc.VolumeLabel = ReplaceDiscNum(task.VolumeLabel, discNumber + 1);
    disc.Type = task.Type;
    disc.Folder = task.Folder;
    disc.Message = task.Message;
    disc.BootImg = task.BootImg;
    disc.BootImgType = task.BootImgType;
    disc.ExclusionList = task.ExclusionList;
    disc.Flag = FlagFilePath(task, discNumber);
    disc.SetDiscIndex = setDiscIndex;
    disc.ImageSize = task.ImageSize;
    if (task.Type == TaskType_Image) {
        disc.TaskDiscCount = task.DiscCount;
        if (discNumber < task.PlannedDiscs.size())
            disc.PlannedEntries = task.PlannedDiscs[discNumber];
    }
    return disc;
}

}  // namespace TamselSet
