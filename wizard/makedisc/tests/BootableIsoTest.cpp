// The bootable-ISO route: when it is taken, the work folder and the ISO's name, the free-space limit, the
// mastering tool's arguments, run and result, and the deletion of the work folder.
#include <gtest/gtest.h>
#include <windows.h>

#include "BoxWatcher.h"
#include "LogReader.h"
#include "MakeDiscFixture.h"
#include "StandIns.h"
#include "core/ini/Settings.h"
#include "winutil/Files.h"

using namespace discsettest;
using namespace makedisctest;

namespace {

// Every check of CreateBootableIso's own log lines asks LoggedMessages for this name, so it has to
// match the one the function logs under.
constexpr wchar_t kCreateIso[] = L"MkDiscDlg::CreateBootableIso";

class BootableIso : public MakeDiscTest {
  protected:
    void SetUp() override {
        MakeDiscTest::SetUp();
        data_ = dir_ / L"boot data";
        ASSERT_TRUE(MakeFolder(data_));
        ASSERT_TRUE(MakeFile(data_ + L"\\setup.exe", "setup"));
        ASSERT_TRUE(MakeFile(dir_ / L"etfsboot.com", "boot"));
        tool_ = dir_ / L"oscdimg.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_oscdimg.exe"), tool_));
        // The three fields are filled in this order: boot file, source folder, ISO. The quotes
        // belong to the format, and the source folder's name has a space to need them.
        g_ActRcvDataData.ParamForOscdimg = L"-b\"%s\" \"%s\" \"%s\"";
        g_ActOptclDiscData.BD1_Size = 1;  // MiB
    }
    void TearDown() override {
        // The copied tool lies in the test program's folder, outside dir_, so it is removed here,
        // which also happens when an ASSERT ends the test early. In a test that set no path the
        // call merely fails.
        DeleteFileW(besideProgram_.c_str());
        MakeDiscTest::TearDown();
    }
    // A work folder and ISO name as the page makes them before the worker runs.
    void MakeIsoPath() {
        ASSERT_TRUE(MkDiscDlg::CreateBootableIsoPath());
        ASSERT_FALSE(g_bootIsoPath.empty());
    }
    // Cuts g_bootIsoPath at its last backslash: a path ending in \QVZ202123145789\QVZ1.iso gives
    // the part up to and including QVZ202123145789, with no backslash after it.
    std::wstring WorkFolder() const { return g_bootIsoPath.substr(0, g_bootIsoPath.rfind(L'\\')); }

    std::wstring data_;
    std::wstring tool_;
    std::wstring besideProgram_;
};

TEST_F(BootableIso, TheRouteIsTakenForBootableBluRayDiscsWithTheToolBesideTheProgram) {
    std::wstring programFolder;
    ASSERT_EQ(0u, winutil::GetModuleFolderPath(nullptr, &programFolder));
    const std::wstring expectedTool = programFolder + L"\\oscdimg.exe";
    // Stored before the first copy is made, so that TearDown knows the path whichever ASSERT ends
    // the test.
    besideProgram_ = expectedTool;
    struct Case {
        const char* name;
        bool tool;
        int kind;
        int discType;
        bool taken;
    };
    // Three conditions must hold together: the tool is there, the kind is Files_Bootable and the
    // disc is a BD. Each row expected false breaks just one of them, so no condition can hide the
    // loss of another.
    const Case cases[] = {
        {"BD1 bootable with the tool", true, TaskType_Files_Bootable, BD1, true},
        {"BD4 bootable with the tool", true, TaskType_Files_Bootable, BD4, true},
        {"DVD2 bootable with the tool", true, TaskType_Files_Bootable, DVD2, false},
        {"DVD1 bootable with the tool", true, TaskType_Files_Bootable, DVD1, false},
        {"BD2 files with the tool", true, TaskType_Files, BD2, false},
        {"BD2 image with the tool", true, TaskType_Image, BD2, false},
        {"BD1 bootable without the tool", false, TaskType_Files_Bootable, BD1, false},
    };
    for (const Case& c : cases) {
        // Removes the copy of the row before. Without this the last row, which is to run without
        // the tool, would still find it.
        DeleteFileW(besideProgram_.c_str());
        if (c.tool) {
            ASSERT_TRUE(testsupport::CopyFileTo(tool_, besideProgram_));
        }
        // A value that no call would return: the check below then shows that the path is written
        // also when the answer is false.
        std::wstring toolPath = L"unset";
        EXPECT_EQ(c.taken, MkDiscDlg::IsBootableIsoNeeded(Block(FilesDisc(data_, c.kind), c.discType), &toolPath))
            << c.name;
        EXPECT_EQ(expectedTool, toolPath) << c.name;
    }
    // A folder of the tool's name is not the tool.
    DeleteFileW(besideProgram_.c_str());
    ASSERT_TRUE(MakeFolder(besideProgram_));
    std::wstring toolPath;
    EXPECT_FALSE(MkDiscDlg::IsBootableIsoNeeded(Block(FilesDisc(data_, TaskType_Files_Bootable), BD1), &toolPath));
    // DeleteFileW in TearDown cannot remove a folder, so this one is removed here.
    RemoveDirectoryW(besideProgram_.c_str());
}

TEST_F(BootableIso, TheWorkFolderIsNamedByTheMomentAndNeverEntersANameTaken) {
    SYSTEMTIME when = {};
    when.wYear = 2021;
    when.wMonth = 2;
    when.wDay = 3;
    when.wHour = 14;
    when.wMinute = 5;
    when.wSecond = 7;
    when.wMilliseconds = 89;
    ASSERT_TRUE(MkDiscDlg::CreateBootableIsoPathAt(when));
    // Known by its final path.
    const std::wstring folder = FinalTemp() + L"\\QVZ202123145789";
    // The fields are joined without leading zeros: 2021, 2, 3, 14, 5, 7 and 89 give 202123145789.
    // Two moments can therefore share a name, as January 11 and November 1 both give 111 for month
    // and day, and a taken name must be expected.
    ASSERT_EQ(folder, WorkFolder());
    const std::wstring name = g_bootIsoPath.substr(folder.size() + 1);
    EXPECT_EQ(L"QVZ", name.substr(0, 3));
    EXPECT_EQ(L".iso", name.substr(name.size() - 4));
    // The system made the empty ".tmp" that reserved the name; the ISO itself is not there yet.
    const std::vector<std::wstring> reserved = {name.substr(0, name.size() - 3) + L"tmp"};
    // Dropping the last three letters keeps the dot, so the name ending in .iso becomes the same
    // name ending in .tmp. Comparing the whole listing also proves that nothing else is in the
    // folder.
    EXPECT_EQ(reserved, NamesIn(folder));

    // The name can be foretold from the clock. Taken by a second attempt within the same millisecond, or by
    // the user's file or folder under the names that follow, it is left as it is and the next free one made.
    const std::wstring first = g_bootIsoPath;
    // The plain name is still held by the first call's folder. With a file under _1 and a folder
    // that is not empty under _2, the first free name is _3, and both kinds of obstacle have been
    // passed on the way.
    ASSERT_TRUE(MakeFile(Temp() + L"\\QVZ202123145789_1", "theirs"));
    ASSERT_TRUE(MakeFolder(Temp() + L"\\QVZ202123145789_2"));
    ASSERT_TRUE(MakeFile(Temp() + L"\\QVZ202123145789_2\\theirs.iso", "theirs"));
    logring::ResetRing();
    ASSERT_TRUE(MkDiscDlg::CreateBootableIsoPathAt(when));
    EXPECT_EQ(FinalTemp() + L"\\QVZ202123145789_3", WorkFolder());
    // Passing over a taken name is ordinary and leaves no log line.
    EXPECT_TRUE(LoggedMessages(L"MkDiscDlg::CreateBootableIsoPath").empty());
    EXPECT_EQ(reserved, NamesIn(folder));
    EXPECT_EQ("theirs", ReadBytes(Temp() + L"\\QVZ202123145789_1"));
    EXPECT_EQ(std::vector<std::wstring>{L"theirs.iso"}, NamesIn(Temp() + L"\\QVZ202123145789_2"));
    EXPECT_EQ("theirs", ReadBytes(Temp() + L"\\QVZ202123145789_2\\theirs.iso"));
    // The clean-up works on whatever g_bootIsoPath names, so the second folder goes first; then
    // the saved path is put back for the first one.
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    g_bootIsoPath = first;
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();

    // The clock's own moment.
    g_bootIsoPath.clear();
    MakeIsoPath();
    EXPECT_EQ(FinalTemp(), WorkFolder().substr(0, FinalTemp().size()));
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
}

TEST_F(BootableIso, FreeSpaceBelowAtAndAboveTheLimit) {
    const ULONGLONG gib = 1ull << 30;
    struct Case {
        ULONGLONG freeBytes;
        DWORD required;
        bool enough;
    };
    // The requirement is in GiB and reaching it exactly is enough: 26843545600 is 25 GiB written
    // out. The rows for 4 GiB catch a product taken in 32 bits, where 4 * 2^30 wraps to 0 and any
    // free space would do. The last row does the same for the largest DWORD, whose product still
    // fits in 64 bits.
    const Case cases[] = {
        {25 * gib, 25, true},       {25 * gib - 1, 25, false},
        {26843545600ull, 25, true}, {0, 0, true},
        {4 * gib, 4, true},         {4 * gib - 1, 4, false},
        {~0ull, 0xffffffffu, true}, {0xffffffffull * gib - 1, 0xffffffffu, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.enough, MkDiscDlg::IsFreeSizeEnough(c.freeBytes, c.required)) << c.freeBytes << " " << c.required;

    MakeIsoPath();
    g_ActRcvDataData.FreeSizeToMakeIsoForBD_GB = 0;
    EXPECT_TRUE(MkDiscDlg::CheckFreeSizeToCreateBootableIso());
    // No real volume has this much free, so the answer is false on any machine. Too little space
    // is a plain answer and is not logged.
    g_ActRcvDataData.FreeSizeToMakeIsoForBD_GB = 0xffffffffu;
    EXPECT_FALSE(MkDiscDlg::CheckFreeSizeToCreateBootableIso());
    EXPECT_TRUE(LoggedMessages(L"MkDiscDlg::CheckFreeSizeToCreateBootableIso").empty());
}

TEST_F(BootableIso, OnlyAFormatWithExactlyThreeStringFieldsIsUsed) {
    struct Case {
        std::wstring format;
        bool ok;
        std::wstring arguments;
    };
    // "%%" is a literal percent sign and does not count as a field. Everything else that starts
    // with a percent sign must be exactly "%s": another type, a width prefix as in "%ls", a
    // capital S, a percent sign at the end or one before a space refuses the whole format, since a
    // field without a matching argument would read memory that is not its own.
    const Case cases[] = {
        {L"-b\"%s\" \"%s\" \"%s\"", true, L"-b\"B\" \"S\" \"I\""},
        {L"-n -o -m -lREC%%1 -bootdata:1#p0,e,b%s %s %s", true, L"-n -o -m -lREC%1 -bootdata:1#p0,e,bB S I"},
        {L"%s%s%s%%", true, L"BSI%"},
        {L"", false, L""},
        {L"%s %s", false, L""},
        {L"%s %s %s %s", false, L""},
        {L"%d %s %s %s", false, L""},
        {L"%s %s %ls", false, L""},
        {L"%s %s %s %", false, L""},
        {L"%S %s %s", false, L""},
        {L"100% %s %s %s", false, L""},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a refused format is seen to leave the result empty.
        std::wstring arguments;
        EXPECT_EQ(c.ok, MkDiscDlg::FormatOscdimgArguments(c.format, L"B", L"S", L"I", &arguments)) << c.format;
        EXPECT_EQ(c.arguments, arguments) << c.format;
    }
}

TEST_F(BootableIso, TheToolRunsWithTheFilledArgumentsAndItsResultIsChecked) {
    // Must come before the table below, which copies g_bootIsoPath into the expected log lines.
    MakeIsoPath();
    const ULONGLONG limit = 1048576;
    struct Case {
        const char* name;
        std::wstring format;
        std::wstring exitCode;
        std::wstring isoSize;
        bool ran;
        bool ok;
        bool box;
        std::vector<std::wstring> logged;
    };
    const std::wstring source = data_;
    // The size is compared only after the tool ended with 0; exit code 5 is logged with the source
    // and the ISO path, and no box is shown. The two numbers for an ISO too large are the limit
    // and the size, each as high and low half: 1048577 is 0x00000000, 0x00100001.
    const Case cases[] = {
        {"an ISO of the writable size", L"-b\"%s\" \"%s\" \"%s\"", L"0", std::to_wstring(limit), true, true, false, {}},
        {"one byte over",
         L"-b\"%s\" \"%s\" \"%s\"",
         L"0",
         std::to_wstring(limit + 1),
         true,
         false,
         true,
         {L"0x00000000, 0x00100000", L"0x00000000, 0x00100001"}},
        {"no ISO made still passes here", L"-b\"%s\" \"%s\" \"%s\"", L"0", L"-1", true, true, false, {}},
        {"the tool fails",
         L"-b\"%s\" \"%s\" \"%s\"",
         L"5",
         L"0",
         true,
         false,
         false,
         {L"0x00000005", source, g_bootIsoPath}},
        {"a format with two fields is not run", L"-b%s %s", L"0", L"0", false, false, false, {L"-b%s %s"}},
        {"the default empty format is not run", L"", L"0", L"0", false, false, false, {L""}},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        DeleteFileW((tool_ + L".calls").c_str());
        // The row without an ISO follows the one that is a byte over. An ISO left from that row
        // would be measured again and fail this one.
        DeleteFileW(g_bootIsoPath.c_str());
        g_ActRcvDataData.ParamForOscdimg = c.format;
        ASSERT_TRUE(standins::Control(tool_, L"ExitCode", c.exitCode));
        ASSERT_TRUE(standins::Control(tool_, L"IsoSize", c.isoSize));
        if (c.box)
            testsupport::OwnBoxes().Expect({IDOK});
        // The source folder loses its trailing backslashes.
        EXPECT_EQ(c.ok, MkDiscDlg::CreateBootableIso(data_ + L"\\\\", tool_, dir_ / L"etfsboot.com", BD1)) << c.name;
        const std::vector<testsupport::SeenBox> boxes = testsupport::OwnBoxes().Take();
        EXPECT_EQ(c.box ? 1u : 0u, boxes.size()) << c.name;
        if (c.box && boxes.size() == 1) {
            EXPECT_EQ(L"Brenlow", boxes[0].caption);
            EXPECT_EQ(L"The size of one file in the specified folder is over the writable size of the disc.",
                      boxes[0].text);
        }
        EXPECT_EQ(c.logged, LoggedMessages(kCreateIso)) << c.name;
        const std::vector<std::wstring> calls = standins::Calls(tool_);
        if (!c.ran) {
            EXPECT_TRUE(calls.empty()) << c.name;
            continue;
        }
        // The recorded command line starts with the quoted tool path. The source has lost both
        // backslashes; a single one left before the closing quote would, by the usual Windows
        // argument rules, make that quote part of the path.
        EXPECT_EQ((std::vector<std::wstring>{L"\"" + tool_ + L"\" -b\"" + dir_ / L"etfsboot.com" + L"\" \"" + data_ +
                                             L"\" \"" + g_bootIsoPath + L"\""}),
                  calls)
            << c.name;
    }

    // A tool that is not there.
    logring::ResetRing();
    // A valid format, so that the failure comes from starting the tool and not from the check of
    // the format.
    g_ActRcvDataData.ParamForOscdimg = L"%s %s %s";
    EXPECT_FALSE(MkDiscDlg::CreateBootableIso(data_, dir_ / L"absent.exe", dir_ / L"etfsboot.com", BD1));
    EXPECT_EQ(std::vector<std::wstring>{dir_ / L"absent.exe" + L", " + dir_ / L"etfsboot.com" + L" " + data_ + L" " +
                                        g_bootIsoPath},
              LoggedMessages(kCreateIso));
}

TEST_F(BootableIso, TheWorkFolderIsDeletedWithTheFilesItWasMadeFor) {
    MakeIsoPath();
    const std::wstring folder = WorkFolder();
    ASSERT_TRUE(MakeFile(g_bootIsoPath, "iso"));
    // Windows refuses to delete a read-only file, so the clean-up has to clear the attribute
    // before the ISO can go.
    SetFileAttributesW(g_bootIsoPath.c_str(), FILE_ATTRIBUTE_READONLY);
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    // A folder can be removed only when empty, so its absence shows that the ISO and the ".tmp"
    // that reserved its name are both gone.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"DeleteWorkFolderToMakeBootableIso"},
              LoggedMessages(L"MkDiscDlg::DeleteWorkFolderToMakeBootableIso"));

    // Nothing to delete without a path; a folder already cleaned up is no longer the wizard's, which is logged.
    logring::ResetRing();
    const std::wstring gone = g_bootIsoPath;
    g_bootIsoPath.clear();
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    EXPECT_EQ(std::vector<std::wstring>{L"DeleteWorkFolderToMakeBootableIso"},
              LoggedMessages(L"MkDiscDlg::DeleteWorkFolderToMakeBootableIso"));
    logring::ResetRing();
    g_bootIsoPath = gone;
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    // The line that each call logs, and one more for the folder that is no longer known.
    EXPECT_EQ(2u, LoggedMessages(L"MkDiscDlg::DeleteWorkFolderToMakeBootableIso").size());
}

}  // namespace
