// The start-up and end checks in process: mutexes, needed files, the storage drive, the start and end
// programs with their exit-code lists, and the common-dialog library preload.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "core/ini/Settings.h"
#include "core/common/Common.h"
#include "core/services/FileLocation.h"
#include "core/services/StartupChecks.h"

using testsupport::OwnBoxes;
using testsupport::TempDir;
using testsupport::Wide2Utf8;

namespace {

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestChecksStorage";

class StartupChecksTest : public testing::Test {
  protected:
    void SetUp() override {
        // A failed assertion in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        // Keys left by an interrupted run would count as an installed product, and several tests
        // start from none.
        standins::RemoveProducts();
        g_LangAppData.AppName = L"Disc Wizard";
        g_LangGnrlMsgData.Msg_FileLacked = L"A file is missing.";
        g_LangGnrlMsgData.Msg_UnknownError = L"Unknown.";
        g_LangGnrlMsgData.Msg_BackupAppLaunchedOnOther = L"Backup runs.";
        act_ = dir_ / L"Brenlow_Act.ini";
        lang_ = dir_ / L"Brenlow_Lang.ini";
        // The doubled backslash puts a backslash and an n into the file, not a line break; the box
        // text expected further down has a real CR LF in its place.
        ASSERT_TRUE(testsupport::WriteFileBytes(lang_,
                                                "[ExecuteAtStart]\r\nMsg_Error=Start failed.\\nSorry.\r\n"
                                                "[ExecuteAtEnd]\r\nMsg_Error=End failed.\r\n"));
        // Each test gets its own copy, so the .ctl and .calls files beside it start out absent and
        // vanish with the folder.
        program_ = dir_ / L"child.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_program.exe"), program_));
    }
    void TearDown() override {
        g_LangAppData = LangIni::AppData();
        g_LangGnrlMsgData = LangIni::GnrlMsgData();
        g_ActRcvDataData = ActIni::RcvDataData();
        standins::RemoveProducts();
        testsupport::DeleteHklmTree(kStorageKey);
    }
    void Act(const std::string& text) { ASSERT_TRUE(testsupport::WriteFileBytes(act_, text)); }
    // The boxes shown by the call, answered with OK.
    template <typename F>
    std::vector<testsupport::SeenBox> Boxes(size_t expected, F call) {
        // The answers must be queued before the call, because a message box holds the call until
        // someone answers it.
        OwnBoxes().Expect(std::vector<int>(expected, IDOK));
        call();
        OwnBoxes().WaitForBoxes(expected, 100);
        return OwnBoxes().Take();
    }
    TempDir dir_;
    std::wstring act_;
    std::wstring lang_;
    std::wstring program_;
};

TEST_F(StartupChecksTest, OwnMutexMarksTheRunningWizard) {
    {
        // Results are 0 for the first holder of the mutex, 1 when it already exists and 2 when it
        // cannot be created. Both checkers live until the block ends, and the 0 afterwards shows
        // that the mark goes with them.
        CMutexChecker first;
        EXPECT_EQ(0, first.CheckMutex());
        CMutexChecker second;
        EXPECT_EQ(1, second.CheckMutex());
    }
    CMutexChecker again;
    EXPECT_EQ(0, again.CheckMutex());
}

TEST_F(StartupChecksTest, OwnMutexNameTakenByAnotherKindOfObject) {
    // Events and mutexes share one namespace, so creating a mutex under an event's name fails with
    // error 6, invalid handle, which is the code logged below.
    HANDLE squatter = CreateEventW(nullptr, TRUE, FALSE, kOwnMutexName);
    ASSERT_NE(nullptr, squatter);
    CMutexChecker checker;
    EXPECT_EQ(2, checker.CheckMutex());
    CloseHandle(squatter);
    EXPECT_EQ(std::vector<std::wstring>{L"0x00000006"}, standins::LoggedMessages(L"CMutexChecker::CheckMutex"));
}

TEST_F(StartupChecksTest, BackupProductMutexes) {
    const std::wstring name = kBackupAppMutexNames[1];
    // True means that the name is free and the start may go on, without any box.
    EXPECT_TRUE(Boxes(0, [&] { EXPECT_TRUE(ChkExistanceOfMutex(name)); }).empty());

    // A name that cannot be opened as a mutex: the unknown-error box, no log entry of the check.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(nullptr, event);
    const auto boxes = Boxes(1, [&] { EXPECT_FALSE(ChkExistanceOfMutex(name)); });
    CloseHandle(event);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Unknown.", boxes[0].text);
    EXPECT_EQ(L"Disc Wizard", boxes[0].caption);
    EXPECT_TRUE(standins::LoggedMessages(L"ChkExistanceOfMutex").empty());
}

TEST_F(StartupChecksTest, NeededFiles) {
    const std::wstring missing = dir_ / L"missing.exe";
    const std::string start = "[ExecuteAtStart]\r\nFilePath=" + Wide2Utf8(program_) + "\r\n";
    struct Case {
        std::string ini;
        std::wstring logged;
    };
    // The first case stops at the program and logs its full path. In the second the program
    // exists, so the check gets as far as the exclusion list and logs its bare file name.
    const Case cases[] = {
        {"[ExecuteAtStart]\r\nFilePath=" + Wide2Utf8(missing) + "\r\n", missing},
        {start, L"TamselSet_Exclusion.ini"},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        Act(c.ini);
        const auto boxes = Boxes(1, [&] { EXPECT_FALSE(ChkExistanceOfNeedfulFile(act_)); });
        ASSERT_EQ(1u, boxes.size()) << c.ini;
        EXPECT_EQ(L"A file is missing.", boxes[0].text);
        EXPECT_EQ(std::vector<std::wstring>{c.logged}, standins::LoggedMessages(L"ChkExistanceOfNeedfulFile"));
    }
    // The general exclusion list through the backup product's language folder.
    ASSERT_TRUE(standins::SetBackupProductFolder(dir_.Path()));
    // The list is found in steps: the registry gives the product folder, Language.ini there names
    // "lists" as the default folder, and the list lies in that one.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Folder", L"Default", L"lists", (dir_ / L"Language.ini").c_str()));
    ASSERT_TRUE(CreateDirectoryW((dir_ / L"lists").c_str(), nullptr));
    // An empty file is enough, since only its presence is checked.
    ASSERT_TRUE(testsupport::WriteUtf16File(dir_ / L"lists\\TamselSet_Exclusion.ini", L""));
    // The settings file still holds the last case, whose program exists, so the list was all that
    // was lacking.
    EXPECT_TRUE(Boxes(0, [&] { EXPECT_TRUE(ChkExistanceOfNeedfulFile(act_)); }).empty());
}

TEST_F(StartupChecksTest, StorageDriveCountsAsOpenOnlyWithAStartProgram) {
    g_ActRcvDataData.StorageDrive_RegKey = kStorageKey;
    g_ActRcvDataData.StorageDrive_RegValueName = L"DRV";
    ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"C:\\"));
    Act("[ExecuteAtStart]\r\nParameter=/x\r\n");
    EXPECT_FALSE(ChkHideDrvOpened(act_));
    Act("[ExecuteAtStart]\r\nFilePath=" + Wide2Utf8(program_) + "\r\n");
    EXPECT_TRUE(ChkHideDrvOpened(act_));
    wchar_t absent = 0;
    // Looks from Y down to E for a letter whose root cannot be read. If all of them are in use,
    // the assertion after the loop fails.
    for (wchar_t letter = L'Y'; letter > L'D' && !absent; --letter) {
        const wchar_t root[] = {letter, L':', L'\\', 0};
        if (GetFileAttributesW(root) == INVALID_FILE_ATTRIBUTES)
            absent = letter;
    }
    ASSERT_NE(0, absent);
    ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", std::wstring(1, absent)));
    EXPECT_FALSE(ChkHideDrvOpened(act_));
    testsupport::DeleteHklmTree(kStorageKey);
    EXPECT_FALSE(ChkHideDrvOpened(act_));
    // The check only looks at the settings and the drive; it must never run the start program.
    EXPECT_TRUE(standins::Calls(program_).empty());
}

TEST_F(StartupChecksTest, StartAndEndProgramsAreJudgedByTheirExitCodeList) {
    struct Case {
        // Chooses the section written, the function called and the name looked up in the log.
        bool end;
        const char* list;  // null: key absent
        const char* show;  // null: key absent
        const wchar_t* exitCode;
        bool ok;
        const wchar_t* box;  // null: no box
    };
    // Without a list only exit code 0 succeeds, while an empty list accepts nothing, not even 0.
    // Entries that are not numbers are skipped rather than read as 0, so "x,y" rejects 0 and "
    // 0,abc,,3" still accepts 3. The entry -1 matches 4294967295 because both are the same 32
    // bits. ShowErrorMessage=0 suppresses the box but not the failure or its log entry.
    const Case cases[] = {
        {false, nullptr, nullptr, L"0", true, nullptr},
        {false, nullptr, nullptr, L"1", false, L"Start failed.\r\nSorry."},
        {false, "0", "0", L"1", false, nullptr},
        {false, "0,1", nullptr, L"1", true, nullptr},
        {false, "", "0", L"0", false, nullptr},
        {false, "x,y", "0", L"0", false, nullptr},
        {false, "-1", nullptr, L"4294967295", true, nullptr},
        {false, " 0,abc,,3", nullptr, L"3", true, nullptr},
        {true, "0", "0", L"2", false, nullptr},
        {true, "2", nullptr, L"2", true, nullptr},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        const std::string section = c.end ? "[ExecuteAtEnd]\r\n" : "[ExecuteAtStart]\r\n";
        std::string ini = section + "FilePath=" + Wide2Utf8(program_) + "\r\nParameter=/p q\r\n";
        // A null leaves the key out and an empty string writes it without a value; the two give
        // different results.
        if (c.list)
            ini += std::string("SuccessExitCodeList=") + c.list + "\r\n";
        if (c.show)
            ini += std::string("ShowErrorMessage=") + c.show + "\r\n";
        Act(ini);
        ASSERT_TRUE(standins::Control(program_, L"ExitCode", c.exitCode));
        const auto boxes = Boxes(c.box ? 1 : 0, [&] {
            EXPECT_EQ(c.ok, c.end ? DoEndProcessing(lang_, act_) : DoStartProcessing(lang_, act_)) << ini;
        });
        ASSERT_EQ(c.box ? 1u : 0u, boxes.size()) << ini;
        if (c.box) {
            EXPECT_EQ(c.box, boxes[0].text);
            EXPECT_EQ(L"Disc Wizard", boxes[0].caption);
        }
        const std::vector<std::wstring> logged =
            standins::LoggedMessages(c.end ? L"DoEndProcessing" : L"DoStartProcessing");
        // A failed run logs the program's path once, and a successful one logs nothing under that
        // function.
        EXPECT_EQ(c.ok ? std::vector<std::wstring>{} : std::vector<std::wstring>{program_}, logged) << ini;
    }
    const std::wstring line = L"\"" + program_ + L"\" /p q";
    // The calls file is not cleared between cases, so it holds one line for each of the 10; a case
    // added above changes this count. The program is quoted, the parameter is passed on as
    // written.
    EXPECT_EQ(std::vector<std::wstring>(10, line), standins::Calls(program_));
}

TEST_F(StartupChecksTest, NoProgramConfiguredRunsNothingAndAMissingOneIsALackingFile) {
    Act("[ExecuteAtStart]\r\nParameter=/p\r\n");
    EXPECT_TRUE(DoStartProcessing(lang_, act_));
    // The settings have no [ExecuteAtEnd] section at all, which counts as success just like a
    // section without FilePath.
    EXPECT_TRUE(DoEndProcessing(lang_, act_));
    Act("[ExecuteAtEnd]\r\nFilePath=" + Wide2Utf8(dir_ / L"gone.exe") + "\r\n");
    const auto boxes = Boxes(1, [&] { EXPECT_FALSE(DoEndProcessing(lang_, act_)); });
    ASSERT_EQ(1u, boxes.size());
    // A program that is not there brings the general missing-file text, not the "End failed." of
    // its own section.
    EXPECT_EQ(L"A file is missing.", boxes[0].text);
    EXPECT_TRUE(standins::Calls(program_).empty());
}

TEST_F(StartupChecksTest, CommonDialogLibraryFromTheBackupProductStaysLoaded) {
    // The first call has to find no library, so none may lie in the folder of the test program.
    ASSERT_FALSE(testsupport::FileExists(testsupport::BuildPath(L"wizard/tests/KVQCmnDlg.dll")));
    LoadKVQCmnDlgDll_Dummy();
    // The logged message is empty. Entry puts back the seventh field that the profile API drops;
    // without it LoggedMessages would skip this entry and return nothing.
    EXPECT_EQ(std::vector<std::wstring>{L""}, standins::LoggedMessages(L"LoadKVQCmnDlgDll_Dummy"));

    logring::ResetRing();
    // The folder is stored with a trailing backslash here, and the logged path must still have
    // just one before "Common".
    ASSERT_TRUE(standins::SetBackupProductFolder(dir_.Path() + L"\\"));
    const std::wstring library = dir_ / L"Common\\KVQCmnDlg.dll";
    LoadKVQCmnDlgDll_Dummy();
    EXPECT_EQ(std::vector<std::wstring>{library}, standins::LoggedMessages(L"LoadKVQCmnDlgDll_Dummy"));

    ASSERT_TRUE(CreateDirectoryW((dir_ / L"Common").c_str(), nullptr));
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/KVQCmnDlg.dll"), library));
    LoadKVQCmnDlgDll_Dummy();
    // Asking for the handle adds no reference, so the FreeLibrary below gives up the one taken by
    // the load.
    HMODULE loaded = GetModuleHandleW(library.c_str());
    EXPECT_NE(nullptr, loaded);
    ASSERT_EQ(1u, standins::Calls(library).size());
    EXPECT_EQ(L"load ", standins::Calls(library)[0].substr(0, 5));
    // The temporary folder cannot go while the library is loaded; the check itself never frees it.
    if (loaded)
        FreeLibrary(loaded);
}

// The library is looked for only when the program's path fits in 260 characters: a longer one loads
// nothing, neither a library at the root of the current drive nor the backup product's. A library at a
// path of that length stands in for the program file, which Wine cannot start from there.
TEST_F(StartupChecksTest, CommonDialogLibraryOnlyForAProgramPathThatFits) {
    const std::wstring install = dir_ / L"Zarvik";
    const std::wstring library = install + L"\\Common\\KVQCmnDlg.dll";
    ASSERT_TRUE(CreateDirectoryW(install.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((install + L"\\Common").c_str(), nullptr));
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/KVQCmnDlg.dll"), library));
    ASSERT_TRUE(standins::SetBackupProductFolder(install));
    const std::wstring programName = L"\\Quilif.dll";
    for (size_t length : {size_t{261}, size_t{260}}) {  // 261 first, while the library is not loaded yet
        SCOPED_TRACE(length);
        // The program name takes 11 characters with its backslash, so the folders must be 250 and
        // 249 long. Each length has its own base folder, so the two rounds do not share a tree.
        const std::wstring folder =
            standins::FolderOfLength(dir_ / std::to_wstring(length), length - programName.size());
        ASSERT_FALSE(folder.empty());
        const std::wstring program = folder + programName;
        ASSERT_TRUE(
            CopyFileW(testsupport::BuildPath(L"standins/Quilif.dll").c_str(), (L"\\\\?\\" + program).c_str(), FALSE));
        HMODULE module = LoadLibraryW(program.c_str());
        ASSERT_NE(nullptr, module);
        logring::ResetRing();
        // Takes the module whose path is to be measured, which lets a library with a long path
        // stand in for the running program.
        LoadKVQCmnDlgDllFor(module);
        FreeLibrary(module);
        HMODULE loaded = GetModuleHandleW(library.c_str());
        if (length == 261) {
            EXPECT_EQ(nullptr, loaded);
            // 0x7a is 122, the Windows error for a buffer that is too small. The product's library
            // was in place all along, so the path length alone kept it from loading.
            EXPECT_EQ(std::vector<std::wstring>{L"0x0000007a"}, standins::LoggedMessages(L"LoadKVQCmnDlgDll_Dummy"));
        } else {
            EXPECT_NE(nullptr, loaded);
            // At 260 characters the path still fits: the library loads and nothing is logged.
            EXPECT_TRUE(standins::LoggedMessages(L"LoadKVQCmnDlgDll_Dummy").empty());
        }
        if (loaded)
            FreeLibrary(loaded);
    }
}

}  // namespace
