// Planning the recovery data of an image task: the worked example, pieces per disc for every disc type,
// piece boundaries, 64-bit sizes (sparse images), oversize items and the failures of the checks.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "DiscSetFixture.h"
#include "LogReader.h"
#include "core/discset/RcvData.h"
#include "core/discset/TamselSet.h"

using namespace discsettest;

namespace {

// Sizes are 64-bit byte counts because the largest image planned here, 114 pieces for BD4, is 228
// GiB and would overflow 32 bits.
constexpr ULONGLONG kGiB = 1024ull * 1024 * 1024;
// The size of one full piece, equal to the 2048 MiB of the piece size setting. An image of N * S
// bytes gives exactly N pieces, and one byte more begins another.
constexpr ULONGLONG S = 2 * kGiB;
// The function names that log lines are filed under. Reading the log for one of them leaves out
// the lines of the other, so a test can compare a complete list.
constexpr wchar_t kGetRcvDataInfo[] = L"TamselSet::GetRcvDataInfo";
constexpr wchar_t kChk[] = L"TamselSet::ChkFileSizeAndAddRcvDataFileList";

// A flat copy of the planner's result for comparison. Its defaults are also what a refused plan
// must show: no discs, no files and an image size of 0.
struct Plan {
    bool ok = false;
    DWORD discs = 0;
    DWORD files = 0;
    ULONGLONG imageSize = 0;
    std::wstring text;
    std::vector<std::vector<std::wstring>> layouts;
};

// Plans the way the wizard does: with this run's settings for the disc type, in one call.
Plan PlanFolder(const std::wstring& folder, int discType) {
    // Disc size, piece size and hash file name are not passed but come from the global settings
    // records, so a test has to change those before it calls this. The INI name matters to the
    // tests through the log line that refused settings leave.
    const TamselSet::RcvDataPlan result = TamselSet::PlanRcvDataForDisc(folder, discType, L"act.ini");
    Plan plan;
    plan.ok = result.Planned;
    plan.discs = result.DiscCount();
    plan.files = result.FileCount;
    plan.imageSize = result.ImageSize;
    plan.text = result.Text();
    plan.layouts = result.Layouts;
    return plan;
}

// Cuts at each separator and keeps empty parts, so n separators give n + 1 parts. A plan of 3
// discs has 2 LFs between the discs and 2 at the end, which makes 5 parts, the last two empty.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::wstring::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Puts the separator between the parts and none after the last, so the tests add the closing LFs
// of a plan's text themselves.
std::wstring Join(const std::vector<std::wstring>& parts, const wchar_t* separator) {
    std::wstring text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? separator : L"") + parts[i];
    return text;
}

// Names the two places a plan draws from: F() gives a path in the recovery folder, where the
// existing files lie, and P() a path in the temp folder, where the hash file and the pieces are
// expected.
class RcvDataPlan : public DiscSetTest {
  protected:
    // The folder is only named here, on top of what the base class sets up. Each test creates it
    // with the image size and companions it needs.
    void SetUp() override {
        DiscSetTest::SetUp();
        folder_ = dir_ / L"rec";
        temp_ = TempFolderNoSlash();
    }
    std::wstring P(const std::wstring& name) const { return temp_ + L"\\" + name; }
    std::wstring F(const std::wstring& name) const { return folder_ + L"\\" + name; }
    std::wstring folder_;
    std::wstring temp_;
};

// The 10 GiB image gives 5 pieces of 2 GiB, and a DVD1 disc takes two, so the discs carry 2, 2 and
// 1. The files are 3 small ones, the hash file and 5 pieces with an information file each: 3 + 1 +
// 10 = 14, spread as 8, 4 and 2.
TEST_F(RcvDataPlan, WorkedExampleOfTheDefaultSettings) {
    g_ActRcvDataData.WimHashFileName = L"recovery.sha";
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 10 * kGiB));
    // The folder goes in with a trailing backslash while the expected paths have a single one, so
    // the planner has to drop it.
    const Plan plan = PlanFolder(folder_ + L"\\", DVD1);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(3u, plan.discs);
    EXPECT_EQ(14u, plan.files);
    const std::wstring expected =
        Join({F(L"recovery.inf"), F(L"recovery.kq"), F(L"recovery.crc"), P(L"recovery.sha"), P(L"recovery.tzr"),
              P(L"recovery.tzr.inf"), P(L"recovery.002"), P(L"recovery.002.inf")},
             L"\t") +
        L"\n" + Join({P(L"recovery.003"), P(L"recovery.003.inf"), P(L"recovery.004"), P(L"recovery.004.inf")}, L"\t") +
        L"\n" + Join({P(L"recovery.005"), P(L"recovery.005.inf")}, L"\t") + L"\n\n";
    // The whole text is compared because its form counts: tabs between files, one LF between discs
    // and two LFs at the end.
    EXPECT_EQ(expected, plan.text);
    // The discs as they stay wherever the pieces are made: the recovery data by path, the rest by name.
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{
                  {F(L"recovery.inf"), F(L"recovery.kq"), F(L"recovery.crc"), L"recovery.sha", L"recovery.tzr",
                   L"recovery.tzr.inf", L"recovery.002", L"recovery.002.inf"},
                  {L"recovery.003", L"recovery.003.inf", L"recovery.004", L"recovery.004.inf"},
                  {L"recovery.005", L"recovery.005.inf"}}),
              plan.layouts);
}

TEST_F(RcvDataPlan, AnEmptyHashFileNamePlansNoHashFile) {
    ASSERT_TRUE(g_ActRcvDataData.WimHashFileName.empty());
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 10 * kGiB));
    const Plan plan = PlanFolder(folder_, DVD1);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(3u, plan.discs);
    // One file fewer than the 14 of the worked example, while the discs stay at 3.
    EXPECT_EQ(13u, plan.files);
    const std::vector<std::wstring> lines = Split(plan.text, L'\n');
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(Join({F(L"recovery.inf"), F(L"recovery.kq"), F(L"recovery.crc"), P(L"recovery.tzr"),
                    P(L"recovery.tzr.inf"), P(L"recovery.002"), P(L"recovery.002.inf")},
                   L"\t"),
              lines[0]);
    // An empty name joined to the temp folder would show up as the bare folder with a backslash,
    // followed by the tab.
    EXPECT_EQ(std::wstring::npos, plan.text.find(temp_ + L"\\\t"));
}

TEST_F(RcvDataPlan, PiecesPerDiscForEveryDiscType) {
    struct Case {
        int discType;
        DWORD perDisc;
    };
    // The expected pieces per disc follow from the default disc sizes and from what each piece,
    // its information file and the hash file take up.
    const Case cases[] = {{DVD1, 2}, {DVD2, 3}, {BD1, 11}, {BD2, 22}, {BD3, 44}, {BD4, 56}};
    g_ActRcvDataData.WimHashFileName = L"hash";
    for (const Case& c : cases) {
        // Enough pieces that the second disc is full and a third one begins.
        const ULONGLONG pieces = 2ull * c.perDisc + 2;
        ASSERT_TRUE(MakeRecoveryFolder(folder_, pieces * S));
        const Plan plan = PlanFolder(folder_, c.discType);
        ASSERT_TRUE(plan.ok) << c.discType;
        // The first disc starts with 3 small files, the hash file, the first piece and its
        // information file; each further piece adds two files. For DVD1 with 6 pieces that is 3 +
        // 3 + 10 = 16.
        EXPECT_EQ(3 + 3 + 2 * (pieces - 1), plan.files) << c.discType;
        const std::vector<std::wstring> lines = Split(plan.text, L'\n');
        ASSERT_EQ(plan.discs + 2, lines.size()) << c.discType;  // two LFs end the text
        EXPECT_EQ(3u, plan.discs) << c.discType;
        // The second disc is the one to count: it is full and holds nothing but pieces with their
        // information files, so its entries are exactly twice the pieces.
        EXPECT_EQ(2 * c.perDisc, Split(lines[1], L'\t').size()) << c.discType;
        // The third disc ends with the information file of the last piece. The number has at least
        // three digits: 006 for DVD1, 114 for BD4.
        wchar_t last[16];
        swprintf(last, 16, L"%03u.inf", static_cast<unsigned>(pieces));
        EXPECT_EQ(P(L"recovery.") + last, Split(lines[2], L'\t').back()) << c.discType;
    }
}

TEST_F(RcvDataPlan, PieceBoundaries) {
    struct Case {
        ULONGLONG imageSize;
        int discType;
        DWORD pieces;
    };
    // The piece count is the image size divided by S, rounded up: S gives 1, S + 1 gives 2, and 16
    // GiB + 1 gives 9. Each case stays within the pieces one disc can take, so the disc count is 1
    // throughout.
    const Case cases[] = {
        {S, DVD1, 1}, {S + 1, DVD1, 2}, {S - 1, DVD1, 1}, {1, DVD1, 1}, {10 * kGiB, BD1, 5}, {16 * kGiB + 1, BD2, 9},
    };
    for (const Case& c : cases) {
        // The two false arguments leave out the .kq and .crc companions, so the small files come
        // down to the information file.
        ASSERT_TRUE(MakeRecoveryFolder(folder_, c.imageSize, false, false));
        const Plan plan = PlanFolder(folder_, c.discType);
        ASSERT_TRUE(plan.ok) << c.imageSize;
        EXPECT_EQ(1u, plan.discs) << c.imageSize;
        EXPECT_EQ(c.imageSize, plan.imageSize);
        // The information file, then 2 files per piece (the hash file name is empty).
        EXPECT_EQ(1 + 2 * c.pieces, plan.files) << c.imageSize;
        EXPECT_EQ(c.pieces > 0, plan.text.find(P(L"recovery.tzr")) != std::wstring::npos) << c.imageSize;
        EXPECT_EQ(c.pieces > 1, plan.text.find(P(L"recovery.002")) != std::wstring::npos) << c.imageSize;
        wchar_t next[32];
        // The piece after the last must not appear: with 2 pieces, recovery.003 would mean one
        // piece too many.
        swprintf(next, 32, L"recovery.%03u", static_cast<unsigned>(c.pieces + 1));
        EXPECT_EQ(std::wstring::npos, plan.text.find(P(next))) << c.imageSize;
    }
    // An empty image would put discs of information files only: nothing is planned.
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 0));
    // The ring still holds the lines of earlier planning, and the checks below compare the
    // complete list.
    logring::ResetRing();
    const Plan empty = PlanFolder(folder_, DVD1);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(0u, empty.discs);
    EXPECT_EQ(0u, empty.files);
    EXPECT_EQ(std::vector<std::wstring>{F(L"recovery.wim")}, LoggedMessages(kChk));
    EXPECT_EQ(std::vector<std::wstring>{F(L"recovery.wim")}, LoggedMessages(kGetRcvDataInfo));
}

// The splitter cuts pieces of 2048 MiB whatever the setting says, so no other piece size is planned: the
// discs would carry other pieces than they were counted for.
TEST_F(RcvDataPlan, OnlyTheSplittersPieceSizeIsPlanned) {
    // At 2048 MiB a 3 GiB image makes two pieces, the second one half full.
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 3 * kGiB));
    // The values sit just beside 2048, at its half and its multiples, and at both ends of the
    // 32-bit range, so neither rounding nor a mere range check would pass.
    for (DWORD pieceMiB : {0u, 1u, 1024u, 2047u, 2049u, 3000u, 4096u, 8192u, 4294967295u}) {
        SCOPED_TRACE(pieceMiB);
        logring::ResetRing();
        g_ActRcvDataData.SplitWimFileSize_MB = pieceMiB;
        const Plan plan = PlanFolder(folder_, BD1);
        EXPECT_FALSE(plan.ok);
        EXPECT_EQ(0u, plan.discs);
        // The image size stays 0, and the log names the INI rather than a file in the folder: the
        // setting is refused as such, whatever the image is.
        EXPECT_EQ(0u, plan.imageSize);
        EXPECT_EQ(std::vector<std::wstring>{L"act.ini"}, LoggedMessages(kGetRcvDataInfo));
    }
    // The same folder plans once the setting is back, so the refusals above came from the piece
    // size alone. The 7 files are 3 small ones and two for each of the 2 pieces.
    g_ActRcvDataData.SplitWimFileSize_MB = 2048;
    const Plan plan = PlanFolder(folder_, BD1);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(3 * kGiB, plan.imageSize);
    EXPECT_EQ(3 + 2 + 2u, plan.files);
}

// The information file is the first one that is a file beside its image, however many others sort first.
TEST_F(RcvDataPlan, TheInformationFileIsTheOneBesideItsImage) {
    // Each stray entry fails in its own way: 0driver.inf has no image, 0folder.inf is a folder,
    // and the image of 0other.inf is a folder. The pair zz.inf and zz.wim would qualify but sorts
    // after recovery.inf.
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 5));
    ASSERT_TRUE(MakeFile(F(L"0driver.inf"), "[Version]"));
    ASSERT_TRUE(MakeFolder(F(L"0folder.inf")));
    ASSERT_TRUE(MakeFile(F(L"0other.inf"), "[Version]") && MakeFolder(F(L"0other.wim")));
    ASSERT_TRUE(MakeFile(F(L"zz.inf"), "[Version]") && MakeFile(F(L"zz.wim"), "zz"));
    const Plan plan = PlanFolder(folder_, DVD1);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(
        Join({F(L"recovery.inf"), F(L"recovery.kq"), F(L"recovery.crc"), P(L"recovery.tzr"), P(L"recovery.tzr.inf")},
             L"\t") +
            L"\n\n",
        plan.text);

    // Without it none qualifies: the information file is not found.
    ASSERT_TRUE(DeleteFileW(F(L"recovery.wim").c_str()) && DeleteFileW(F(L"zz.wim").c_str()));
    logring::ResetRing();
    EXPECT_FALSE(PlanFolder(folder_, DVD1).ok);
    EXPECT_EQ(std::vector<std::wstring>{folder_ + L"\\*.inf"}, LoggedMessages(kGetRcvDataInfo));
}

// The search for "*.inf" also answers with 8.3 short names: "recovery.info" is found as a name ending in
// ".INF", yet only a long name with the extension is an information file (the cases are the path module's).
TEST_F(RcvDataPlan, OnlyALongNameEndingInInfIsAnInformationFile) {
    ASSERT_TRUE(MakeFolder(folder_));
    for (const wchar_t* name : {L"recovery.info", L"recovery.wim"})
        ASSERT_TRUE(MakeFile(F(name), "[ImageFileInfo]\r\nImageInfo=Win64\r\n"));
    // The system's search does find the name that ends otherwise.
    EXPECT_EQ(1u, SearchMatches(F(L"*.inf")).size());
    logring::ResetRing();
    EXPECT_FALSE(PlanFolder(folder_, DVD1).ok);
    EXPECT_EQ(std::vector<std::wstring>{F(L"*.inf")}, LoggedMessages(kGetRcvDataInfo));
}

TEST_F(RcvDataPlan, CompanionsStopAtTheFirstMissingOne) {
    // The .kq companion is left out and the .crc is there. The .crc is still not planned, because
    // the search for companions ends at the gap: the 3 files are the information file, the piece
    // and the piece's own information file.
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 1, false, true));
    const Plan plan = PlanFolder(folder_, DVD1);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(3u, plan.files);
    EXPECT_EQ(Join({F(L"recovery.inf"), P(L"recovery.tzr"), P(L"recovery.tzr.inf")}, L"\t") + L"\n\n", plan.text);
}

TEST_F(RcvDataPlan, AnItemLargerThanTheDiscShowsTheMessageAndFails) {
    struct Case {
        DWORD discMiB;
        ULONGLONG imageSize;
        bool bigCompanion;
        std::wstring oversizePath;
        std::wstring itemSize;  // high, low
    };
    // A piece and its information file are placed as one item: 2 GiB + 1024 bytes is 0x80000400,
    // more than 2000 MiB, which is 0x7D000000. In the second case a 2 MiB companion meets a 1 MiB
    // disc; the image is empty as well, yet the companion is the one reported, so it is checked
    // first.
    const Case cases[] = {
        {2000, 3 * kGiB, false, L"recovery.wim", L"0x00000000, 0x80000400"},
        {1, 0, true, L"recovery.kq", L"0x00000000, 0x00200000"},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        g_ActOptclDiscData.BD1_Size = c.discMiB;
        ASSERT_TRUE(MakeRecoveryFolder(folder_, c.imageSize));
        if (c.bigCompanion) {
            ASSERT_TRUE(MakeSparseFile(F(L"recovery.kq"), 2 * 1024 * 1024));
        }
        // A message box holds up its caller until it is answered, so the answer has to be arranged
        // before planning starts.
        testsupport::OwnBoxes().Expect({IDOK});
        // The planner is called directly because Plan does not carry ItemOverDisc, the flag that
        // tells this failure from the others.
        const TamselSet::RcvDataPlan plan = TamselSet::PlanRcvDataForDisc(folder_, BD1, L"a.ini");
        const std::vector<testsupport::SeenBox> boxes = testsupport::OwnBoxes().Take();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(L"Brenlow", boxes[0].caption);
        EXPECT_EQ(TamselSet::kOversizeMessage, boxes[0].text);
        EXPECT_FALSE(plan.Planned);
        EXPECT_TRUE(plan.ItemOverDisc);
        EXPECT_EQ(0u, plan.DiscCount());
        EXPECT_EQ(0u, plan.FileCount);
        // The widening comes before the multiplication, since a disc of 4096 MiB or more would
        // overflow a 32-bit product.
        const ULONGLONG w = static_cast<ULONGLONG>(c.discMiB) * 1048576;
        wchar_t wText[32];
        swprintf(wText, 32, L"0x%08x, 0x%08x", static_cast<unsigned>(w >> 32), static_cast<unsigned>(w));
        // Three lines in a fixed order: the item's path, the disc size and the item's size, both
        // sizes as high and low halves.
        EXPECT_EQ((std::vector<std::wstring>{F(c.oversizePath), wText, c.itemSize}), LoggedMessages(kChk));
        EXPECT_EQ(std::vector<std::wstring>{F(c.oversizePath)}, LoggedMessages(kGetRcvDataInfo));
    }
}

TEST_F(RcvDataPlan, AnOversizeImageTaskShowsTheMessageWhenTheModelLoads) {
    // At 1000 MiB a DVD1 disc cannot hold even one 2 GiB piece.
    g_ActOptclDiscData.DVD1_Size = 1000;
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 3 * kGiB));
    const std::wstring message = dir_ / L"m.txt";
    ASSERT_TRUE(MakeFile(message, "m"));
    const std::wstring ini = dir_ / L"TamselSet.ini";
    ASSERT_TRUE(WriteIni(ini, {L"[Info_1]", L"Title=Set", L"[Task_DVD1_1_1]", L"Title=Rec", L"Type=Image",
                               L"Folder=" + folder_, L"Message=" + message}));
    // The constructor itself loads and plans the tasks, so the answer must be waiting before the
    // manager is created.
    testsupport::OwnBoxes().Expect({IDOK});
    TamselSet::CMgr mgr(L"act.ini", ini);
    EXPECT_EQ(1u, testsupport::OwnBoxes().Take().size());
    // The image task was the set's single DVD1 task, so the set goes with it.
    EXPECT_EQ(0u, mgr.SetCount());
    EXPECT_EQ((std::vector<std::wstring>{L"Image", L"Task_DVD1_1_1"}),
              LoggedMessages(L"TamselSet::CMgr::LoadTaskData"));
}

TEST_F(RcvDataPlan, ChecksOfTheFolderSettingsAndInformationFile) {
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 5));
    auto planned = [&](const std::wstring& folder, int discType, const std::wstring& actIni = L"a.ini") {
        const TamselSet::RcvDataPlan plan = TamselSet::PlanRcvDataForDisc(folder, discType, actIni);
        // A plan counts as made exactly when it has discs, and this holds for each call in the
        // test.
        EXPECT_EQ(plan.Planned, plan.DiscCount() > 0);
        return plan.Planned;
    };
    // Five refusals follow, each leaving one line. A bad folder, empty or really a file, is logged
    // by its path; a bad disc type, disc size or piece size is logged by the INI's name.
    EXPECT_FALSE(planned(L"", DVD1));
    EXPECT_FALSE(planned(F(L"recovery.kq"), DVD1));
    EXPECT_FALSE(planned(folder_, 6));
    g_ActOptclDiscData.DVD2_Size = 0;
    EXPECT_FALSE(planned(folder_, DVD2));
    // A piece size of 0 would never cover the image.
    g_ActRcvDataData.SplitWimFileSize_MB = 0;
    // Another INI name sets this line apart from the two a.ini lines before it.
    EXPECT_FALSE(planned(folder_, DVD1, L"b.ini"));
    EXPECT_EQ((std::vector<std::wstring>{L"", F(L"recovery.kq"), L"a.ini", L"a.ini", L"b.ini"}),
              LoggedMessages(kGetRcvDataInfo));
    // Without the valid piece size, the cases below would fail on the setting before the
    // information file is looked at.
    g_ActRcvDataData.SplitWimFileSize_MB = 2048;

    struct InfoCase {
        std::wstring expected32;
        std::wstring expected64;
        std::wstring value;
        bool ok;
    };
    // Only expected values that are not empty take part. With both empty, anything passes; with
    // both set, either one will do; and the comparison is case-sensitive, so win64 does not match
    // Win64.
    const InfoCase infoCases[] = {
        {L"", L"", L"anything", true},   {L"", L"Win64", L"Win64", true},      {L"", L"Win64", L"win64", false},
        {L"Win32", L"", L"Win32", true}, {L"Win32", L"Win64", L"Win64", true}, {L"Win32", L"Win64", L"", false},
    };
    for (const InfoCase& c : infoCases) {
        logring::ResetRing();
        g_ActRcvDataData.Inf_ImageInfo_32 = c.expected32;
        g_ActRcvDataData.Inf_ImageInfo_64 = c.expected64;
        ASSERT_TRUE(MakeRecoveryFolder(folder_, 5, true, true, c.value));
        EXPECT_EQ(c.ok, planned(folder_, DVD1)) << testsupport::Wide2Utf8(c.value);
        if (!c.ok) {
            // The value comes before the path, so an empty value leaves a line that starts with
            // the comma.
            EXPECT_EQ(std::vector<std::wstring>{c.value + L", " + F(L"recovery.inf")}, LoggedMessages(kGetRcvDataInfo));
        }
    }

    // With no expected value left, the failures below can come only from the missing files.
    g_ActRcvDataData.Inf_ImageInfo_32.clear();
    g_ActRcvDataData.Inf_ImageInfo_64.clear();
    logring::ResetRing();
    ASSERT_TRUE(DeleteFileW(F(L"recovery.wim").c_str()));
    EXPECT_FALSE(planned(folder_, DVD1));
    // A folder with the image's name does not stand in for the image.
    ASSERT_TRUE(MakeFolder(F(L"recovery.wim")));
    EXPECT_FALSE(planned(folder_, DVD1));
    const std::wstring empty = dir_ / L"empty";
    ASSERT_TRUE(MakeFolder(empty));
    EXPECT_FALSE(planned(empty, DVD1));
    // An information file without its image is none.
    EXPECT_EQ((std::vector<std::wstring>{F(L"*.inf"), F(L"*.inf"), empty + L"\\*.inf"}),
              LoggedMessages(kGetRcvDataInfo));
}

// The planner plans with the settings it is given, not with the program-wide ones.
TEST_F(RcvDataPlan, ThePlannerUsesOnlyTheSettingsItIsGiven) {
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 2 * S + 1));
    TamselSet::RcvDataSettings settings;
    // Two pieces with their info files and the hash file, and the small files before them.
    settings.WritableSize = 2 * S + 8192;
    settings.PieceSize = S;
    settings.PieceInfoSize = 1024;
    settings.HashFileSize = 1024;
    settings.HashFileName = L"h.sha";
    settings.PieceFolder = dir_ / L"pieces";
    settings.ActIniPath = L"a.ini";
    // Either of these zeros makes PlanRcvDataForDisc refuse, so a plan made here shows that the
    // globals were not consulted.
    g_ActRcvDataData.SplitWimFileSize_MB = 0;
    g_ActOptclDiscData.DVD1_Size = 0;
    const TamselSet::RcvDataPlan plan = TamselSet::GetRcvDataInfo(folder_, settings);
    ASSERT_TRUE(plan.Planned);
    EXPECT_EQ(2 * S + 1, plan.ImageSize);
    const std::wstring pieces = settings.PieceFolder + L"\\";
    const std::vector<std::vector<std::wstring>> expected = {
        {F(L"recovery.inf"), F(L"recovery.kq"), F(L"recovery.crc"), pieces + L"h.sha", pieces + L"recovery.tzr",
         pieces + L"recovery.tzr.inf", pieces + L"recovery.002", pieces + L"recovery.002.inf"},
        {pieces + L"recovery.003", pieces + L"recovery.003.inf"},
    };
    // Discs gives the pieces with their full paths, whereas Layouts gives them by name.
    EXPECT_EQ(expected, plan.Discs);
    EXPECT_EQ(2u, plan.DiscCount());
    EXPECT_EQ(10u, plan.FileCount);
    EXPECT_EQ(Join(expected[0], L"\t") + L"\n" + Join(expected[1], L"\t") + L"\n\n", plan.Text());

    // Without a folder for the pieces the image cannot be planned.
    settings.PieceFolder.clear();
    // ERROR_PATH_NOT_FOUND is 3, the value the log line repeats, so the reason the folder is
    // lacking reaches the log.
    settings.PieceFolderError = ERROR_PATH_NOT_FOUND;
    logring::ResetRing();
    EXPECT_FALSE(TamselSet::GetRcvDataInfo(folder_, settings).Planned);
    EXPECT_EQ(std::vector<std::wstring>{L"0x00000003"}, LoggedMessages(kChk));
    EXPECT_EQ(std::vector<std::wstring>{F(L"recovery.wim")}, LoggedMessages(kGetRcvDataInfo));
}

TEST_F(RcvDataPlan, ImageTasksNeedTheDiscsOfTheirPlanPerDiscType) {
    ASSERT_TRUE(MakeRecoveryFolder(folder_, 10 * kGiB));
    const std::wstring message = dir_ / L"m.txt";
    ASSERT_TRUE(MakeFile(message, "m"));
    const std::wstring ini = dir_ / L"TamselSet.ini";
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Set"};
    for (const wchar_t* type : {L"DVD1", L"DVD2", L"BD1"}) {
        for (const std::wstring& line : {std::wstring(L"[Task_") + type + L"_1_1]", std::wstring(L"Title=R"),
                                         std::wstring(L"Type=Image"), L"Folder=" + folder_, L"Message=" + message})
            lines.push_back(line);
    }
    ASSERT_TRUE(WriteIni(ini, lines));
    TamselSet::CMgr mgr(L"act.ini", ini);
    ASSERT_EQ(1u, mgr.SetCount());
    // Five pieces at 2, 3 and 11 to a disc need 3, 2 and 1 discs, rounded up.
    const std::pair<int, DWORD> expected[] = {{DVD1, 3}, {DVD2, 2}, {BD1, 1}};
    for (const auto& e : expected) {
        TamselSet::TaskData task;
        ASSERT_TRUE(mgr.GetTaskData(&task, 1, e.first, 0));
        EXPECT_EQ(e.second, task.DiscCount) << e.first;
        // Nothing has been written yet, so the remaining discs equal the planned ones.
        EXPECT_EQ(e.second, task.RemainingCount) << e.first;
    }
}

}  // namespace
