// Split runs of an image disc: the real splitter on small images, and the program stand-in as a splitter
// that fails or makes no pieces, to see every run's command line and each failure.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include "LogReader.h"
#include "MakeDiscFixture.h"
#include "StandIns.h"
#include "core/ini/Settings.h"

using namespace discsettest;
using namespace makedisctest;

namespace {

constexpr wchar_t kMake[] = L"MkDiscDlg::MakeSplitWimFile";

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

class SplitRuns : public MakeDiscTest {
  protected:
    void SetUp() override {
        MakeDiscTest::SetUp();
        data_ = dir_ / L"recovery data";  // a blank in every image path
        g_ActRcvDataData.Inf_ImageInfo_32.clear();
        g_ActRcvDataData.Inf_ImageInfo_64.clear();
        g_ActRcvDataData.WimHashFileName = L"recovery.hash";
        g_ActAppData.SplitWimToolSccssExitCodeList = L"0";
        made_.assign(MkDiscDlg::kMadeFileCapacity, std::wstring());
    }
    std::wstring T(const std::wstring& name) const { return Temp() + L"\\" + name; }
    // The program stand-in as the splitter, in the test's folder so its record is the test's own.
    std::wstring StandInSplitter() {
        const std::wstring tool = dir_ / L"splitter.exe";
        EXPECT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_program.exe"), tool));
        g_ActAppData.SplitWimToolPath = tool;
        return tool;
    }
    // 1 MiB pieces of a 3 MiB image on 3 MiB discs: pieces 1 and 2 (with the hash file) on disc 0, 3 on disc 1.
    void ThreePieces() {
        g_ActRcvDataData.SplitWimFileSize_MB = 1;
        g_ActOptclDiscData.DVD1_Size = 3;
        ASSERT_TRUE(MakeRecoveryFolder(data_, 3 * 1048576));
    }
    void MakePieces(const std::vector<std::wstring>& names) {
        for (const std::wstring& name : names)
            ASSERT_TRUE(MakeFile(T(name), "piece"));
    }
    bool Split(DWORD discNumber) {
        DiscData disc = FilesDisc(data_, TaskType_Image);
        disc.DiscNumber = discNumber;
        return MkDiscDlg::MakeSplitWimFile(&Block(disc, DVD1), &count_, made_.data(), MkDiscDlg::kMadeFileCapacity);
    }
    std::vector<std::wstring> Made() const { return std::vector<std::wstring>(made_.begin(), made_.begin() + count_); }
    std::wstring Args(DWORD index, bool hash) const {
        return L"/Split /WimFile:\"" + data_ + L"\\recovery.wim\" /SplitDir:\"" + Temp() + L"\" /index:" +
               std::to_wstring(index) + (hash ? L" /HashFile:\"" + T(L"recovery.hash") + L"\"" : L"") + L" /log:\"" +
               MkDiscDlg::SplitToolLogPath() + L"\"";
    }

    std::wstring data_;
    DWORD count_ = 77;
    std::vector<std::wstring> made_;
};

TEST_F(SplitRuns, TheRealSplitterMakesThePieceItsInfoAndTheHashFile) {
    // The log folder is missing on a clean machine; the wizard makes it before the first run.
    const std::wstring logPath = MkDiscDlg::SplitToolLogPath();
    const std::wstring logFolder = logPath.substr(0, logPath.rfind(L'\\'));
    ASSERT_EQ(L"\\Orvelle\\Zarvik\\Brenlow\\Harlune.log", logPath.substr(logPath.size() - 35));
    ASSERT_EQ(L':', logPath[1]);
    testsupport::RemoveTree(logFolder);

    ASSERT_TRUE(MakeRecoveryFolder(data_, 0));
    const std::string image = Pattern(300000);
    ASSERT_TRUE(MakeFile(data_ + L"\\recovery.wim", image));
    // Another image found first by a name search is not the planned one.
    ASSERT_TRUE(MakeFile(data_ + L"\\aaa.wim", "other"));
    g_ActAppData.SplitWimToolPath = testsupport::ProgramPath(L"splitter/Harlune.exe");

    ASSERT_TRUE(Split(0)) << testing::PrintToString(LoggedMessages(kMake));
    EXPECT_TRUE(LoggedFunctions().empty());
    EXPECT_EQ((std::vector<std::wstring>{T(L"recovery.hash"), T(L"recovery.tzr"), T(L"recovery.tzr.inf")}), Made());
    EXPECT_EQ(image, ReadBytes(T(L"recovery.tzr")));
    EXPECT_EQ((std::vector<std::wstring>{L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"}), NamesIn(Temp()));
    EXPECT_TRUE(testsupport::FileExists(logPath));
}

TEST_F(SplitRuns, OneRunPerPieceOfTheDiscAndTheHashFileOnlyOnTheFirst) {
    ThreePieces();
    const std::wstring tool = StandInSplitter();
    MakePieces({L"recovery.tzr", L"recovery.tzr.inf", L"recovery.002", L"recovery.002.inf", L"recovery.003",
                L"recovery.003.inf"});
    ASSERT_TRUE(Split(0));
    EXPECT_EQ(
        (std::vector<std::wstring>{L"\"" + tool + L"\" " + Args(1, true), L"\"" + tool + L"\" " + Args(2, false)}),
        standins::Calls(tool));
    EXPECT_EQ((std::vector<std::wstring>{T(L"recovery.hash"), T(L"recovery.tzr"), T(L"recovery.tzr.inf"),
                                         T(L"recovery.002"), T(L"recovery.002.inf")}),
              Made());

    DeleteFileW((tool + L".calls").c_str());
    ASSERT_TRUE(Split(1));
    EXPECT_EQ((std::vector<std::wstring>{L"\"" + tool + L"\" " + Args(3, false)}), standins::Calls(tool));
    EXPECT_EQ((std::vector<std::wstring>{T(L"recovery.003"), T(L"recovery.003.inf")}), Made());

    // With no hash-file name no run gets one, and no entry is taken for it.
    g_ActRcvDataData.WimHashFileName.clear();
    DeleteFileW((tool + L".calls").c_str());
    ASSERT_TRUE(Split(0));
    EXPECT_EQ(
        (std::vector<std::wstring>{L"\"" + tool + L"\" " + Args(1, false), L"\"" + tool + L"\" " + Args(2, false)}),
        standins::Calls(tool));
}

TEST_F(SplitRuns, ExitCodesAndMissingFilesAfterARun) {
    ThreePieces();
    const std::wstring tool = StandInSplitter();
    struct Case {
        const char* name;
        std::wstring codes;
        std::wstring exitCode;
        std::vector<std::wstring> pieces;
        bool ok;
        std::vector<std::wstring> logged;
    };
    const std::wstring a1 = tool + L", " + Args(1, true);
    const Case cases[] = {
        {"code in the list",
         L"0",
         L"0",
         {L"recovery.tzr", L"recovery.tzr.inf", L"recovery.002", L"recovery.002.inf"},
         true,
         {}},
        {"code 1 not in the list", L"0", L"1", {L"recovery.tzr", L"recovery.tzr.inf"}, false, {a1, L"0x00000001"}},
        {"code 1 in the list 0,1",
         L"0,1",
         L"1",
         {L"recovery.tzr", L"recovery.tzr.inf", L"recovery.002", L"recovery.002.inf"},
         true,
         {}},
        {"a negative code in the list",
         L"-2",
         L"-2",
         {L"recovery.tzr", L"recovery.tzr.inf", L"recovery.002", L"recovery.002.inf"},
         true,
         {}},
        {"no piece made", L"0", L"0", {}, false, {T(L"recovery.tzr")}},
        {"the info file missing", L"0", L"0", {L"recovery.tzr"}, false, {T(L"recovery.tzr.inf")}},
        {"the second piece missing", L"0", L"0", {L"recovery.tzr", L"recovery.tzr.inf"}, false, {T(L"recovery.002")}},
        {"an empty success list runs nothing", L"", L"0", {}, false, {L""}},
        {"a success list without a number", L"x", L"0", {}, false, {L"x"}},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        for (const std::wstring& name : NamesIn(Temp()))
            DeleteFileW(T(name).c_str());
        DeleteFileW((tool + L".calls").c_str());
        MakePieces(c.pieces);
        g_ActAppData.SplitWimToolSccssExitCodeList = c.codes;
        ASSERT_TRUE(standins::Control(tool, L"ExitCode", c.exitCode));
        EXPECT_EQ(c.ok, Split(0)) << c.name;
        EXPECT_EQ(c.logged, LoggedMessages(kMake)) << c.name;
        if (c.codes.empty() || c.codes == L"x") {
            EXPECT_TRUE(standins::Calls(tool).empty()) << c.name;
            EXPECT_EQ(0u, count_) << c.name;
        } else {
            // Every file asked for is in the list, also those of a failed run.
            EXPECT_LE(3u, count_) << c.name;
            EXPECT_EQ(T(L"recovery.hash"), made_[0]) << c.name;
        }
    }
}

TEST_F(SplitRuns, WhatFailsBeforeAnyRun) {
    ThreePieces();
    struct Case {
        const char* name;
        std::wstring tool;
        std::vector<std::wstring> logged;
    };
    const Case cases[] = {
        {"no splitter configured", L"", {L""}},
        {"the splitter missing", dir_ / L"absent.exe", {dir_ / L"absent.exe"}},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        g_ActAppData.SplitWimToolPath = c.tool;
        EXPECT_FALSE(Split(0)) << c.name;
        EXPECT_EQ(c.logged, LoggedMessages(kMake)) << c.name;
        EXPECT_EQ(0u, count_) << c.name;
    }

    // A piece size of 0 plans nothing, so nothing is split.
    StandInSplitter();
    logring::ResetRing();
    g_ActRcvDataData.SplitWimFileSize_MB = 0;
    EXPECT_FALSE(Split(0));
    EXPECT_TRUE(standins::Calls(g_ActAppData.SplitWimToolPath).empty());
    EXPECT_EQ(std::vector<std::wstring>{data_ + L", 0x00000000"}, LoggedMessages(kMake));
    g_ActRcvDataData.SplitWimFileSize_MB = 1;

    // The image the plan names must be there; another image does not stand in for it.
    logring::ResetRing();
    ASSERT_TRUE(MoveFileW((data_ + L"\\recovery.wim").c_str(), (data_ + L"\\other.wim").c_str()));
    EXPECT_FALSE(Split(0));
    EXPECT_TRUE(standins::Calls(g_ActAppData.SplitWimToolPath).empty());
    EXPECT_EQ(std::vector<std::wstring>{data_ + L"\\recovery.wim"}, LoggedMessages(L"TamselSet::GetRcvDataInfo"));
}

TEST_F(SplitRuns, PlanEntriesLongerThanAPathAreRefused) {
    // A temporary folder so deep that a piece's name still fits a path but its info file's does not.
    std::wstring deep = dir_.Path();
    const size_t rest = 244 - deep.size();
    const size_t segments = (rest + 50) / 51;
    for (size_t i = 0; i < segments; ++i)
        deep += L"\\" + std::wstring((rest - segments) / segments + (i < (rest - segments) % segments ? 1 : 0), L'd');
    ASSERT_EQ(244u, deep.size());
    for (size_t at = dir_.Path().size(); (at = deep.find(L'\\', at + 1)) != std::wstring::npos;)
        ASSERT_TRUE(MakeFolder(deep.substr(0, at)));
    ASSERT_TRUE(MakeFolder(deep));
    SetEnvironmentVariableW(L"TMP", deep.c_str());
    SetEnvironmentVariableW(L"TEMP", deep.c_str());
    ASSERT_TRUE(MakeRecoveryFolder(data_, 1000));
    StandInSplitter();

    EXPECT_FALSE(Split(0));
    EXPECT_TRUE(standins::Calls(g_ActAppData.SplitWimToolPath).empty());
    EXPECT_EQ(std::vector<std::wstring>{deep + L"\\recovery.tzr.inf"},
              LoggedMessages(L"MkDiscDlg::GetImageFilePathsInTargetDisc"));
    // The list writer refuses the same disc.
    const std::wstring list = dir_ / L"list.tmp";
    EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list, DVD1, L"Action.ini", FilesDisc(data_, TaskType_Image)));
}

TEST_F(SplitRuns, ArgumentsQuoteEveryPathAndKeepADriveRootAbsolute) {
    struct Case {
        const char* name;
        std::wstring folder;
        std::wstring hash;
        std::wstring arguments;
        std::wstring parsedFolder;
    };
    const Case cases[] = {
        {"plain", L"C:\\Temp dir", L"",
         L"/Split /WimFile:\"C:\\a b\\r.wim\" /SplitDir:\"C:\\Temp dir\" /index:2 "
         L"/log:\"C:\\log\\H.log\"",
         L"C:\\Temp dir"},
        {"with hash", L"C:\\T", L"C:\\T\\h.dat",
         L"/Split /WimFile:\"C:\\a b\\r.wim\" /SplitDir:\"C:\\T\" /index:2 /HashFile:\"C:\\T\\h.dat\" "
         L"/log:\"C:\\log\\H.log\"",
         L"C:\\T"},
        {"drive root", L"X:", L"",
         L"/Split /WimFile:\"C:\\a b\\r.wim\" /SplitDir:\"X:\\\\\" /index:2 "
         L"/log:\"C:\\log\\H.log\"",
         L"X:\\"},
        {"a trailing backslash", L"X:\\T\\", L"",
         L"/Split /WimFile:\"C:\\a b\\r.wim\" /SplitDir:\"X:\\T\\\\\" /index:2 "
         L"/log:\"C:\\log\\H.log\"",
         L"X:\\T\\"},
    };
    for (const Case& c : cases) {
        const std::wstring arguments =
            MkDiscDlg::SplitArguments(L"C:\\a b\\r.wim", c.folder, 2, c.hash, L"C:\\log\\H.log");
        EXPECT_EQ(c.arguments, arguments) << c.name;
        // The splitter's own parsing sees the folder whole, with its backslash, and the log as its own value.
        int argc = 0;
        wchar_t** argv = CommandLineToArgvW((L"Harlune.exe " + arguments).c_str(), &argc);
        ASSERT_NE(nullptr, argv);
        EXPECT_EQ(c.hash.empty() ? 6 : 7, argc) << c.name;
        EXPECT_EQ(L"/SplitDir:" + c.parsedFolder, std::wstring(argv[3])) << c.name;
        EXPECT_EQ(L"/log:C:\\log\\H.log", std::wstring(argv[argc - 1])) << c.name;
        LocalFree(argv);
    }
}

TEST_F(SplitRuns, PiecesAndTheHashFileAmongTheEntries) {
    g_ActRcvDataData.WimHashFileName = L"Recovery.007";
    const std::vector<std::wstring> entries = {
        L"C:\\d\\recovery.inf",     L"C:\\d\\recovery.kq",  L"C:\\t\\RECOVERY.007", L"C:\\t\\recovery.TZR",
        L"C:\\t\\recovery.tzr.inf", L"C:\\t\\recovery.002", L"C:\\t\\recovery.000", L"C:\\t\\recovery.abc",
        L"C:\\t.012\\noext",        L"C:\\t\\x.0105",       L"C:\\t\\recovery.007",
    };
    std::wstring hash = L"untouched";
    MkDiscDlg::FindWimHashFile(entries, &hash);
    EXPECT_EQ(L"C:\\t\\RECOVERY.007", hash);
    std::vector<MkDiscDlg::SplitPiece> pieces;
    ASSERT_TRUE(MkDiscDlg::GetTargetSplitWimFileData(entries, hash, &pieces));
    std::vector<std::pair<std::wstring, DWORD>> got;
    for (const MkDiscDlg::SplitPiece& piece : pieces)
        got.emplace_back(piece.Path, piece.Index);
    EXPECT_EQ((std::vector<std::pair<std::wstring, DWORD>>{{L"C:\\t\\recovery.TZR", 1},
                                                           {L"C:\\t\\recovery.002", 2},
                                                           {L"C:\\t\\x.0105", 105},
                                                           {L"C:\\t\\recovery.007", 7}}),
              got);

    g_ActRcvDataData.WimHashFileName.clear();
    hash = L"untouched";
    MkDiscDlg::FindWimHashFile(entries, &hash);
    EXPECT_EQ(L"untouched", hash);
}

}  // namespace
