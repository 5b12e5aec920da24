// Split runs of an image disc: the real splitter on small images, and the splitter stand-in that fails or
// leaves files out, to see every run's command line and each failure; the pieces' own folder, and the hash
// file and the made files never naming the recovery data.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include "LogReader.h"
#include "MakeDiscFixture.h"
#include "StandIns.h"
#include "core/ini/Settings.h"
#include "makedisc/MkDiscRules.h"
#include "winutil/Handles.h"

using namespace discsettest;
using namespace makedisctest;

namespace {

constexpr wchar_t kMake[] = L"MkDiscDlg::MakeSplitWimFile";
constexpr ULONGLONG kMiB = 1048576;
constexpr ULONGLONG S = 2048 * kMiB;

ULONGLONG SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// An info file as the splitter writes it.
std::string InfoText(const std::string& baseHash,
                     const std::string& pieceHash,
                     const std::string& count,
                     const std::string& index) {
    return "[SplitFileInfo]\r\nBaseWimHash=" + baseHash + "\r\nSplitDataHash=" + pieceHash + "\r\nSplitNum=" + count +
           "\r\nIndex=" + index + "\r\n";
}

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
    // A file of the last split's piece folder.
    std::wstring P(const std::wstring& name) const { return g_pieceFolder + L"\\" + name; }
    // The splitter stand-in, in the test's folder so its record is the test's own.
    std::wstring StandInSplitter() {
        const std::wstring tool = dir_ / L"splitter.exe";
        EXPECT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_splitter.exe"), tool));
        g_ActAppData.SplitWimToolPath = tool;
        return tool;
    }
    // Three pieces of a sparse image on DVDs: pieces 1 and 2 (with the hash file) on disc 0, 3 on disc 1.
    void ThreePieces() {
        g_ActOptclDiscData.DVD1_Size = 4300;
        ASSERT_TRUE(MakeRecoveryFolder(data_, 2 * S + kMiB));
    }
    std::wstring Image() const { return data_ + L"\\recovery.wim"; }
    // Files of an earlier run that crashed, in the temporary folder itself.
    void MakeStaleFiles() {
        for (const wchar_t* name : {L"recovery.tzr", L"recovery.tzr.inf", L"recovery.hash"})
            ASSERT_TRUE(MakeFile(T(name), "stale"));
    }
    void ExpectStaleFilesOnly() {
        EXPECT_EQ((std::vector<std::wstring>{L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"}), NamesIn(Temp()));
        for (const wchar_t* name : {L"recovery.tzr", L"recovery.tzr.inf", L"recovery.hash"})
            EXPECT_EQ("stale", ReadBytes(T(name)));
    }
    // Every file of the recovery data folder with its size and its first bytes.
    std::vector<std::pair<std::wstring, std::string>> DataFiles() const {
        std::vector<std::pair<std::wstring, std::string>> files;
        for (const std::wstring& name : NamesIn(data_)) {
            const std::wstring path = data_ + L"\\" + name;
            handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
            char head[16] = {};
            DWORD got = 0;
            if (file)
                ReadFile(file.Get(), head, sizeof head, &got, nullptr);
            files.emplace_back(name, std::to_string(SizeOf(path)) + ": " + std::string(head, got));
        }
        return files;
    }
    // The split of a disc of the set planned when the image had `plannedSize` bytes (by default as it has).
    bool Split(DWORD discNumber, ULONGLONG plannedSize = ~0ull) {
        DiscData disc = PlannedImageDisc(data_, DVD1, discNumber);
        if (plannedSize != ~0ull)
            disc.ImageSize = plannedSize;
        return Split(disc);
    }
    // The split of a disc planned earlier.
    bool Split(const DiscData& disc) {
        return MkDiscDlg::MakeSplitWimFile(&Block(disc, DVD1), &count_, made_.data(), MkDiscDlg::kMadeFileCapacity);
    }
    static std::wstring BaseHashOf(const std::wstring& infoPath) {
        wchar_t hash[128] = {};
        GetPrivateProfileStringW(L"SplitFileInfo", L"BaseWimHash", L"", hash, 128, infoPath.c_str());
        return hash;
    }
    std::vector<std::wstring> Made() const { return std::vector<std::wstring>(made_.begin(), made_.begin() + count_); }
    std::wstring Args(DWORD index, bool hash) const {
        return L"/Split /WimFile:\"" + data_ + L"\\recovery.wim\" /SplitDir:\"" + g_pieceFolder + L"\" /index:" +
               std::to_wstring(index) + (hash ? L" /HashFile:\"" + P(L"recovery.hash") + L"\"" : L"") + L" /log:\"" +
               MkDiscDlg::SplitToolLogPath() + L"\"";
    }

    std::wstring data_;
    DWORD count_ = 77;
    std::vector<std::wstring> made_;
};

TEST_F(SplitRuns, TheRealSplitterMakesThePieceItsInfoAndTheHashFileInAFolderOfItsOwn) {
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
    // What a crashed earlier run left in the temporary folder is neither met nor touched.
    MakeStaleFiles();

    ASSERT_TRUE(Split(0)) << testing::PrintToString(LoggedMessages(kMake));
    EXPECT_TRUE(LoggedFunctions().empty());
    ASSERT_EQ(FinalTemp(), g_pieceFolder.substr(0, g_pieceFolder.rfind(L'\\')));
    EXPECT_EQ((std::vector<std::wstring>{P(L"recovery.hash"), P(L"recovery.tzr"), P(L"recovery.tzr.inf")}), Made());
    EXPECT_EQ(image, ReadBytes(P(L"recovery.tzr")));
    EXPECT_EQ((std::vector<std::wstring>{L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"}),
              NamesIn(g_pieceFolder));
    EXPECT_TRUE(testsupport::FileExists(logPath));

    // The page's deletion of the made files and their folder leaves only what was there before.
    const std::wstring folderName = g_pieceFolder.substr(FinalTemp().size() + 1);
    MkDiscDlg::DeleteMadeFiles(made_.data(), &count_, true);
    MkDiscDlg::RemovePieceFolder();
    EXPECT_TRUE(g_pieceFolder.empty());
    ExpectStaleFilesOnly();
}

TEST_F(SplitRuns, OneRunPerPieceOfTheDiscAndTheHashFileOnlyOnTheFirst) {
    ThreePieces();
    const std::wstring tool = StandInSplitter();
    ASSERT_TRUE(Split(0));
    EXPECT_EQ(
        (std::vector<std::wstring>{L"\"" + tool + L"\" " + Args(1, true), L"\"" + tool + L"\" " + Args(2, false)}),
        standins::Calls(tool));
    EXPECT_EQ((std::vector<std::wstring>{P(L"recovery.hash"), P(L"recovery.tzr"), P(L"recovery.tzr.inf"),
                                         P(L"recovery.002"), P(L"recovery.002.inf")}),
              Made());

    // The next split makes a new folder; the earlier one, which the page has emptied of the made files, goes.
    const std::wstring first = g_pieceFolder;
    DeleteFileW((tool + L".calls").c_str());
    MkDiscDlg::DeleteMadeFiles(made_.data(), &count_, false);
    ASSERT_TRUE(Split(1));
    EXPECT_NE(first, g_pieceFolder);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(first.c_str()));
    EXPECT_EQ((std::vector<std::wstring>{L"\"" + tool + L"\" " + Args(3, false)}), standins::Calls(tool));
    EXPECT_EQ((std::vector<std::wstring>{P(L"recovery.003"), P(L"recovery.003.inf")}), Made());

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
        std::vector<std::pair<std::wstring, std::wstring>> control;
        bool ok;
        // What MakeSplitWimFile logs: "run 1" stands for the first run's tool and arguments, a name for that
        // file of the piece folder, "hash 1" for the whole-image hash of the first piece, anything else as it
        // stands.
        std::vector<std::wstring> logged;
    };
    const Case cases[] = {
        {"code in the list", L"0", {}, true, {}},
        {"code 1 not in the list", L"0", {{L"ExitCode", L"1"}}, false, {L"run 1", L"0x00000001"}},
        {"code 1 in the list 0,1", L"0,1", {{L"ExitCode", L"1"}}, true, {}},
        {"a negative code in the list", L"-2", {{L"ExitCode", L"-2"}}, true, {}},
        {"no piece made", L"0", {{L"Writes", L"none"}}, false, {L"recovery.tzr"}},
        {"the info file missing", L"0", {{L"Writes", L"piece"}}, false, {L"recovery.tzr.inf"}},
        {"the second piece missing", L"0", {{L"Writes2", L"none"}}, false, {L"recovery.002"}},
        // A run that succeeds but made another piece than the planned one.
        {"the second piece named the first", L"0", {{L"Index2", L"1"}}, false, {L"recovery.002.inf", L"Index, 2, 1"}},
        {"the first piece of a two-piece image",
         L"0",
         {{L"SplitNum1", L"2"}},
         false,
         {L"recovery.tzr.inf", L"SplitNum, 3, 2"}},
        {"the second piece cut short",
         L"0",
         {{L"Size2", L"1048576"}},
         false,
         {L"recovery.002.inf", L"size, 2147483648, 1048576"}},
        {"the second piece of another image",
         L"0",
         {{L"BaseWimHash2", std::wstring(64, L'0')}},
         false,
         {L"recovery.002.inf", L"BaseWimHash, hash 1, " + std::wstring(64, L'0')}},
        // The hash file goes on the disc: it must hold the run's whole-image hash as the splitter writes it.
        {"no hash file", L"0", {{L"HashText1", L"none"}}, false, {L"recovery.hash", L"hash file, hash 1, (none)"}},
        {"a hash file of garbage",
         L"0",
         {{L"HashText1", L"garbage"}},
         false,
         {L"recovery.hash", L"hash file, hash 1, garbage (8 bytes)"}},
        {"another image's hash in the hash file",
         L"0",
         {{L"HashText1", std::wstring(64, L'0')}},
         false,
         {L"recovery.hash", L"hash file, hash 1, " + std::wstring(64, L'0') + L" (65 bytes)"}},
        {"an empty success list runs nothing", L"", {}, false, {L""}},
        {"a success list without a number", L"x", {}, false, {L"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logring::ResetRing();
        DeleteFileW((tool + L".calls").c_str());
        DeleteFileW((tool + L".ctl").c_str());
        for (const auto& [key, value] : c.control)
            ASSERT_TRUE(standins::Control(tool, key, value));
        g_ActAppData.SplitWimToolSccssExitCodeList = c.codes;
        EXPECT_EQ(c.ok, Split(0));
        std::vector<std::wstring> logged;
        for (const std::wstring& entry : c.logged) {
            if (entry == L"run 1")
                logged.push_back(tool + L", " + Args(1, true));
            else if (entry.find(L"hash 1") != std::wstring::npos)
                logged.push_back(entry.substr(0, entry.find(L"hash 1")) + BaseHashOf(P(L"recovery.tzr.inf")) +
                                 entry.substr(entry.find(L"hash 1") + 6));
            else if (entry.compare(0, 9, L"recovery.") == 0)
                logged.push_back(P(entry));
            else
                logged.push_back(entry);
        }
        EXPECT_EQ(logged, LoggedMessages(kMake));
        if (c.codes.empty() || c.codes == L"x") {
            EXPECT_TRUE(standins::Calls(tool).empty());
            EXPECT_EQ(0u, count_);
        } else {
            // Every file asked for is in the list, also those of a failed run.
            EXPECT_LE(3u, count_);
            EXPECT_EQ(P(L"recovery.hash"), made_[0]);
        }
    }
}

TEST_F(SplitRuns, AHashFileNamedLikeTheRecoveryDataOrOutsideItsFolderIsRefusedBeforeAnyRun) {
    ThreePieces();
    const std::wstring tool = StandInSplitter();
    const auto before = DataFiles();
    ASSERT_EQ(4u, before.size());
    struct Case {
        std::wstring hashName;
        const wchar_t* loggedBy;
        std::wstring logged;  // "" : the piece folder's entry of that name
    };
    const Case cases[] = {
        // Both files would go to the disc's root under one name.
        {L"recovery.crc", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"RECOVERY.KQ", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.inf", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.tzr", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        // Not on the disc, but a file of its name beside the pieces would be taken for the image.
        {L"recovery.wim", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"Recovery.WIM", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        // The file system drops trailing dots and blanks: these would be made as a file of the recovery data
        // or the image, and any other name ending so would not be the name the disc lists.
        {L"recovery.inf.", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.wim.", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.wim...", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.kq . ", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.hash.", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L"recovery.hash ", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        // Names that leave the piece folder.
        {L"..\\..\\recovery data\\recovery.hash", L"MkDiscDlg::FindWimHashFile",
         L"..\\..\\recovery data\\recovery.hash"},
        {L"sub/recovery.hash", L"MkDiscDlg::FindWimHashFile", L"sub/recovery.hash"},
        {L"C:recovery.hash", L"MkDiscDlg::FindWimHashFile", L"C:recovery.hash"},
        {L"recovery.hash:stream", L"MkDiscDlg::FindWimHashFile", L"recovery.hash:stream"},
        {L"..", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
        {L". .", L"MkDiscDlg::GetImageFilePathsInTargetDisc", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(c.hashName));
        logring::ResetRing();
        g_ActRcvDataData.WimHashFileName = c.hashName;
        EXPECT_FALSE(Split(0));
        EXPECT_TRUE(standins::Calls(tool).empty());
        EXPECT_EQ(0u, count_);
        std::wstring expected = c.logged.empty() ? P(c.hashName) : c.logged;
        // The log keeps no trailing blank.
        expected.erase(expected.find_last_not_of(L' ') + 1);
        // What the page deletes after the failure leaves the recovery data as it was.
        MkDiscDlg::DeleteMadeFiles(made_.data(), &count_, true);
        MkDiscDlg::RemovePieceFolder();
        EXPECT_EQ(before, DataFiles());
        EXPECT_TRUE(NamesIn(Temp()).empty());
        const std::vector<std::wstring> logged = LoggedMessages(c.loggedBy);
        EXPECT_EQ(expected, logged.empty() ? std::wstring() : logged.front());
        DeleteFileW((tool + L".calls").c_str());
    }
}

TEST_F(SplitRuns, TheMadeFilesAreAllInThePieceFolder) {
    // Every disc of an image with and without a hash file, for every hash name that is accepted: one piece
    // per disc.
    g_ActOptclDiscData.DVD1_Size = 2100;
    ASSERT_TRUE(MakeRecoveryFolder(data_, 3 * S + 1));
    StandInSplitter();
    for (const std::wstring& hashName :
         {std::wstring(L"recovery.hash"), std::wstring(), std::wstring(L" crc.recovery.001")}) {
        g_ActRcvDataData.WimHashFileName = hashName;
        for (DWORD disc = 0; disc < 4; ++disc) {
            SCOPED_TRACE(testing::Message() << testsupport::Wide2Utf8(hashName) << " disc " << disc);
            ASSERT_TRUE(Split(disc)) << testing::PrintToString(LoggedFunctions());
            EXPECT_LE(2u, count_);
            for (const std::wstring& path : Made()) {
                EXPECT_EQ(g_pieceFolder + L"\\", path.substr(0, g_pieceFolder.size() + 1));
                EXPECT_EQ(std::wstring::npos, path.find_first_of(L"\\/:", g_pieceFolder.size() + 1));
            }
            EXPECT_EQ(Made().size(), NamesIn(g_pieceFolder).size());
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

    // A piece size the planner refuses (any but the splitter's own) plans nothing, so nothing is split.
    StandInSplitter();
    const DiscData planned = PlannedImageDisc(data_, DVD1);
    logring::ResetRing();
    g_ActRcvDataData.SplitWimFileSize_MB = 3000;
    EXPECT_FALSE(Split(planned));
    EXPECT_TRUE(standins::Calls(g_ActAppData.SplitWimToolPath).empty());
    EXPECT_EQ(std::vector<std::wstring>{data_ + L", 0x00000000"}, LoggedMessages(kMake));
    g_ActRcvDataData.SplitWimFileSize_MB = 2048;

    // The image the plan names must be there; another image does not stand in for it.
    logring::ResetRing();
    ASSERT_TRUE(MoveFileW((data_ + L"\\recovery.wim").c_str(), (data_ + L"\\other.wim").c_str()));
    EXPECT_FALSE(Split(planned));
    EXPECT_TRUE(standins::Calls(g_ActAppData.SplitWimToolPath).empty());
    EXPECT_EQ(std::vector<std::wstring>{data_ + L"\\*.inf"}, LoggedMessages(L"TamselSet::GetRcvDataInfo"));
}

TEST_F(SplitRuns, PlanEntriesLongerThanAPathAreRefused) {
    // A temporary folder so deep that a piece's name in its own folder, by its final path ("\\?\" and the
    // folder, "\QVZxxxx"), still fits a path but its info file's does not.
    std::wstring deep = dir_.Path();
    const size_t rest = 232 - deep.size();
    const size_t segments = (rest + 50) / 51;
    for (size_t i = 0; i < segments; ++i)
        deep += L"\\" + std::wstring((rest - segments) / segments + (i < (rest - segments) % segments ? 1 : 0), L'd');
    ASSERT_EQ(232u, deep.size());
    for (size_t at = dir_.Path().size(); (at = deep.find(L'\\', at + 1)) != std::wstring::npos;)
        ASSERT_TRUE(MakeFolder(deep.substr(0, at)));
    ASSERT_TRUE(MakeFolder(deep));
    SetEnvironmentVariableW(L"TMP", deep.c_str());
    SetEnvironmentVariableW(L"TEMP", deep.c_str());
    ASSERT_TRUE(MakeRecoveryFolder(data_, 1000));
    StandInSplitter();

    EXPECT_FALSE(Split(0));
    EXPECT_TRUE(standins::Calls(g_ActAppData.SplitWimToolPath).empty());
    ASSERT_EQ(4 + deep.size() + 8, g_pieceFolder.size());
    EXPECT_EQ(std::vector<std::wstring>{g_pieceFolder + L"\\recovery.tzr.inf"},
              LoggedMessages(L"MkDiscDlg::GetImageFilePathsInTargetDisc"));
    // The list writer refuses the same disc.
    const std::wstring list = dir_ / L"list.tmp";
    EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list, DVD1, L"Action.ini", PlannedImageDisc(data_, DVD1)));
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
        L"C:\\d\\recovery.inf",      L"C:\\d\\recovery.kq",      L"C:\\d\\recovery.007", L"C:\\t\\RECOVERY.007",
        L"C:\\t\\recovery.TZR",      L"C:\\t\\recovery.tzr.inf", L"C:\\t\\recovery.002", L"C:\\t\\recovery.000",
        L"C:\\t\\recovery.abc",      L"C:\\t.012\\noext",        L"C:\\t\\x.0105",       L"C:\\t\\recovery.007",
        L"C:\\t\\sub\\recovery.003", L"C:\\t\\..\\d\\r.004",     L"C:\\T\\recovery.005", L"C:\\tt\\recovery.006",
    };
    // The hash file is the piece folder's entry of that name, never the recovery data's.
    std::wstring hash = L"untouched";
    ASSERT_TRUE(MkDiscDlg::FindWimHashFile(entries, L"C:\\t", &hash));
    EXPECT_EQ(L"C:\\t\\RECOVERY.007", hash);
    std::vector<MkDiscDlg::SplitPiece> pieces;
    ASSERT_TRUE(MkDiscDlg::GetTargetSplitWimFileData(entries, L"C:\\t", hash, &pieces));
    std::vector<std::pair<std::wstring, DWORD>> got;
    for (const MkDiscDlg::SplitPiece& piece : pieces)
        got.emplace_back(piece.Path, piece.Index);
    EXPECT_EQ((std::vector<std::pair<std::wstring, DWORD>>{{L"C:\\t\\recovery.TZR", 1},
                                                           {L"C:\\t\\recovery.002", 2},
                                                           {L"C:\\t\\x.0105", 105},
                                                           {L"C:\\t\\recovery.007", 7},
                                                           {L"C:\\T\\recovery.005", 5}}),
              got);

    // Only the recovery data bears the name: no hash file.
    hash = L"untouched";
    ASSERT_TRUE(MkDiscDlg::FindWimHashFile({L"C:\\d\\recovery.007", L"C:\\t\\recovery.tzr"}, L"C:\\t", &hash));
    EXPECT_EQ(L"untouched", hash);

    g_ActRcvDataData.WimHashFileName.clear();
    ASSERT_TRUE(MkDiscDlg::FindWimHashFile(entries, L"C:\\t", &hash));
    EXPECT_EQ(L"untouched", hash);
}

TEST_F(SplitRuns, PlannedPiecesOfAnImage) {
    struct Case {
        ULONGLONG imageSize;
        DWORD index;
        ULONGLONG count;
        ULONGLONG size;
    };
    const Case cases[] = {
        {1, 1, 1, 1},
        {S, 1, 1, S},
        {S + 1, 1, 2, S},
        {S + 1, 2, 2, 1},
        {2 * S + 5, 3, 3, 5},
        {2 * S + 5, 4, 3, 0},
        {2 * S + 5, 0, 3, 0},
        {10 * S, 10, 10, S},
        {0, 1, 0, 0},
        {~0ull, 1, 1ull << 33, S},
        {~0ull, 0xffffffff, 1ull << 33, S},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.imageSize << " piece " << c.index);
        const MkDiscDlg::PlannedPiece piece = MkDiscDlg::PlannedPieceOf(c.imageSize, c.index);
        EXPECT_EQ(c.index, piece.Index);
        EXPECT_EQ(c.count, piece.PieceCount);
        EXPECT_EQ(c.size, piece.Size);
    }
}

// A piece the splitter made counts only as the planned piece of one image: its info file must give the
// planned number and piece count exactly as the splitter writes them, the piece the planned size, and the
// whole-image hash that of the pieces made before it.
TEST_F(SplitRuns, AMadePieceMatchesItsPlanOrIsRefused) {
    const std::string h(64, 'a');
    const std::string other = std::string(63, 'a') + "b";
    const std::string d(64, 'd');
    const std::wstring hw(h.begin(), h.end());
    const std::wstring otherw(other.begin(), other.end());
    const std::wstring piece = dir_ / L"recovery.003";
    const std::wstring info = piece + L".inf";
    constexpr const char* kNoFile = "<none>";
    struct Case {
        const char* name;
        ULONGLONG size;                    // of the piece; ~0: no piece
        std::string info;                  // kNoFile: no info file
        std::wstring earlier;              // the whole-image hash of the pieces made before
        std::vector<std::wstring> logged;  // after the info file's path; empty: the piece matches
        DWORD index = 3;                   // planned piece of a 2 GiB + 2 GiB + 5 bytes image
    };
    const std::vector<std::wstring> noInfo = {L"SplitNum, 3, (none)", L"Index, 3, (none)",
                                              L"SplitDataHash, SHA-256, (none)", L"BaseWimHash, SHA-256, (none)"};
    const Case cases[] = {
        {"the planned piece, the first of the run", 5, InfoText(h, d, "3", "3"), L"", {}},
        {"the planned piece of the same image", 5, InfoText(h, d, "3", "3"), hw, {}},
        {"a full piece", S, InfoText(h, d, "3", "2"), hw, {}, 2},
        {"the piece of another image", 5, InfoText(other, d, "3", "3"), hw, {L"BaseWimHash, " + hw + L", " + otherw}},
        {"another piece", 5, InfoText(h, d, "3", "2"), L"", {L"Index, 3, 2"}},
        {"a piece of an image of more pieces", 5, InfoText(h, d, "4", "3"), L"", {L"SplitNum, 3, 4"}},
        {"both numbers wrong", 5, InfoText(h, d, "1", "1"), L"", {L"SplitNum, 3, 1", L"Index, 3, 1"}},
        {"a piece one byte short", 4, InfoText(h, d, "3", "3"), L"", {L"size, 5, 4"}},
        {"a piece one byte long", 6, InfoText(h, d, "3", "3"), L"", {L"size, 5, 6"}},
        {"a full piece one byte short", S - 1, InfoText(h, d, "3", "2"), L"", {L"size, 2147483648, 2147483647"}, 2},
        {"no piece", ~0ull, InfoText(h, d, "3", "3"), L"", {L"size, 5, ?"}},
        // Numbers the splitter never writes, which a lenient reading would take for the planned ones.
        {"an index with a leading zero", 5, InfoText(h, d, "3", "03"), L"", {L"Index, 3, 03"}},
        {"an index with a sign", 5, InfoText(h, d, "3", "+3"), L"", {L"Index, 3, +3"}},
        {"an index that wraps to the planned one in 32 bits",
         5,
         InfoText(h, d, "3", "4294967299"),
         L"",
         {L"Index, 3, 4294967299"}},
        {"a piece count of 2^64 + 3, which a 64-bit digit loop wraps to the planned one",
         5,
         InfoText(h, d, "18446744073709551619", "3"),
         L"",
         {L"SplitNum, 3, 18446744073709551619"}},
        // A library reading clamps a value past its range but negates one within it modulo 2^64.
        {"a negative piece count that a 64-bit reading wraps to the planned one",
         5,
         InfoText(h, d, "-18446744073709551613", "3"),
         L"",
         {L"SplitNum, 3, -18446744073709551613"}},
        {"a piece count with a leading zero", 5, InfoText(h, d, "03", "3"), L"", {L"SplitNum, 3, 03"}},
        {"a piece count with a sign", 5, InfoText(h, d, "+3", "3"), L"", {L"SplitNum, 3, +3"}},
        {"a piece count past the int range", 5, InfoText(h, d, "2147483651", "3"), L"", {L"SplitNum, 3, 2147483651"}},
        {"a negative piece count", 5, InfoText(h, d, "-3", "3"), L"", {L"SplitNum, 3, -3"}},
        {"a piece count in hexadecimal", 5, InfoText(h, d, "0x3", "3"), L"", {L"SplitNum, 3, 0x3"}},
        // Info files that are missing, empty or malformed.
        {"no info file", 5, kNoFile, L"", noInfo},
        {"an empty info file", 5, "", L"", noInfo},
        {"the keys in another section", 5, "[MergeInfo]\r\nBaseWimHash=" + h + "\r\nSplitNum=3\r\nIndex=3\r\n", L"",
         noInfo},
        {"no whole-image hash",
         5,
         "[SplitFileInfo]\r\nSplitDataHash=" + d + "\r\nSplitNum=3\r\nIndex=3\r\n",
         hw,
         {L"BaseWimHash, " + hw + L", (none)"}},
        {"a whole-image hash in capitals",
         5,
         InfoText(std::string(64, 'A'), d, "3", "3"),
         L"",
         {L"BaseWimHash, SHA-256, " + std::wstring(64, L'A')}},
        {"a whole-image hash of 63 digits",
         5,
         InfoText(h.substr(1), d, "3", "3"),
         L"",
         {L"BaseWimHash, SHA-256, " + hw.substr(1)}},
        {"no piece hash", 5, InfoText(h, "", "3", "3"), L"", {L"SplitDataHash, SHA-256, (none)"}},
        {"a piece hash that is no hash", 5, InfoText(h, "xyz", "3", "3"), L"", {L"SplitDataHash, SHA-256, xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logring::ResetRing();
        DeleteFileW(piece.c_str());
        DeleteFileW(info.c_str());
        if (c.size != ~0ull) {
            ASSERT_TRUE(MakeSparseFile(piece, c.size));
        }
        if (c.info != kNoFile) {
            ASSERT_TRUE(MakeFile(info, c.info));
        }
        std::wstring hash = L"untouched";
        const bool ok =
            MkDiscDlg::MadePieceMatchesPlan(piece, MkDiscDlg::PlannedPieceOf(2 * S + 5, c.index), c.earlier, &hash);
        EXPECT_EQ(c.logged.empty(), ok);
        EXPECT_EQ(ok ? hw : L"", hash);
        std::vector<std::wstring> logged;
        if (!c.logged.empty()) {
            logged.push_back(info);
            logged.insert(logged.end(), c.logged.begin(), c.logged.end());
        }
        EXPECT_EQ(logged, LoggedMessages(kMake));
    }
}

// The pieces of a set come from the image planned for it: an image that changed its size since the set was
// planned is not split at all, and one rewritten since an earlier disc was split fails the next disc.
TEST_F(SplitRuns, AnImageChangedSinceThePlanOrAnEarlierDiscIsNotSplitInto) {
    ThreePieces();
    const std::wstring tool = StandInSplitter();
    const ULONGLONG planned = SizeOf(Image());
    ASSERT_TRUE(MakeSparseFile(Image(), planned + 1));
    EXPECT_FALSE(Split(0, planned));
    EXPECT_TRUE(standins::Calls(tool).empty());
    EXPECT_EQ(0u, count_);
    EXPECT_EQ((std::vector<std::wstring>{
                  Image(), L"image size, " + std::to_wstring(planned) + L", " + std::to_wstring(planned + 1)}),
              LoggedMessages(kMake));

    // Disc 0 is split from the image; the image is then rewritten at the same size before disc 1.
    ASSERT_TRUE(MakeSparseFile(Image(), planned));
    ASSERT_TRUE(Split(0));
    const std::wstring firstHash = BaseHashOf(P(L"recovery.tzr.inf"));
    ASSERT_EQ(64u, firstHash.size());
    {
        handles::UniqueFile image(
            CreateFileW(Image().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(image && WriteFile(image.Get(), "rewritten", 9, &written, nullptr) && written == 9);
    }
    ASSERT_EQ(planned, SizeOf(Image()));
    logring::ResetRing();
    EXPECT_FALSE(Split(1));
    EXPECT_EQ((std::vector<std::wstring>{P(L"recovery.003"), P(L"recovery.003.inf")}), Made());
    const std::vector<std::wstring> logged = LoggedMessages(kMake);
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ(P(L"recovery.003.inf"), logged[0]);
    EXPECT_EQ(L"BaseWimHash, " + firstHash + L", " + BaseHashOf(P(L"recovery.003.inf")), logged[1]);
    EXPECT_NE(firstHash, BaseHashOf(P(L"recovery.003.inf")));
    // Disc 0 again is refused as well: the set's hash stays that of the first piece made.
    EXPECT_FALSE(Split(0));
}

// The hash file that goes on a disc counts only as the splitter writes it for the run's whole-image hash:
// the 64 digits and one 0 byte, nothing more or less.
TEST_F(SplitRuns, AHashFileMatchesOnlyAsTheSplitterWritesIt) {
    const std::string h(64, 'a');
    const std::wstring hw(h.begin(), h.end());
    const std::wstring hash = dir_ / L"recovery.hash";
    constexpr const char* kNoFile = "<none>";
    constexpr const char* kFolder = "<folder>";
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring found;  // logged as found; empty: the file matches
        std::wstring imageHash;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"as the splitter writes it", h + nul, L"", hw},
        {"without the 0 byte", h, hw + L" (64 bytes)", hw},
        {"with a line end", h + "\r\n", hw + L"\\x0d\\x0a (over 65 bytes)", hw},
        {"with more after the 0 byte", h + nul + "x", hw + L" (over 65 bytes)", hw},
        {"in capitals", std::string(64, 'A') + nul, std::wstring(64, L'A') + L" (65 bytes)", hw},
        {"another image's hash", std::string(63, 'a') + "b" + nul, std::wstring(63, L'a') + L"b (65 bytes)", hw},
        {"63 digits", h.substr(1) + nul, hw.substr(1) + L" (64 bytes)", hw},
        {"empty", "", L" (0 bytes)", hw},
        {"no hash file", kNoFile, L"(none)", hw},
        {"a folder under its name", kFolder, L"(none)", hw},
        // A run whose info file gave no hash has nothing the hash file could match.
        {"no whole-image hash to match", nul, L" (1 bytes)", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logring::ResetRing();
        DeleteFileW(hash.c_str());
        RemoveDirectoryW(hash.c_str());
        if (c.bytes == kFolder) {
            ASSERT_TRUE(MakeFolder(hash));
        } else if (c.bytes != kNoFile) {
            ASSERT_TRUE(MakeFile(hash, c.bytes));
        }
        EXPECT_EQ(c.found.empty(), MkDiscDlg::MadeHashFileMatches(hash, c.imageHash));
        const std::vector<std::wstring> logged =
            c.found.empty() ? std::vector<std::wstring>{}
                            : std::vector<std::wstring>{hash, L"hash file, " + c.imageHash + L", " + c.found};
        EXPECT_EQ(logged, LoggedMessages(kMake));
    }
}

// A disc is made only from the plan its set was chosen with. A file of the recovery data that grew since can
// move pieces to another disc, or give the set another disc: no split runs, and the file list is not written.
TEST_F(SplitRuns, ADiscIsMadeOnlyFromThePlanItsSetWasChosenWith) {
    const std::wstring tool = StandInSplitter();
    const std::wstring list = dir_ / L"list.tmp";
    struct Case {
        const char* name;
        DWORD dvd1MiB;
        ULONGLONG imageSize;
        DWORD disc;
        ULONGLONG kqSize;                  // the companion file's size on the make page
        std::vector<std::wstring> logged;  // after the data folder; empty: the disc is made
    };
    const Case cases[] = {
        // One disc of the information files and the first piece: 2048 MiB and a few KiB planned, of 2051.
        {"a set of one disc grown to two", 2051, 1000, 0, 3 * kMiB, {L"disc count, 1, 2"}},
        {"a companion grown within the room the disc has", 2100, 1000, 0, 3 * kMiB, {}},
        // Two pieces on the first disc (4096 MiB and a few KiB of 4300), one on the second; 205 MiB more push
        // the second piece to the second disc, whose count stays.
        {"the first disc without its second piece",
         4300,
         2 * S + kMiB,
         0,
         205 * kMiB,
         {L"entry 7, recovery.002, (none)"}},
        {"the second disc with another piece",
         4300,
         2 * S + kMiB,
         1,
         205 * kMiB,
         {L"entry 1, recovery.003, recovery.002"}},
        {"a shrunk companion that keeps the plan", 4300, 2 * S + kMiB, 1, 1, {}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's image of its own: the set's whole-image hash is kept by the image's path.
        const std::wstring folder = data_ + std::to_wstring(++number);
        g_ActOptclDiscData.DVD1_Size = c.dvd1MiB;
        ASSERT_TRUE(MakeRecoveryFolder(folder, c.imageSize));
        const DiscData planned = PlannedImageDisc(folder, DVD1, c.disc);
        ASSERT_TRUE(MakeSparseFile(folder + L"\\recovery.kq", c.kqSize));
        DeleteFileW((tool + L".calls").c_str());
        logring::ResetRing();
        std::vector<std::wstring> logged;
        if (!c.logged.empty()) {
            logged.push_back(folder);
            logged.insert(logged.end(), c.logged.begin(), c.logged.end());
        }
        EXPECT_EQ(c.logged.empty(), Split(planned));
        // The split's plan also names the folder and the plan line it could not take.
        std::vector<std::wstring> splitLogged = logged;
        if (!logged.empty())
            splitLogged.push_back(folder + L", 0x00000000");
        EXPECT_EQ(splitLogged, LoggedMessages(kMake));
        EXPECT_EQ(c.logged.empty(), !standins::Calls(tool).empty());
        // The list writer plans again and holds to the same plan.
        logring::ResetRing();
        EXPECT_EQ(c.logged.empty(), MkDiscDlg::CreateBrnFileListFile(list, DVD1, L"Action.ini", planned));
        EXPECT_EQ(logged, LoggedMessages(L"MkDiscDlg::GetImageFilePathsInTargetDisc"));
        MkDiscDlg::DeleteMadeFiles(made_.data(), &count_, true);
    }
}

}  // namespace
