/*
 * Gives each disc-making test a private temporary folder, a general exclusion list and a step
 * block, and reads files and folders back as plain values a test can compare. Set-up saves the
 * process-wide settings before it replaces them, and tear-down puts them back, so tests that share
 * one process don't disturb each other. The step block points into the fixture's own members,
 * through which a test reads the outcome.
 */
#include "MakeDiscFixture.h"

#include <algorithm>

#include "core/ini/Settings.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/HeldFolders.h"

namespace makedisctest {
namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    // When the value doesn't fit, the call returns the size it needs, not a copied length, so such
    // a value reads as empty, just like an unset variable.
    return length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

}  // namespace

std::string Utf16Le(const std::wstring& text) {
    std::string bytes;
    // Low byte first: L'A' (0x0041) becomes 41 00.
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xff));
        bytes.push_back(static_cast<char>((c >> 8) & 0xff));
    }
    return bytes;
}

std::string JobBytes(const std::wstring& text) {
    return std::string("\xFF\xFE", 2) + Utf16Le(text);
}

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    if (!testsupport::ReadFileBytes(path, &bytes))
        return "<unreadable>";
    return bytes;
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    // A folder that can't be searched gives an empty list, the same as an empty folder.
    handles::UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search.Get(), &found));
    // The search promises no order, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring FinalPath(const std::wstring& folder) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    const handles::UniqueFile opened(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring final;
    if (!opened || winutil::FinalPathOf(opened.Get(), &final) != ERROR_SUCCESS)
        return L"<none>";
    return final;
}

std::wstring FolderOf(const std::wstring& path) {
    // Without a backslash, rfind gives npos and the whole path comes back.
    return path.substr(0, path.rfind(L'\\'));
}

void MakeDiscTest::SetUp() {
    DiscSetTest::SetUp();
    // Saved ahead of the first assertion here, because TearDown runs even when SetUp fails and
    // restores from these.
    savedTmp_ = Environment(L"TMP");
    savedTemp_ = Environment(L"TEMP");
    savedAppName_ = g_LangAppData.AppName;
    ASSERT_TRUE(discsettest::MakeFolder(Temp()));
    SetEnvironmentVariableW(L"TMP", Temp().c_str());
    SetEnvironmentVariableW(L"TEMP", Temp().c_str());
    g_LangAppData.AppName = L"Recovery Maker";

    std::wstring programFolder;
    ASSERT_EQ(0u, winutil::GetModuleFolderPath(nullptr, &programFolder));
    generalList_ = programFolder + L"\\TamselSet_Exclusion.ini";
    // An empty list still has to exist: preparing a disc fails once RemoveGeneralList has deleted
    // it.
    SetGeneralList({});
}

void MakeDiscTest::TearDown() {
    RemoveGeneralList();
    // A null value deletes the variable, so one that was unset doesn't come back as an empty one.
    SetEnvironmentVariableW(L"TMP", savedTmp_.empty() ? nullptr : savedTmp_.c_str());
    SetEnvironmentVariableW(L"TEMP", savedTemp_.empty() ? nullptr : savedTemp_.c_str());
    g_LangAppData.AppName = savedAppName_;
    g_bootIsoPath.clear();
    MkDiscDlg::RemovePieceFolder();
    DiscSetTest::TearDown();
}

void MakeDiscTest::SetGeneralList(const std::vector<std::wstring>& lines) {
    ASSERT_TRUE(discsettest::WriteIni(generalList_, lines));
}

void MakeDiscTest::RemoveGeneralList() {
    DeleteFileW(generalList_.c_str());
}

MkDiscDlgData& MakeDiscTest::Block(const DiscData& disc, int discType) {
    // Disc 0 is a decoy: the current disc is checked[made] = checked[0] = 1.
    discs_ = {FilesDisc(dir_ / L"not-this-one"), disc};
    block_ = MkDiscDlgData();
    block_.ActIniPath = dir_ / L"Action.ini";
    block_.LangIniPath = dir_ / L"Language.ini";
    block_.DriveLetter = L'D';
    block_.DiscType = discType;
    block_.DiscCount = static_cast<DWORD>(discs_.size());
    // Valid only until discs_ is next assigned, so a later Block call replaces the earlier block.
    block_.Discs = discs_.data();
    // With one checked disc, a test that sets made_ to 1 leaves no disc to make.
    block_.CheckedCount = 1;
    block_.CheckedIndexes = checked_;
    block_.Result = &result_;
    block_.DiscsMade = &made_;
    block_.Detail = &detail_;
    made_ = 0;
    return block_;
}

DiscData FilesDisc(const std::wstring& folder, int type) {
    DiscData disc;
    disc.Name = L"Disc A";
    disc.VolumeLabel = L"RECOVERY";
    disc.Type = type;
    disc.Folder = folder;
    return disc;
}

DiscData PlannedImageDisc(const std::wstring& folder, int discType, DWORD discNumber) {
    TamselSet::TaskData task;
    task.Title = L"Disc A";
    task.VolumeLabel = L"RECOVERY";
    task.Type = TaskType_Image;
    task.Folder = folder;
    // EXPECT, since ASSERT can't be used in a function that returns a value; a failed plan marks
    // the test and carries on.
    EXPECT_TRUE(TamselSet::PlanImageTask(discType, L"Action.ini", &task));
    return TamselSet::MakeDiscData(task, discNumber, discNumber);
}

}  // namespace makedisctest
