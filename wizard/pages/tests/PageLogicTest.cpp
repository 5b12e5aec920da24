// The pages' decisions without a window: drive texts, the disc types offered, the discs still to write and
// their records (numbered as the state INI numbers them), the check page's ticked indexes and the finish
// page's views line by line.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DiscSetFixture.h"
#include "pages/ChkDiscLogic.h"
#include "pages/FnshLogic.h"
#include "pages/SlctDiscSetLogic.h"
#include "state/StateIni.h"

using namespace discsettest;

namespace {

// The ull suffix makes the whole product 64-bit: 10 * 1024 * 1024 * 1024 is 10737418240, which
// does not fit in 32 bits.
constexpr ULONGLONG kTenGiB = 10ull * 1024 * 1024 * 1024;

// Builds a drive record from its letter and the disc types it can write. Each listed type is used
// directly as the index into CanWrite, so it must be one the record has room for; types left out
// keep the record's initial value, which the expectations below count on being false.
OddInfo Drive(wchar_t letter, std::initializer_list<int> writes) {
    OddInfo drive;
    drive.DrvLttr = letter;
    for (int type : writes)
        drive.CanWrite[type] = true;
    return drive;
}

// Follows one format string through its two uses: the template with numbered inserts, and the
// finished text for the read-only field. The format repeats the root path, has a placeholder in
// the wrong case and ends in a bare percent sign, so that each of these is covered at once.
TEST(DriveTexts, TemplateTypeTextAndReadOnlyField) {
    LangIni::DriveData texts;
    texts.DriveNameOutputFormat = L"%DriveRootPath% [%DriveType%] %DriveRootPath% %driveType% 100%";
    texts.DriveType_ODD_DVD = L"DVD writer";
    texts.DriveType_ODD_BD = L"BD writer";
    // Both root path placeholders become insert 1 and the type becomes insert 2. Matching is
    // case-sensitive, so %driveType% stays as text, and so does the percent sign after 100.
    EXPECT_EQ(L"%1!s! [%2!s!] %1!s! %driveType% 100%", SlctDiscSetDlg::MakeDriveTemplate(texts.DriveNameOutputFormat));

    struct Case {
        const char* name;
        OddInfo drive;
        const wchar_t* comboType;
        const wchar_t* field;  // null: the field cannot show this drive
    };
    // BD1 decides before DVD1: drive F writes both and is called a BD writer. DVD2 and BD2 alone
    // count for neither name, so drive H gets an empty type text in the combo and no read-only
    // text at all.
    const Case cases[] = {
        {"DVD writer", Drive(L'E', {DVD1, DVD2}), L"DVD writer", L"E: [DVD writer] E: %driveType% 100%"},
        {"BD writer", Drive(L'F', {DVD1, BD1}), L"BD writer", L"F: [BD writer] F: %driveType% 100%"},
        {"BD only", Drive(L'G', {BD1}), L"BD writer", L"G: [BD writer] G: %driveType% 100%"},
        {"neither", Drive(L'H', {DVD2, BD2}), L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.comboType, SlctDiscSetDlg::ComboDriveTypeText(c.drive, texts));
        // The starting text shows whether the call wrote anything. For a drive it cannot show, the
        // call must return false and leave the string as it was.
        std::wstring field = L"unchanged";
        EXPECT_EQ(c.field != nullptr, SlctDiscSetDlg::ReadOnlyDriveText(c.drive, texts, &field));
        EXPECT_EQ(c.field ? c.field : L"unchanged", field);
    }

    // The type text goes in first, so a type text naming the root path placeholder gets the drive too.
    texts.DriveNameOutputFormat = L"%DriveType%";
    texts.DriveType_ODD_DVD = L"%DriveRootPath% DVD";
    std::wstring field;
    ASSERT_TRUE(SlctDiscSetDlg::ReadOnlyDriveText(Drive(L'E', {DVD1}), texts, &field));
    // The steps are "%DriveType%", then "%DriveRootPath% DVD", then "E: DVD". Replacing the root
    // path first would leave its placeholder standing in the result.
    EXPECT_EQ(L"E: DVD", field);
}

TEST(DriveTexts, PreviousDriveByLetter) {
    const OddInfo drives[] = {Drive(L'E', {DVD1}), Drive(L'F', {DVD1}), Drive(L'G', {DVD1})};
    // The result is a zero-based index into the array. Index 0 is also the answer when no letter
    // matches, so a caller cannot tell "first drive" from "not found" and simply falls back to the
    // first drive.
    EXPECT_EQ(1u, SlctDiscSetDlg::FindDriveByLetter(drives, 3, L'F'));
    EXPECT_EQ(2u, SlctDiscSetDlg::FindDriveByLetter(drives, 3, L'G'));
    EXPECT_EQ(0u, SlctDiscSetDlg::FindDriveByLetter(drives, 3, L'X'));  // a drive that went away
    EXPECT_EQ(0u, SlctDiscSetDlg::FindDriveByLetter(drives, 3, 0));
    // The comparison is exact: a lower-case letter does not find drive F.
    EXPECT_EQ(0u, SlctDiscSetDlg::FindDriveByLetter(drives, 3, L'f'));
}

// Writes a set file with two sets for the tests to load. Set A has three tasks for DVD1 and one
// each for BD1 and BD4; Set B has a single DVD1 task. The section names count sets and tasks from
// 1, while the calls in the tests count sets from 0, so Set A is set 0.
class SelectLogic : public DiscSetTest {
  protected:
    // The folders and files come before the set file that names them, and the base class's set-up
    // comes before both. A failed assertion here keeps the test body from running.
    void SetUp() override {
        DiscSetTest::SetUp();
        const std::wstring message = dir_ / L"m.txt";
        const std::wstring files = dir_ / L"files";
        const std::wstring iso = dir_ / L"iso";
        rec_ = dir_ / L"rec";
        flags_ = dir_ / L"flags";
        ASSERT_TRUE(MakeFile(message, "m"));
        ASSERT_TRUE(MakeFolder(files) && MakeFile(files + L"\\a", "a"));
        ASSERT_TRUE(MakeFolder(iso) && MakeFile(iso + L"\\boot.iso", "iso"));
        ASSERT_TRUE(MakeRecoveryFolder(rec_, kTenGiB));  // 3 discs on DVD1
        ASSERT_TRUE(MakeFolder(flags_));
        // Makes the lines of one task section. The title serves as the volume label too, which is
        // why the tests can compare both with the same name.
        auto task = [&](const std::wstring& section, const std::wstring& title, const std::wstring& type,
                        const std::wstring& folder, const std::wstring& flag) {
            std::vector<std::wstring> lines = {L"[" + section + L"]", L"Title=" + title, L"VolumeLabel=" + title,
                                               L"Type=" + type, L"Folder=" + folder, L"Message=" + message};
            // Without a flag path the Flag line is left out entirely rather than written empty.
            // The Boot task relies on this: it has no flag, so it can never be found written.
            if (!flag.empty())
                lines.push_back(L"Flag=" + flag);
            return lines;
        };
        std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Set A", L"[Info_2]", L"Title=Set B"};
        for (const auto& more : {
                 task(L"Task_DVD1_1_1", L"Recovery %DiscNum%", L"Image", rec_, Flag(L"rec%DiscNum%.flg")),
                 task(L"Task_DVD1_1_2", L"Tools %DiscNum%", L"Files", files, Flag(L"tools%DiscNum%.flg")),
                 task(L"Task_DVD1_1_3", L"Boot %DiscNum%", L"ISO", iso, L""),
                 task(L"Task_BD1_1_1", L"Blu-ray", L"Files", files, L""),
                 task(L"Task_BD4_1_1", L"XL", L"Files", files, L""),
                 task(L"Task_DVD1_2_1", L"B1", L"Files", files, L""),
             })
            lines.insert(lines.end(), more.begin(), more.end());
        ini_ = dir_ / L"TamselSet.ini";
        ASSERT_TRUE(WriteIni(ini_, lines));
    }
    // Only forms the path; the flag file exists once a test creates it.
    std::wstring Flag(const std::wstring& name) const { return flags_ + L"\\" + name; }
    std::wstring ini_, rec_, flags_;
};

TEST_F(SelectLogic, DiscTypesOfferedForTheDriveAndTheSet) {
    TamselSet::CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(2u, mgr.SetCount());
    // A type is offered when three things agree: the set has a task for it, the drive can write it
    // and, for BD4, bd4Available is not 0. With drive types DVD1, BD1 and BD4, Set A gives all
    // three when the value is 1 but only DVD1 and BD1 when it is 0. The value 5 adds nothing for a
    // drive that cannot write BD4.
    struct Case {
        const char* name;
        int set;
        OddInfo drive;
        DWORD bd4Available;
        std::vector<int> offered;
    };
    const Case cases[] = {
        {"DVD writer", 0, Drive(L'E', {DVD1}), 1, {DVD1}},
        {"BD writer: no DVD2 task in the set", 0, Drive(L'E', {DVD1, DVD2, BD1}), 0, {DVD1, BD1}},
        {"BD4 writer, BD4 not available", 0, Drive(L'E', {DVD1, BD1, BD4}), 0, {DVD1, BD1}},
        {"BD4 writer, BD4 available", 0, Drive(L'E', {DVD1, BD1, BD4}), 1, {DVD1, BD1, BD4}},
        {"BD4 available, drive cannot write it", 0, Drive(L'E', {DVD1, BD1}), 5, {DVD1, BD1}},
        {"set with DVD1 tasks only", 1, Drive(L'E', {DVD1, BD1, BD4}), 1, {DVD1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stray 99 must be gone afterwards: the call replaces the list's content and does not
        // append to it.
        std::vector<int> offered = {99};
        ASSERT_TRUE(SlctDiscSetDlg::GetOfferedDiscTypes(mgr, c.set, c.drive, c.bd4Available, &offered));
        EXPECT_EQ(c.offered, offered);
    }
    std::vector<int> offered;
    // Two sets are loaded, so 2 is the first index past the end and -1 lies before the start. Both
    // are refused.
    EXPECT_FALSE(SlctDiscSetDlg::GetOfferedDiscTypes(mgr, 2, Drive(L'E', {DVD1}), 0, &offered));
    EXPECT_FALSE(SlctDiscSetDlg::GetOfferedDiscTypes(mgr, -1, Drive(L'E', {DVD1}), 0, &offered));
}

TEST_F(SelectLogic, DiscsStillToWriteLeaveWrittenDiscsOutAndKeepTheirStateSection) {
    TamselSet::CMgr mgr(L"act.ini", ini_);
    // The number counts from 0 within its own task while the name counts from 1: "Recovery 2" has
    // number 1. An image task's flag path has its disc number filled in for each disc; a files
    // task's flag path keeps the %DiscNum% placeholder literally, so its flag file really has that
    // name on disk.
    struct Expected {
        const wchar_t* name;
        DWORD number;
        int type;
        std::wstring flag;
    };
    struct Case {
        const char* name;
        std::vector<std::wstring> flagged;
        std::vector<Expected> discs;
    };
    // A written disc drops out, but those that remain are not renumbered. With recovery discs 1
    // and 3 written, "Recovery 2" comes first in the list and still has number 1.
    const Case cases[] = {
        {"nothing written",
         {},
         {{L"Recovery 1", 0, TaskType_Image, Flag(L"rec1.flg")},
          {L"Recovery 2", 1, TaskType_Image, Flag(L"rec2.flg")},
          {L"Recovery 3", 2, TaskType_Image, Flag(L"rec3.flg")},
          {L"Tools 1", 0, TaskType_Files, Flag(L"tools%DiscNum%.flg")},
          {L"Boot 1", 0, TaskType_ISO, L""}}},
        {"first and third recovery disc written",
         {L"rec1.flg", L"rec3.flg"},
         {{L"Recovery 2", 1, TaskType_Image, Flag(L"rec2.flg")},
          {L"Tools 1", 0, TaskType_Files, Flag(L"tools%DiscNum%.flg")},
          {L"Boot 1", 0, TaskType_ISO, L""}}},
        // Every flagged task written: the set counts as made; the task without a flag path still counts.
        {"every flagged disc written",
         {L"rec1.flg", L"rec2.flg", L"rec3.flg", L"tools%DiscNum%.flg"},
         {{L"Boot 1", 0, TaskType_ISO, L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag folder is emptied for each case, since a flag left from the case before would
        // hide a disc.
        testsupport::RemoveTree(flags_);
        ASSERT_TRUE(MakeFolder(flags_));
        for (const std::wstring& name : c.flagged)
            ASSERT_TRUE(MakeFile(Flag(name)));
        // One manager serves every case, so it has to look at the flag files again after they
        // change. The count and the task data read below both depend on this.
        mgr.CheckFlagFiles();

        DWORD total = 99;
        // The count and the list built from the task data are reached by separate calls and must
        // agree, as the page shows the one and passes on the other.
        ASSERT_TRUE(SlctDiscSetDlg::GetTotalDiscCount(DVD1, 0, mgr, &total));
        EXPECT_EQ(c.discs.size(), total);
        std::vector<TamselSet::TaskData> tasks(kMaxTasks);
        ASSERT_TRUE(mgr.GetTaskData(tasks.data(), kMaxTasks, DVD1, 0));
        // The 3 is the number of DVD1 tasks in Set A, not of discs; the image task alone expands
        // to up to three discs.
        const std::vector<DiscData> discs = SlctDiscSetDlg::BuildDiscData(tasks.data(), 3);
        // This stops the test on a mismatch because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(c.discs.size(), discs.size());
        for (size_t i = 0; i < discs.size(); ++i) {
            EXPECT_EQ(c.discs[i].name, discs[i].Name);
            EXPECT_EQ(c.discs[i].name, discs[i].VolumeLabel);
            EXPECT_EQ(c.discs[i].number, discs[i].DiscNumber);
            EXPECT_EQ(c.discs[i].type, discs[i].Type);
            EXPECT_EQ(c.discs[i].flag, discs[i].Flag);
        }

        // A disc marked written in the state INI marks the section that carries its own name.
        const std::wstring state = dir_ / (std::wstring(L"state") + std::to_wstring(c.flagged.size()) + L".ini");
        // The path must be set before the state file is made, as StateIni takes it from this
        // global. The name holds the number of flagged discs, giving state0, state2 and state4, so
        // each case has a file of its own; another case with the same number of flags would share
        // one.
        g_ActAppData.TamselSetStateIni = state;
        StateIni::MakeTamselSateIni(mgr);
        for (const DiscData& disc : discs) {
            // SetDiscIndex counts from 0, while the section name takes set and disc counted from
            // 1, hence the 1 and the + 1 below. The index must lead to the disc's own section even
            // when written discs before it have left the list, so it cannot be replaced by the
            // loop position.
            StateIni::SetDiscWritten(DVD1, 0, disc.SetDiscIndex);
            const std::wstring section = StateIni::DiscSectionName(DVD1, 1, disc.SetDiscIndex + 1);
            wchar_t name[64] = {};
            // A missing section or key yields the empty default, which fails the comparison with
            // the disc's name. The default 0 for Completed works the same way.
            GetPrivateProfileStringW(section.c_str(), L"Name", L"", name, 64, state.c_str());
            EXPECT_EQ(disc.Name, name);
            EXPECT_EQ(1u, GetPrivateProfileIntW(section.c_str(), L"Completed", 0, state.c_str()));
        }
    }

    DWORD total = 99;
    EXPECT_TRUE(SlctDiscSetDlg::GetTotalDiscCount(BD1, 0, mgr, &total));
    EXPECT_EQ(1u, total);
    // A valid type for which the set has no task is a success with a count of 0. A type outside
    // the range, such as -1 or 6, also gives 0 but returns false.
    EXPECT_TRUE(SlctDiscSetDlg::GetTotalDiscCount(DVD2, 0, mgr, &total));
    EXPECT_EQ(0u, total);
    for (int badType : {-1, 6}) {
        EXPECT_FALSE(SlctDiscSetDlg::GetTotalDiscCount(badType, 0, mgr, &total));
        EXPECT_EQ(0u, total);
    }
    EXPECT_FALSE(SlctDiscSetDlg::GetTotalDiscCount(DVD1, 2, mgr, &total));
}

// The result has one entry per disc: the ticked indexes first, in list order, then zeros. Since 0
// is also a real disc index, only the ticked count tells which entries mean something.
TEST(CheckLogic, TickedIndexesInListOrderSizedToTheDiscCount) {
    struct Case {
        const char* name;
        std::vector<ChkDiscDlg::ListItem> items;
        DWORD discCount;
        DWORD ticked;
        std::vector<DWORD> indexes;
    };
    // Two cases give the same {2, 0, 0}: with a count of 1 only disc 2 is ticked, with a count of
    // 2 it is disc 2 and then disc 0. When there are more items than discs, collecting stops at
    // the disc count, so the third tick is dropped.
    const Case cases[] = {
        {"all ticked", {{true, 0}, {true, 1}, {true, 2}}, 3, 3, {0, 1, 2}},
        {"second unticked", {{true, 0}, {false, 1}, {true, 2}}, 3, 2, {0, 2, 0}},
        {"only the last", {{false, 0}, {false, 1}, {true, 2}}, 3, 1, {2, 0, 0}},
        {"none", {{false, 0}, {false, 1}}, 2, 0, {0, 0}},
        {"list order, not disc order", {{true, 2}, {true, 0}, {false, 1}}, 3, 2, {2, 0, 0}},
        {"more items than discs", {{true, 0}, {true, 1}, {true, 2}}, 2, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD ticked = 99;
        EXPECT_EQ(c.indexes, ChkDiscDlg::MakeTickedIndexes(c.items, c.discCount, &ticked));
        EXPECT_EQ(c.ticked, ticked);
    }
}

// Every text differs from the others, so a line taken from the wrong field shows up in the
// comparison. The success report names the set twice to check that each occurrence is replaced.
LangIni::FnshData FinishTexts() {
    LangIni::FnshData t;
    t.SuccessReport = L"All of %DiscSetName% made (%DiscSetName%)";
    t.S_ResultDetailInfo = L"S header";
    t.S_S_Info = L"%DiscName% made";
    t.AbortReport = L"%DiscSetName% stopped";
    t.A_ResultDetailInfo = L"A header";
    t.A_S_Info = L"%DiscName% made before abort";
    t.A_A_Info = L"%DiscName% not made";
    t.FailureReport = L"Failure";  // no placeholder: shown as it stands
    t.F_ResultDetailInfo = L"F header";
    t.F_S_Info = L"%DiscName% made before failure";
    t.F_A_Info = L"%DiscName% not attempted";
    t.F_F_Info_Unknown = L"%DiscName% unknown";
    t.F_F_Info_NoBurnEngine = L"%DiscName% no engine";
    t.F_F_Info_Preparing = L"%DiscName% preparing";
    t.F_F_Info_Burning = L"%DiscName% burning";
    t.F_F_Info_Verifying = L"%DiscName% verifying";
    t.F_F_Info_MakingSplitWimFileFailed = L"%DiscName% split";
    t.F_F_Info_FailedToMakeIso = L"%DiscName% iso";
    return t;
}

TEST(FinishLogic, ViewsLineByLine) {
    const LangIni::FnshData texts = FinishTexts();
    // There are four discs but only three are ticked; D2 must not appear in any view.
    std::vector<DiscData> discs(4);
    const wchar_t* names[] = {L"D1", L"D2", L"D3", L"D4"};
    for (size_t i = 0; i < discs.size(); ++i)
        discs[i].Name = names[i];
    // Ticked: D1, D3, D4, in that order.
    const DWORD ticked[] = {0, 2, 3, 0};
    // The result is 0 for success, 1 for failure and 2 for abort. The made count is a position in
    // the ticked list, not a disc index, and the detail matters only for a failure.
    struct Case {
        const char* name;
        int result;
        DWORD made;
        int detail;
        int icon;
        const wchar_t* report;
        const wchar_t* header;
        const wchar_t* lines;
    };
    // In the failure with made = 1, position 0 (D1) is made, position 1 (D3) gets the reason for
    // detail 115, and position 2 (D4) was not attempted. An abort has no such middle line:
    // everything from the made count on is "not made". Success ignores the count and lists every
    // ticked disc as made.
    const Case cases[] = {
        {"success", 0, 3, 0, 30, L"All of Set made (Set)", L"S header", L"D1 made\r\nD3 made\r\nD4 made\r\n"},
        {"success whatever the count says", 0, 0, 0, 30, L"All of Set made (Set)", L"S header",
         L"D1 made\r\nD3 made\r\nD4 made\r\n"},
        {"abort after the first", 2, 1, 0, 28, L"Set stopped", L"A header",
         L"D1 made before abort\r\nD3 not made\r\nD4 not made\r\n"},
        {"abort before any", 2, 0, 0, 28, L"Set stopped", L"A header",
         L"D1 not made\r\nD3 not made\r\nD4 not made\r\n"},
        {"failure at the second", 1, 1, 115, 29, L"Failure", L"F header",
         L"D1 made before failure\r\nD3 burning\r\nD4 not attempted\r\n"},
        {"failure at the first, no detail", 1, 0, 0, 29, L"Failure", L"F header",
         L"D1 unknown\r\nD3 not attempted\r\nD4 not attempted\r\n"},
        {"failure at the last", 1, 2, 1000, 29, L"Failure", L"F header",
         L"D1 made before failure\r\nD3 made before failure\r\nD4 split\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FnshDlg::View view;
        ASSERT_TRUE(
            FnshDlg::MakeView(texts, c.result, L"Set", discs.data(), 4, 3, ticked, c.made, c.detail, &view));
        EXPECT_EQ(c.icon, view.IconId);
        EXPECT_EQ(c.report, view.Report);
        EXPECT_EQ(c.header, view.Header);
        EXPECT_EQ(c.lines, view.Lines);
    }
    FnshDlg::View view;
    for (int bad : {-1, 3, 100})
        EXPECT_FALSE(FnshDlg::MakeView(texts, bad, L"Set", discs.data(), 4, 3, ticked, 0, 0, &view));

    // Missing texts leave empty lines that still end with CR LF.
    ASSERT_TRUE(FnshDlg::MakeView(LangIni::FnshData(), 0, L"Set", discs.data(), 4, 2, ticked, 2, 0, &view));
    // Two discs are ticked here, so there are two line ends and nothing else.
    EXPECT_EQ(L"\r\n\r\n", view.Lines);
    EXPECT_EQ(L"", view.Report);
}

// The reason comes back as the raw text with %DiscName% still in it; MakeView puts the name in.
TEST(FinishLogic, FailureReasonByDetail) {
    const LangIni::FnshData texts = FinishTexts();
    struct Case {
        int detail;
        const wchar_t* text;
    };
    // The codes do not fall into simple ranges: 322 is burning, 324 verifying and 325 preparing.
    // Codes without a class, including 0 and negative ones, give the unknown text.
    const Case cases[] = {
        {100, L"%DiscName% no engine"},  // before the classes, where 100 would be a preparing code
        {101, L"%DiscName% preparing"},   {1, L"%DiscName% preparing"},     {310, L"%DiscName% preparing"},
        {325, L"%DiscName% preparing"},   {115, L"%DiscName% burning"},     {322, L"%DiscName% burning"},
        {117, L"%DiscName% verifying"},   {324, L"%DiscName% verifying"},   {1000, L"%DiscName% split"},
        {1001, L"%DiscName% iso"},        {0, L"%DiscName% unknown"},       {999, L"%DiscName% unknown"},
        {-1, L"%DiscName% unknown"},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the detail code itself identifies the one that failed.
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(c.text, FnshDlg::FailureReason(texts, c.detail));
    }
}

}  // namespace
