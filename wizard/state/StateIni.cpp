// Creates the state INI once with a section per disc, and marks discs as written.
#include "StateIni.h"

#include <cwchar>
#include <vector>

#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "winutil/Handles.h"
#include "core/common/Log.h"
#include "winutil/Files.h"
#include "winutil/Paths.h"

namespace {

// Lays down a state INI with sections for sets and discs, then updates a disc's section once it is
// written. MakeTamselSateIni makes the folder and file, closes the file, and writes the set names
// before WriteDiscSections adds the discs. SetDiscWritten later reaches the same section because
// both build its name with DiscSectionName. The path is read from g_ActAppData on each call, so it
// must be set first and stay the same in between.
constexpr wchar_t kMakeTamselSateIni[] = L"MainDlg::MakeTamselSateIni";

// Keys of the state INI with their defaults.
struct StateKey {
    const wchar_t* key;
    const wchar_t* defaultText;
};
constexpr StateKey kNameKey{L"Name", L""};
constexpr StateKey kCompletedKey{L"Completed", L"0"};
constexpr StateKey kTimeKey{L"Time", L""};

// A DWORD needs at most ten digits (4294967295), so 16 characters hold the text and its
// terminator.
std::wstring Decimal(DWORD value) {
    wchar_t text[16];
    swprintf(text, 16, L"%u", static_cast<unsigned>(value));
    return text;
}

// An empty value leaves the key in place with nothing after its equals sign; a null pointer would
// delete the key, and c_str() never gives one.
void WriteValue(const std::wstring& path, const std::wstring& section, const StateKey& key, const std::wstring& value) {
    WritePrivateProfileStringW(section.c_str(), key.key, value.c_str(), path.c_str());
}

}  // namespace

namespace StateIni {

// The range check guards the index into kDiscTypeNames. Callers add 1 to their indexes first.
std::wstring DiscSectionName(int discType, DWORD setNumber, DWORD discNumber) {
    if (discType < 0 || discType >= kDiscTypeCount)
        return std::wstring();
    return std::wstring(L"Disc_") + kDiscTypeNames[discType] + L"_" + Decimal(setNumber) + L"_" + Decimal(discNumber);
}

std::wstring FormatWrittenTime(const SYSTEMTIME& time) {
    wchar_t text[64];
    swprintf(text, 64, L"%u\t%u\t%u\t%u\t%u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return text;
}


void MakeTamselSateIni(const TamselSet::CMgr& manager) {
    const std::wstring& path = g_ActAppData.TamselSetStateIni;
    const std::wstring folder = winutil::FolderOf(path);
    // CreateDirectoryW makes just the last folder of the path, so a missing parent ends here with
    // the folder logged.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        Log(kMakeTamselSateIni, folder);
        return;
    }
    if (winutil::FileExists(path))
        return;

    {
        // CREATE_NEW checks and creates in one step, so a file that appeared since the check above
        // is left alone. The inner block closes the handle before the profile writes, which its
        // read-only sharing would otherwise block.
        handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS)
                return;
            Log(kMakeTamselSateIni, path);
            Log(kMakeTamselSateIni, LogHex(error));
            return;
        }
        // The mark keeps the profile API writing this file in UTF-16LE.
        const BYTE mark[2] = {0xFF, 0xFE};
        DWORD written = 0;
        if (!WriteFile(file.Get(), mark, sizeof mark, &written, nullptr) || written != sizeof mark) {
            const DWORD error = GetLastError();
            Log(kMakeTamselSateIni, LogHexHex(error, 0xFEFF));
            return;
        }
    }

    // The file exists by now, so without sets it keeps just its mark.
    const DWORD setCount = manager.SetCount();
    if (setCount == 0) {
        Log(kMakeTamselSateIni);
        return;
    }
    std::vector<std::wstring> titles(setCount);
    if (!manager.GetInfoData(setCount, titles.data())) {
        Log(kMakeTamselSateIni, LogHex(setCount));
        return;
    }
    for (DWORD i = 0; i < setCount; ++i)
        WriteValue(path, L"DiscSet_" + Decimal(i + 1), kNameKey, titles[i]);
    for (DWORD s = 0; s < setCount; ++s) {
        for (int discType = 0; discType < kDiscTypeCount; ++discType)
            WriteDiscSections(manager, discType, s);
    }
}

void WriteDiscSections(const TamselSet::CMgr& manager, int discType, DWORD setIndex) {
    if (discType < 0 || discType >= kDiscTypeCount)
        return;
    DWORD taskCount = 0;
    if (!manager.GetTaskCountInInfo(setIndex, discType, &taskCount) || taskCount == 0)
        return;
    std::vector<TamselSet::TaskData> tasks(taskCount);
    if (!manager.GetTaskData(tasks.data(), taskCount, discType, setIndex))
        return;
    const std::wstring& path = g_ActAppData.TamselSetStateIni;
    // Discs are numbered through the whole set and disc type, so each disc has its own section.
    for (DWORD k = 0; k < taskCount; ++k) {
        const TamselSet::TaskData& task = tasks[k];
        for (DWORD d = 0; d < task.DiscCount; ++d) {
            // With tasks of three discs and one disc, the numbers run 1, 2, 3 and then 4, while d
            // + 1 in the title starts again at 1 for the second task.
            const DWORD discNumber = TamselSet::GetSetDiscIndex(tasks.data(), k, d) + 1;
            const std::wstring section = StateIni::DiscSectionName(discType, setIndex + 1, discNumber);
            WriteValue(path, section, kNameKey, TamselSet::ReplaceDiscNum(task.Title, d + 1));
            WriteValue(path, section, kCompletedKey, kCompletedKey.defaultText);
            WriteValue(path, section, kTimeKey, kTimeKey.defaultText);
        }
    }
}

// Both indexes count from 0: set 0 and disc 2 on DVD1 mark Disc_DVD1_1_3. Whether that section
// exists is not checked; the profile API adds a missing one.
void SetDiscWritten(int discType, DWORD setIndex, DWORD discIndex) {
    const std::wstring section = StateIni::DiscSectionName(discType, setIndex + 1, discIndex + 1);
    const std::wstring& path = g_ActAppData.TamselSetStateIni;
    // Without the file made at start-up the profile API would write one without its byte-order mark.
    if (section.empty() || !winutil::FileExists(path))
        return;
    WriteValue(path, section, kCompletedKey, L"1");
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    WriteValue(path, section, kTimeKey, StateIni::FormatWrittenTime(now));
}

}  // namespace StateIni
