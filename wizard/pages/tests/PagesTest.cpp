// The three pages in a window of the test, hosted as the step machine hosts them, driven through their
// controls and the system's mouse and keyboard: what they show, what they write through their blocks and
// which page messages they post.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "DiscSetFixture.h"
#include "LogReader.h"
#include "PageHost.h"
#include "PageProtocol.h"
#include "Screen.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "WindowDriver.h"
#include "pages/ChkDiscDlg.h"
#include "pages/FnshDlg.h"
#include "pages/SlctDiscSetDlg.h"
#include "resources/resource.h"

using namespace discsettest;
using pagetest::PageHost;
using pagetest::Posted;

namespace {

// The ull suffix on the first factor makes the whole product 64-bit; as plain ints, 10 * 1024 *
// 1024 * 1024 = 10,737,418,240 would overflow.
constexpr ULONGLONG kTenGiB = 10ull * 1024 * 1024 * 1024;

// The language texts the pages show, as an INI file.
const char kLangIni[] =
    "[SelectDiscSet]\r\nStepDescription=Choose a set.\r\nDiscSet=Sets\r\nODD=Drive\r\nDiscType=Type\r\n"
    "DiscCount=Discs\r\nMsg_NoDiscSetData=No sets.\r\nMsg_NoUsableODD=No drive.\r\nMsg_AlreadyWritten=All made.\r\n"
    "[OpticalDisc]\r\nDVD1=DVD\r\nDVD2=DVD DL\r\nBD1=BD\r\nBD2=BD DL\r\nBD3=BD XL\r\nBD4=BD XL4\r\n"
    "[Drive]\r\nDriveNameOutputFormat=%DriveRootPath% %DriveType%\r\nDriveType_ODD_DVD=DVD drive\r\n"
    "DriveType_ODD_BD=BD drive\r\n"
    "[CheckDisc]\r\nStepDescription=Tick the discs.\r\nDiscList=Discs to make\r\nStepAttention=Discs are erased.\r\n"
    "[Finish]\r\nStepDescription=Done.\r\nSuccessReport=%DiscSetName% made.\r\nS_ResultDetailInfo=Result\r\n"
    "S_S_Info=%DiscName%: made\r\nAbortReport=%DiscSetName% stopped.\r\nA_ResultDetailInfo=Result\r\n"
    "A_S_Info=%DiscName%: made\r\nA_A_Info=%DiscName%: not made\r\nFailureReport=%DiscSetName% failed.\r\n"
    "F_ResultDetailInfo=Result\r\nF_S_Info=%DiscName%: made\r\nF_A_Info=%DiscName%: not made\r\n"
    "F_F_Info_Unknown=%DiscName%: failed\r\nF_F_Info_Burning=%DiscName%: failed while writing\r\n";

// The rows take the height of the row image list, 32 pixels at 96 DPI (the list view adds one pixel).
void ExpectRowHeight(HWND list) {
    // A failed ASSERT in this helper returns from the helper alone, so the calling test runs on.
    // The bounds follow the current DPI: at 144 DPI a row of 48 or 49 pixels passes.
    RECT r = {};
    ASSERT_TRUE(ListView_GetItemRect(list, 0, &r, LVIR_BOUNDS));
    EXPECT_GE(r.bottom - r.top, ScaleY(32));
    EXPECT_LE(r.bottom - r.top, ScaleY(32) + 1);
}

// The screen DPI as the start-up sequence would have read it, for one test.
class ScreenDpi {
  public:
    // Set before a page opens, since the pages take their row and icon sizes from the screen DPI.
    // The destructor puts back the fixed value 96 and not the value found here, so two of these
    // must not be nested.
    explicit ScreenDpi(int dpi) { g_DpiX = g_DpiY = dpi; }
    ~ScreenDpi() { g_DpiX = g_DpiY = 96; }
};

// Common ground of the page tests: a language file, an action file and no installed products.
// Pages get the two paths through their data blocks, so a test that wants other settings rewrites
// the file before it opens its page.
class PagesTest : public DiscSetTest {
  protected:
    // The base set-up comes first because dir_ is used right after it. Products are removed here
    // as well as in TearDown, so a product left installed by an earlier run can't change what a
    // page finds. AppName is the caption that the message box test compares with.
    void SetUp() override {
        DiscSetTest::SetUp();
        standins::RemoveProducts();
        lang_ = dir_ / L"Brenlow_Lang.ini";
        act_ = dir_ / L"Brenlow_Act.ini";
        ASSERT_TRUE(testsupport::WriteFileBytes(lang_, kLangIni));
        SetAct("[SelectDiscSet]\r\nCanSelectODD=1\r\n");
        g_LangAppData.AppName = L"Disc Wizard";
        g_ActOptclDiscData.BD4_Available = 0;
    }
    // Runs in the reverse order of SetUp: the products go while the base fixture is still up.
    void TearDown() override {
        standins::RemoveProducts();
        DiscSetTest::TearDown();
    }
    // Replaces the whole file, so the text must hold all the settings the test needs. It takes
    // effect with the next Open, which builds a new manager from this path.
    void SetAct(const std::string& text) { ASSERT_TRUE(testsupport::WriteFileBytes(act_, text)); }
    std::wstring lang_, act_;
};

// Holds everything the select page reads and writes. The members are public because the case
// tables call lambdas with a SelectPage reference; from the derived test classes, protected
// members could not be reached through a reference to the base.
class SelectPage : public PagesTest {
  public:
    // Builds the sources first, then the sets that refer to them, then the burning product with
    // two drives. The flag folder starts empty, so all discs count as still to write until a test
    // creates a flag file. A fatal failure in here keeps the test body from running.
    void SetUp() override {
        PagesTest::SetUp();
        flags_ = dir_ / L"flags";
        ASSERT_TRUE(MakeFile(dir_ / L"m.txt", "m"));
        ASSERT_TRUE(MakeFolder(dir_ / L"files") && MakeFile(dir_ / L"files\\a", "a"));
        ASSERT_TRUE(MakeRecoveryFolder(dir_ / L"rec", kTenGiB));  // 3 discs on DVD1
        ASSERT_TRUE(MakeFolder(flags_));
        WriteSets();
        burner_ = dir_ / L"Quillan";
        ASSERT_TRUE(standins::InstallBurningProduct(burner_, burner_));
        // The doubled backslashes put a backslash and a letter into the text, not a real tab or
        // line break. An entry holds the drive letter, the drive's name and a list of numbers; the
        // order of the entries is the order the page shows.
        Drives(L"E\\tDVD\\t101,105\\nF\\tBD\\t101,201\\n");
    }
    // Writes two sets. Set A has four DVD1 discs, three from the recovery folder and one of tools,
    // and one BD1 disc; Set B has a single DVD1 disc. The tests' counts of 4, 1 and 1 come from
    // here. The failure test calls this again to undo a case that replaced the file.
    void WriteSets() {
        const std::wstring message = dir_ / L"m.txt";
        const std::wstring files = dir_ / L"files";
        const std::wstring rec = dir_ / L"rec";
        // Returns the INI lines of one task section. The section name carries the disc type, the
        // set number and the task's place in the set, so Task_DVD1_2_1 belongs to the set of
        // [Info_2].
        auto task = [&](const std::wstring& section, const std::wstring& title, const std::wstring& folder,
                        const std::wstring& type, const std::wstring& flag) {
            std::vector<std::wstring> lines = {L"[" + section + L"]", L"Title=" + title, L"Type=" + type,
                                               L"Folder=" + folder, L"Message=" + message};
            // A task without a flag gets no Flag line at all, rather than one with an empty value.
            if (!flag.empty())
                lines.push_back(L"Flag=" + flags_ + L"\\" + flag);
            return lines;
        };
        std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Set A", L"[Info_2]", L"Title=Set B"};
        // The %DiscNum% in a title or flag is filled in per disc and counts from 1: the recovery
        // task yields Recovery 1 with rec1.flg up to Recovery 3 with rec3.flg.
        for (const auto& more : {task(L"Task_DVD1_1_1", L"Recovery %DiscNum%", rec, L"Image", L"rec%DiscNum%.flg"),
                                 task(L"Task_DVD1_1_2", L"Tools", files, L"Files", L""),
                                 task(L"Task_BD1_1_1", L"Blu-ray %DiscNum%", files, L"Files", L""),
                                 task(L"Task_DVD1_2_1", L"B only", files, L"Files", L"b.flg")})
            lines.insert(lines.end(), more.begin(), more.end());
        ini_ = dir_ / L"TamselSet.ini";
        EXPECT_TRUE(WriteIni(ini_, lines));
    }
    // Sets what the burning product's library answers when it is asked for drives. The default
    // result "0" goes with a usable list; the failure cases pass other results. Calling it again
    // replaces an earlier case's answer, result included.
    void Drives(const std::wstring& list, const std::wstring& result = L"0") {
        ASSERT_TRUE(standins::Control(burner_ + L"\\Quilif.dll", L"List", list));
        ASSERT_TRUE(standins::Control(burner_ + L"\\Quilif.dll", L"Result", result));
    }
    // Opens the page over a freshly loaded model with the previous pass's choice.
    bool Open(int setIndex, wchar_t drive, int discType) {
        // Each Open reads the action file and the INI afresh, so a test may rewrite them in
        // between. The old manager is destroyed here, which is why an earlier page has to be
        // closed first: its block points to that manager.
        manager_.reset(new TamselSet::CMgr(act_, ini_));
        setIndex_ = setIndex;
        driveLetter_ = drive;
        discType_ = discType;
        setName_.clear();
        // The count of 99 and the two empty discs match no result the sets here can give. A test
        // can thus tell outputs the page left alone from outputs it wrote, even when it wrote 0
        // and an empty list.
        discCount_ = 99;
        discs_.assign(2, DiscData());
        // The block holds pointers to the fixture's members, not copies. The index, drive letter
        // and disc type serve both ways: the page preselects from them and Next writes the new
        // choice back to them.
        block_ = SlctDiscSetDlgData{act_,          lang_,      manager_.get(), &setIndex_, &setName_,
                                    &driveLetter_, &discType_, &discCount_,    &discs_};
        return host_.Open(IDD_SLCTDISCSET, SlctDiscSetDlg::DlgProc, &block_);
    }
    std::vector<std::wstring> ComboTexts(int id) const {
        std::vector<std::wstring> texts;
        for (const auto& row : pagetest::ComboRows(host_.Control(id)))
            texts.push_back(row.Text);
        return texts;
    }
    // The zero-based item, or -1 (CB_ERR) when nothing is selected.
    int Selected(int id) const { return static_cast<int>(SendMessageW(host_.Control(id), CB_GETCURSEL, 0, 0)); }
    // Clicks inside the label, 10 pixels from its left edge and at half the row's height, then
    // pumps so that the page has handled the change before the caller looks at the other controls.
    void ClickSet(int item) {
        HWND list = host_.Control(IDC_DISCSET_LIST);
        RECT r = {};
        ASSERT_TRUE(ListView_GetItemRect(list, item, &r, LVIR_LABEL));
        host_.Pump(GetDoubleClickTime() + 100);  // a new click, not the second half of a double click
        pagetest::ClickAt(list, POINT{r.left + 10, (r.top + r.bottom) / 2});
        host_.Pump(200);
    }

    std::wstring ini_, flags_, burner_;
    std::unique_ptr<TamselSet::CMgr> manager_;
    int setIndex_ = 0;
    std::wstring setName_;
    WCHAR driveLetter_ = 0;
    int discType_ = -1;
    DWORD discCount_ = 0;
    std::vector<DiscData> discs_;
    SlctDiscSetDlgData block_;
    // Declared last, so it is destroyed first: a page still open at the end of a test goes before
    // the manager and the variables its block points to.
    PageHost host_;
};

TEST_F(SelectPage, ShowsTheChoiceAndFollowsTheUsersChanges) {
    // Set indexes count from zero, so 1 is Set B. The -1 stands for no earlier disc type.
    ASSERT_TRUE(Open(1, L'F', -1));
    // Opening without trouble posts no page message; any message here would be an error or a step
    // nobody asked for.
    EXPECT_TRUE(host_.Take().empty());
    EXPECT_EQ(L"Choose a set.", host_.FrameText(IDC_STEP_DESCRIPTION));
    EXPECT_EQ(L"Sets", host_.Text(IDC_DISCSET_LABEL));
    EXPECT_EQ(L"Drive", host_.Text(IDC_ODD_LABEL));
    EXPECT_EQ(L"Type", host_.Text(IDC_DISCTYPE_LABEL));
    EXPECT_EQ(L"Discs", host_.Text(IDC_DISCCOUNT_LABEL));

    // The sets in order, the previous one selected; rows 32 pixels high at 96 DPI.
    HWND list = host_.Control(IDC_DISCSET_LIST);
    auto rows = pagetest::ListRows(list);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(L"Set A", rows[0].Text);
    EXPECT_EQ(L"Set B", rows[1].Text);
    EXPECT_FALSE(rows[0].Selected);
    EXPECT_TRUE(rows[1].Selected);
    ExpectRowHeight(list);

    // The drives in the burning product's order, the previous one selected; the read-only field hidden.
    EXPECT_EQ((std::vector<std::wstring>{L"E: DVD drive", L"F: BD drive"}), ComboTexts(IDC_ODD_COMBO));
    EXPECT_EQ(1, Selected(IDC_ODD_COMBO));
    EXPECT_TRUE(IsWindowVisible(host_.Control(IDC_ODD_COMBO)));
    EXPECT_FALSE(IsWindowVisible(host_.Control(IDC_ODD_EDIT)));
    // Set B has DVD1 tasks only; its one disc is still to write.
    EXPECT_EQ(std::vector<std::wstring>{L"DVD"}, ComboTexts(IDC_DISCTYPE_COMBO));
    EXPECT_EQ(0, Selected(IDC_DISCTYPE_COMBO));
    EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));

    // Another set by mouse: its disc types for the BD writer, and its count.
    ClickSet(0);
    EXPECT_EQ((std::vector<std::wstring>{L"DVD", L"BD"}), ComboTexts(IDC_DISCTYPE_COMBO));
    // Three recovery discs and the tools disc.
    EXPECT_EQ(L"4", host_.Text(IDC_DISCCOUNT));
    pagetest::ChooseComboItem(host_.Control(IDC_DISCTYPE_COMBO), 1);
    EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));
    // The DVD writer offers no BD: the count follows the type it falls back to.
    pagetest::ChooseComboItem(host_.Control(IDC_ODD_COMBO), 0);
    EXPECT_EQ(std::vector<std::wstring>{L"DVD"}, ComboTexts(IDC_DISCTYPE_COMBO));
    EXPECT_EQ(L"4", host_.Text(IDC_DISCCOUNT));
    // Back to the BD writer and then to BD, in this order, because the type list offers BD only
    // with that drive. The next step starts from Set A with BD chosen.
    pagetest::ChooseComboItem(host_.Control(IDC_ODD_COMBO), 1);
    pagetest::ChooseComboItem(host_.Control(IDC_DISCTYPE_COMBO), 1);
    EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));
    // The arrow keys choose a set too.
    SetFocus(list);
    // The last click was on Set A, so the arrow key moves from there to Set B.
    pagetest::PressKey(VK_DOWN);
    host_.Pump(200);
    EXPECT_FALSE(pagetest::ListRows(list)[0].Selected);
    EXPECT_TRUE(pagetest::ListRows(list)[1].Selected);
    // This is the check that shows the change of set: the count is 1 before and after, for Set A's
    // BD disc and for Set B's DVD.
    EXPECT_EQ(std::vector<std::wstring>{L"DVD"}, ComboTexts(IDC_DISCTYPE_COMBO));
    EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));
    // Set B left DVD as the type, so BD has to be chosen again after the return to Set A. Next is
    // then checked against a choice that differs from the opening one in both set and type.
    ClickSet(0);
    pagetest::ChooseComboItem(host_.Control(IDC_DISCTYPE_COMBO), 1);
    EXPECT_TRUE(host_.Take().empty());

    // Next writes the choice and the discs, asks once for the next step, and nothing after that.
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    PostMessageW(host_.Page(), WM_PAGE_BACK, 0, 0);
    host_.Pump(200);
    const std::vector<Posted> posted = host_.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_STEP_FORWARD, posted[0].Message);
    // The page names itself as the sender of the step message.
    EXPECT_EQ(reinterpret_cast<WPARAM>(host_.Page()), posted[0].WParam);
    EXPECT_EQ(0, setIndex_);
    EXPECT_EQ(L"Set A", setName_);
    EXPECT_EQ(L'F', driveLetter_);
    EXPECT_EQ(BD1, discType_);
    EXPECT_EQ(1u, discCount_);
    ASSERT_EQ(1u, discs_.size());
    EXPECT_EQ(L"Blu-ray 1", discs_[0].Name);
}

// A disc whose flag file exists counts as written. The first half shows how such a disc changes
// the count, the names and the numbering; the second half shows a set with nothing left to write.
TEST_F(SelectPage, WrittenDiscsAreLeftOutAndAFullyWrittenSetStays) {
    // The flag files are made before Open, so the page's first count already leaves the written
    // discs out.
    ASSERT_TRUE(MakeFile(flags_ + L"\\rec1.flg"));
    ASSERT_TRUE(MakeFile(flags_ + L"\\b.flg"));
    ASSERT_TRUE(Open(0, 0, -1));
    EXPECT_EQ(0, Selected(IDC_ODD_COMBO));  // no previous drive: the first
    // Four DVD1 discs less Recovery 1.
    EXPECT_EQ(L"3", host_.Text(IDC_DISCCOUNT));
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(200);
    ASSERT_EQ(1u, host_.Take().size());
    ASSERT_EQ(3u, discs_.size());
    const wchar_t* names[] = {L"Recovery 2", L"Recovery 3", L"Tools"};
    for (DWORD i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i], discs_[i].Name);
        // Recovery 1 holds place 0 although it is left out, so Recovery 2, Recovery 3 and Tools
        // keep places 1, 2 and 3. Numbering the remaining discs from 0 would shift them.
        EXPECT_EQ(i + 1, discs_[i].SetDiscIndex);  // the state INI's numbering counts the written disc too
    }
    // DiscNumber counts from zero inside the task while the name and the flag count from 1:
    // Recovery 2 has number 1 and the flag rec2.flg.
    EXPECT_EQ(1u, discs_[0].DiscNumber);
    EXPECT_EQ(flags_ + L"\\rec2.flg", discs_[0].Flag);
    host_.Close();

    // Set B's one disc is written: 0 discs, and Next says so and stays.
    ASSERT_TRUE(Open(1, L'E', DVD1));
    EXPECT_EQ(L"0", host_.Text(IDC_DISCCOUNT));
    // The answer is registered before Next is posted, because the box opens while the page handles
    // that message and holds it there until someone presses a button.
    testsupport::OwnBoxes().Expect({IDOK});
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(100);
    ASSERT_TRUE(testsupport::OwnBoxes().WaitForBoxes(1, 10000));
    host_.Pump(200);
    const auto boxes = testsupport::OwnBoxes().Take();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"All made.", boxes[0].text);
    EXPECT_EQ(L"Disc Wizard", boxes[0].caption);
    // No step is posted, so the wizard stays on this page.
    EXPECT_TRUE(host_.Take().empty());
    EXPECT_EQ(1, setIndex_);
    EXPECT_EQ(L"Set B", setName_);
    EXPECT_EQ(L'E', driveLetter_);
    EXPECT_EQ(DVD1, discType_);
    // Next writes its outputs even when it stays: the count goes from 99 to 0 and the two prepared
    // discs are gone.
    EXPECT_EQ(0u, discCount_);
    EXPECT_TRUE(discs_.empty());
}

// What an earlier pass chose is preselected as far as it is still on offer; a drive or a type that
// isn't falls back to the first item, and the count follows what is really selected.
TEST_F(SelectPage, ReopeningPreselectsTheLastChoice) {
    struct Case {
        const char* name;
        int set;
        wchar_t drive;
        int discType;
        int driveItem;
        int typeItem;
        const wchar_t* count;
    };
    // Traced for the second case: drive X is not in the list, so item 0, the DVD writer E, is
    // taken. That drive offers no BD, so the type falls back to DVD and the count is Set A's 4.
    const Case cases[] = {
        {"set A, BD writer, BD", 0, L'F', BD1, 1, 1, L"1"},
        {"drive gone: the first, and its first type", 0, L'X', BD1, 0, 0, L"4"},
        {"type not offered: the first", 1, L'F', BD1, 1, 0, L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.set, c.drive, c.discType));
        EXPECT_EQ(c.driveItem, Selected(IDC_ODD_COMBO));
        EXPECT_EQ(c.typeItem, Selected(IDC_DISCTYPE_COMBO));
        EXPECT_EQ(c.count, host_.Text(IDC_DISCCOUNT));
        EXPECT_TRUE(host_.Take().empty());
        host_.Close();
    }
}

// Covers the three places that depend on the DPI: the rows of the set list, the drive icons, and
// the image list that gives the disc type combo its row height.
TEST_F(SelectPage, RowsAndDriveIconsFollowTheScreenDpi) {
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        // Lives to the end of the loop body, past host_.Close(), so the page opens and closes
        // under the same DPI.
        ScreenDpi screen(dpi);
        ASSERT_TRUE(Open(0, 0, -1));
        ExpectRowHeight(host_.Control(IDC_DISCSET_LIST));
        HIMAGELIST icons =
            reinterpret_cast<HIMAGELIST>(SendMessageW(host_.Control(IDC_ODD_COMBO), CBEM_GETIMAGELIST, 0, 0));
        int cx = 0, cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(icons, &cx, &cy));
        // A third of the DPI is the scaled 32 pixels: 96 gives 32 and 144 gives 48.
        EXPECT_EQ(dpi / 3, cy);
        HIMAGELIST rows =
            reinterpret_cast<HIMAGELIST>(SendMessageW(host_.Control(IDC_DISCTYPE_COMBO), CBEM_GETIMAGELIST, 0, 0));
        ASSERT_TRUE(ImageList_GetIconSize(rows, &cx, &cy));
        // The images are one pixel wide: they give the rows their height and take almost no room
        // from the text.
        EXPECT_EQ(1, cx);
        EXPECT_EQ(dpi / 3, cy);
        host_.Close();
    }
}

TEST_F(SelectPage, AClickBesideTheSetsKeepsTheSetChosen) {
    // One set instead of two leaves more empty space below the rows to click on. Open loads a new
    // manager, so this file replaces the one from SetUp.
    ASSERT_TRUE(WriteIni(ini_, {L"[Info_1]", L"Title=Only", L"[Task_DVD1_1_1]", L"Title=T", L"Type=Files",
                                L"Folder=" + (dir_ / L"files"), L"Message=" + (dir_ / L"m.txt")}));
    ASSERT_TRUE(Open(0, 0, -1));
    HWND list = host_.Control(IDC_DISCSET_LIST);
    RECT client = {};
    GetClientRect(list, &client);
    RECT row = {};
    ASSERT_TRUE(ListView_GetItemRect(list, 0, &row, LVIR_BOUNDS));
    // Makes sure the click below really misses the row. The click lands 3 pixels above the lower
    // edge, so with this margin it is at least 2 pixels below the row.
    ASSERT_GT(client.bottom, row.bottom + 4);
    pagetest::ClickAt(list, POINT{client.right / 2, client.bottom - 3});
    host_.Pump(200);
    // A list view by itself drops the selection on a click into empty space, so the selection seen
    // here is the page's doing.
    EXPECT_TRUE(pagetest::ListRows(list).at(0).Selected);
    EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));
    EXPECT_TRUE(host_.Take().empty());
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(200);
    ASSERT_EQ(1u, host_.Take().size());
    EXPECT_EQ(L"Only", setName_);
}

// The list can move the focus alone (Ctrl and the arrow keys): Next takes the set the page shows, the
// selected one, whichever item has the focus.
TEST_F(SelectPage, NextTakesTheSelectedSetNotTheFocusedOne) {
    ASSERT_TRUE(Open(1, L'E', -1));
    HWND list = host_.Control(IDC_DISCSET_LIST);
    // The mask names the focus bit alone, so the selection stays where it is. A list view has one
    // focused item, so giving the focus to Set A takes it from Set B.
    ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    host_.Pump(100);
    const auto rows = pagetest::ListRows(list);
    ASSERT_EQ(2u, rows.size());
    // These two asserts prove the starting point. If focus and selection were on the same set, the
    // rest would pass whichever of them Next used.
    ASSERT_TRUE(rows[0].Focused && !rows[0].Selected);
    ASSERT_TRUE(rows[1].Selected && !rows[1].Focused);
    EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));  // Set B's one disc
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(200);
    ASSERT_EQ(1u, host_.Take().size());
    EXPECT_EQ(1, setIndex_);
    EXPECT_EQ(L"Set B", setName_);
    ASSERT_EQ(1u, discs_.size());
    EXPECT_EQ(L"B only", discs_[0].Name);
}

// A single selection can be cleared, by the user (Ctrl+Space or Ctrl+click, where the list control allows
// it) or by another program: the set whose disc types and count are shown is selected again, and Next takes
// it, even with the focus on another set.
TEST_F(SelectPage, TheShownSetStaysSelectedWhateverClearsItsSelection) {
    struct Case {
        const char* name;
        std::function<void(HWND list)> clear;
    };
    // The first case clears the one selected item; the second uses index -1, which addresses all
    // items in a single message.
    const Case cases[] = {
        {"LVM_SETITEMSTATE on the set", [](HWND list) { ListView_SetItemState(list, 1, 0, LVIS_SELECTED); }},
        {"LVM_SETITEMSTATE on every item", [](HWND list) { ListView_SetItemState(list, -1, 0, LVIS_SELECTED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(1, L'E', -1));
        HWND list = host_.Control(IDC_DISCSET_LIST);
        // Puts the focus on Set A, so a page that fell back to the focused item after losing its
        // selection would show and return the wrong set.
        ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        host_.Pump(100);
        c.clear(list);
        host_.Pump(200);
        const auto rows = pagetest::ListRows(list);
        ASSERT_EQ(2u, rows.size());
        EXPECT_FALSE(rows[0].Selected);
        EXPECT_TRUE(rows[1].Selected);
        EXPECT_EQ(std::vector<std::wstring>{L"DVD"}, ComboTexts(IDC_DISCTYPE_COMBO));
        EXPECT_EQ(L"1", host_.Text(IDC_DISCCOUNT));  // Set B's one disc
        EXPECT_TRUE(host_.Take().empty());
        // Cleared again right before Next.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        // Nothing is pumped between the clearing and this post, so Next comes right behind the
        // loss of the selection.
        PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
        host_.Pump(200);
        const std::vector<Posted> posted = host_.Take();
        EXPECT_EQ(1u, posted.size());
        // The checks from here on are EXPECTs that guard against empty lists, so a failing case
        // still reaches host_.Close() and the next case starts without an open page.
        EXPECT_EQ(WM_STEP_FORWARD, posted.empty() ? 0u : posted[0].Message);
        EXPECT_EQ(1, setIndex_);
        EXPECT_EQ(L"Set B", setName_);
        EXPECT_EQ(1u, discs_.size());
        EXPECT_EQ(L"B only", discs_.empty() ? std::wstring() : discs_[0].Name);
        host_.Close();
    }
}

// With the choice of drive switched off, the page shows the first drive of the product's list in
// the read-only field and ignores the earlier choice: E is passed in, F is listed first, and Next
// returns F.
TEST_F(SelectPage, TheDriveShownReadOnlyWhenItCannotBeChosen) {
    SetAct("[SelectDiscSet]\r\nCanSelectODD=0\r\n");
    Drives(L"F\\tBD\\t101,201\\nE\\tDVD\\t101\\n");
    ASSERT_TRUE(Open(0, L'E', -1));
    EXPECT_FALSE(IsWindowVisible(host_.Control(IDC_ODD_COMBO)));
    EXPECT_TRUE(IsWindowVisible(host_.Control(IDC_ODD_EDIT)));
    EXPECT_EQ(L"F: BD drive", host_.Text(IDC_ODD_EDIT));
    // The types follow the drive shown: F offers BD too, which E would not.
    EXPECT_EQ((std::vector<std::wstring>{L"DVD", L"BD"}), ComboTexts(IDC_DISCTYPE_COMBO));
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(200);
    ASSERT_EQ(1u, host_.Take().size());
    EXPECT_EQ(L'F', driveLetter_);
}

// References of the test's own on an image list. Image lists are reference-counted objects and each
// ImageList_Destroy releases one reference, so with these the list outlives its page and the test can
// count how often the page and its controls destroyed it, without touching freed memory.
class HeldImageList {
  public:
    explicit HeldImageList(HIMAGELIST list) {
        using Query = HRESULT(WINAPI*)(HIMAGELIST, REFIID, void**);
        // The function is looked up at run time in the comctl32 already loaded into the process.
        // Without it both references stay null and Held() reports the failure.
        const auto query =
            reinterpret_cast<Query>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "HIMAGELIST_QueryInterface"));
        // Each successful query adds one reference, so two queries add two. The loop variable is a
        // reference to the pointer, so the array slot itself is filled.
        for (IUnknown*& reference : references_) {
            if (!query || FAILED(query(list, __uuidof(IUnknown), reinterpret_cast<void**>(&reference))))
                reference = nullptr;
        }
    }
    // Must be true before Destroys() is called, which uses the references without checking them.
    bool Held() const { return references_[0] && references_[1]; }
    // The destroys since the list was held; gives the references back.
    int Destroys() {
        const ULONG left = references_[0]->Release();
        if (left > 0)
            references_[1]->Release();
        return 2 - static_cast<int>(left);
    }

  private:
    IUnknown* references_[2] = {};
};

// Each image list of the set list and the disc list goes exactly once with its page: never destroyed a
// second time by the list view that shows it, never left behind.
TEST_F(SelectPage, EveryImageListOfTheListsIsDestroyedOnceWithItsPage) {
    std::vector<DiscData> discs(2);
    DWORD checkedCount = 0;
    std::vector<DWORD> checked;
    ChkDiscDlgData check{act_, lang_, DVD1, 2, discs.data(), &checkedCount, &checked};
    struct Case {
        const char* name;
        bool selectPage;
        int list;
        int kind;
    };
    const Case cases[] = {
        {"rows of the set list and the disc types", true, IDC_DISCSET_LIST, LVSIL_SMALL},
        {"rows of the disc list", false, IDC_DISC_LIST, LVSIL_SMALL},
        {"check boxes of the disc list", false, IDC_DISC_LIST, LVSIL_STATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageHost checkHost;
        // The select page runs in the fixture's host and the check page in a local one; the rest
        // of the loop works on whichever was opened.
        PageHost& host = c.selectPage ? host_ : checkHost;
        if (c.selectPage) {
            ASSERT_TRUE(Open(0, 0, -1));
        } else {
            ASSERT_TRUE(checkHost.Open(IDD_CHKDISC, ChkDiscDlg::DlgProc, &check));
        }
        HIMAGELIST images = ListView_GetImageList(host.Control(c.list), c.kind);
        ASSERT_NE(nullptr, images);
        if (c.selectPage) {
            // The set list and the disc type combo show the same image list, so the single destroy
            // expected below covers both controls.
            EXPECT_EQ(images, reinterpret_cast<HIMAGELIST>(
                                  SendMessageW(host.Control(IDC_DISCTYPE_COMBO), CBEM_GETIMAGELIST, 0, 0)));
        }
        // Taken while the page is open and before Close, so the count starts with all of the
        // page's own references in place.
        HeldImageList held(images);
        ASSERT_TRUE(held.Held());
        host.Close();
        EXPECT_EQ(1, held.Destroys());
    }
}

// The shell asks from its own thread before it starts AutoPlay for an inserted disc; 1 refuses it.
DWORD WINAPI AskAutoPlay(void* frame) {
    DWORD_PTR answer = 99;
    SendMessageTimeoutW(static_cast<HWND>(frame), RegisterWindowMessageW(L"QueryCancelAutoPlay"), 0, 0, SMTO_NORMAL,
                        5000, &answer);
    return static_cast<DWORD>(answer);
}

// The question goes to a window of the calling thread, which can reply only while it handles
// messages. The wait therefore polls with a zero timeout and pumps in between; a blocking wait
// would hold up the reply until the sender timed out. The answer comes back as the thread's exit
// code.
DWORD AutoPlayAnswer(PageHost& host) {
    HANDLE thread = CreateThread(nullptr, 0, AskAutoPlay, host.Frame(), 0, nullptr);
    while (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
        host.Pump(20);
    DWORD answer = 99;
    GetExitCodeThread(thread, &answer);
    CloseHandle(thread);
    return answer;
}

TEST_F(SelectPage, AutoPlayIsRefusedWhileTheSelectAndCheckPagesAreOpen) {
    ASSERT_TRUE(Open(0, 0, -1));
    EXPECT_EQ(1u, AutoPlayAnswer(host_));
    // The page's end takes the refusal away.
    SendMessageW(host_.Page(), WM_PAGE_CLOSE, 0, 0);
    EXPECT_EQ(0u, AutoPlayAnswer(host_));
    host_.Close();

    std::vector<DiscData> discs(1);
    DWORD checkedCount = 0;
    std::vector<DWORD> checked;
    ChkDiscDlgData check{act_, lang_, DVD1, 1, discs.data(), &checkedCount, &checked};
    PageHost checkHost;
    ASSERT_TRUE(checkHost.Open(IDD_CHKDISC, ChkDiscDlg::DlgProc, &check));
    EXPECT_EQ(1u, AutoPlayAnswer(checkHost));
    checkHost.Close();

    // The finish page gets a list with the single index 0, one disc in all and one disc made,
    // which is a plain success.
    const DWORD none[] = {0};
    FnshDlgData finish{lang_, L"Set", discs.data(), 1, none, MkDiscResult_Success, 1, 0};
    PageHost finishHost;
    ASSERT_TRUE(finishHost.Open(IDD_FNSH, FnshDlg::DlgProc, &finish));
    // The finish page does not refuse AutoPlay, unlike the other two.
    EXPECT_EQ(0u, AutoPlayAnswer(finishHost));
}

// The first request decides: the second Back and the Next behind it are dropped.
TEST_F(SelectPage, BackAsksOnceForTheStepBack) {
    ASSERT_TRUE(Open(0, 0, -1));
    PostMessageW(host_.Page(), WM_PAGE_BACK, 0, 0);
    PostMessageW(host_.Page(), WM_PAGE_BACK, 0, 0);
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(200);
    const std::vector<Posted> posted = host_.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_STEP_BACKWARD, posted[0].Message);
    EXPECT_EQ(99u, discCount_);  // the outputs are left as they were
    EXPECT_EQ(2u, discs_.size());
}

TEST_F(SelectPage, EachOpeningFailureEndsWithItsOnePageError) {
    // arrange breaks one thing in a working set-up. box is the text the page itself shows, or null
    // when it shows none. code and show are the WPARAM and LPARAM of the page error; cases with a
    // box of their own expect show 0, those without expect 1.
    struct Case {
        const char* name;
        std::function<void(SelectPage&)> arrange;
        const wchar_t* box;
        WPARAM code;
        LPARAM show;
    };
    const Case cases[] = {
        {"no disc set",
         [](SelectPage& t) {
             ASSERT_TRUE(WriteIni(t.ini_, {L"[Info_1]", L"Title=Empty"}));
         },
         L"No sets.", 5, 0},
        {"no burning product", [](SelectPage&) { standins::RemoveProducts(); }, nullptr, 2, 1},
        {"drive list fails", [](SelectPage& t) { t.Drives(L"", L"7"); }, nullptr, 3, 1},
        {"27 drives",
         [](SelectPage& t) {
             std::wstring list;
             // One entry more than there are letters: i % 26 brings the 27th back to A. The page
             // reports this like a failed drive list, with code 3.
             for (int i = 0; i < 27; ++i)
                 list += std::wstring(1, static_cast<wchar_t>(L'A' + (i % 26))) + L"\\tD\\t101\\n";
             t.Drives(list);
         },
         nullptr, 3, 1},
        {"no drive", [](SelectPage& t) { t.Drives(L"", L"55"); }, L"No drive.", 5, 0},
        {"no drive that writes DVD", [](SelectPage& t) { t.Drives(L"E\\tBD only\\t201\\n"); }, L"No drive.", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases remove the product, change the drive list or replace the INI, so all three are put
        // back before the next one. arrange must come after this, or its change would be undone.
        ASSERT_TRUE(standins::InstallBurningProduct(burner_, burner_));
        Drives(L"E\\tDVD\\t101\\n");
        WriteSets();
        c.arrange(*this);
        if (c.box)
            testsupport::OwnBoxes().Expect({IDOK});
        // Open succeeds in these cases too; the failure arrives as a posted message, which is why
        // the queue is pumped before anything is checked.
        ASSERT_TRUE(Open(0, 0, -1));
        host_.Pump(200);
        if (c.box) {
            const auto boxes = testsupport::OwnBoxes().Take();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(c.box, boxes[0].text);
        }
        // A Next after the error does nothing.
        PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
        host_.Pump(100);
        const std::vector<Posted> posted = host_.Take();
        // One message in total, for the failed opening and the Next after it together.
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(WM_PAGE_ERROR, posted[0].Message);
        EXPECT_EQ(c.code, posted[0].WParam);
        EXPECT_EQ(c.show, posted[0].LParam);
        host_.Close();
    }
}

// Drives the check page over discs named Disc 1, Disc 2 and so on. As in SelectPage, the members
// are public for the lambdas of the step table.
class CheckPage : public PagesTest {
  public:
    // The count of 99 and the list holding a lone 7 can't come from these pages of two or three
    // discs, so written outputs are recognizable. The block points into discs_, whose storage is
    // renewed here, so close an open page before calling this again.
    bool Open(DWORD discCount) {
        discs_.assign(discCount, DiscData());
        for (DWORD i = 0; i < discCount; ++i)
            discs_[i].Name = L"Disc " + std::to_wstring(i + 1);
        checkedCount_ = 99;
        checked_.assign(1, 7);
        block_ = ChkDiscDlgData{act_, lang_, DVD1, discCount, discs_.data(), &checkedCount_, &checked_};
        return host_.Open(IDD_CHKDISC, ChkDiscDlg::DlgProc, &block_);
    }
    HWND List() const { return host_.Control(IDC_DISC_LIST); }
    std::vector<bool> Ticks() const {
        std::vector<bool> ticks;
        for (const auto& row : pagetest::ListRows(List()))
            ticks.push_back(row.Ticked);
        return ticks;
    }
    // The Next button belongs to the frame around the page, so the page has to enable and disable
    // a control outside its own window.
    bool NextEnabled() const { return IsWindowEnabled(GetDlgItem(host_.Frame(), IDC_NEXT)) != FALSE; }
    // A click on the item's check box, or elsewhere on its row.
    void Click(int item, bool onBox, bool right = false) {
        RECT r = {};
        ListView_GetItemRect(List(), item, &r, onBox ? LVIR_BOUNDS : LVIR_LABEL);
        const int y = (r.top + r.bottom) / 2;
        host_.Pump(GetDoubleClickTime() + 100);
        pagetest::ClickAt(List(), POINT{onBox ? r.left + 8 : r.left + 40, y}, right);
        host_.Pump(200);
    }
    // The key goes to whichever window has the focus, so the list gets it first. The list's
    // focused item is left as it was, and that is the disc the space bar toggles.
    void Key(WORD key) {
        SetFocus(List());
        pagetest::PressKey(key);
        host_.Pump(200);
    }

    std::vector<DiscData> discs_;
    DWORD checkedCount_ = 0;
    std::vector<DWORD> checked_;
    ChkDiscDlgData block_;
    // Last member, so the page is gone before the vectors its block points to.
    PageHost host_;
};

// All discs start ticked. Clicks on the box or on the row, with either mouse button, and the space
// bar toggle one disc, and after each step the Next button must match the ticks.
TEST_F(CheckPage, TicksByMouseAndKeyboardKeepNextEnabledExactlyWhileADiscIsTicked) {
    ASSERT_TRUE(Open(3));
    EXPECT_EQ(L"Tick the discs.", host_.FrameText(IDC_STEP_DESCRIPTION));
    EXPECT_EQ(L"Discs are erased.", host_.Text(IDC_ATTENTION));
    const auto rows = pagetest::ListRows(List());
    ASSERT_EQ(3u, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(L"Disc " + std::to_wstring(i + 1), rows[i].Text);
        EXPECT_TRUE(rows[i].Ticked);
        // The item data is the disc's index in the block, so a row leads back to its disc.
        EXPECT_EQ(static_cast<LPARAM>(i), rows[i].Data);
    }
    EXPECT_TRUE(rows[0].Selected && rows[0].Focused);
    ExpectRowHeight(List());
    EXPECT_TRUE(NextEnabled());

    struct Step {
        const char* name;
        std::function<void(CheckPage&)> act;
        std::vector<bool> ticks;
        bool next;
    };
    // The steps build on each other and can't be reordered: the page is not reopened, so the ticks
    // expected by a step include those before it. The space bar acts on disc 3 because the right
    // click in the step before moved the focus there.
    const Step steps[] = {
        {"box of disc 2", [](CheckPage& t) { t.Click(1, true); }, {true, false, true}, true},
        {"row of disc 1", [](CheckPage& t) { t.Click(0, false); }, {false, false, true}, true},
        {"row of disc 3, right button", [](CheckPage& t) { t.Click(2, false, true); }, {false, false, false}, false},
        {"space bar on the focused disc", [](CheckPage& t) { t.Key(VK_SPACE); }, {false, false, true}, true},
        {"space bar again", [](CheckPage& t) { t.Key(VK_SPACE); }, {false, false, false}, false},
        {"box of disc 1", [](CheckPage& t) { t.Click(0, true); }, {true, false, false}, true},
        {"box of disc 3", [](CheckPage& t) { t.Click(2, true); }, {true, false, true}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*this);
        EXPECT_EQ(step.ticks, Ticks());
        EXPECT_EQ(step.next, NextEnabled());
    }
    EXPECT_TRUE(host_.Take().empty());

    // No backup product: Next goes on without its dialog, with discs 1 and 3 in list order.
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    PostMessageW(host_.Page(), WM_PAGE_BACK, 0, 0);
    host_.Pump(200);
    const std::vector<Posted> posted = host_.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_STEP_FORWARD, posted[0].Message);
    EXPECT_EQ(2u, checkedCount_);
    // The list has one entry per disc, and the first checkedCount_ of them count: 0 and 2 are
    // discs 1 and 3. The last 0 is filler, not disc 1 again.
    EXPECT_EQ((std::vector<DWORD>{0, 2, 0}), checked_);
}

TEST_F(CheckPage, RowsFollowTheScreenDpi) {
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        ScreenDpi screen(dpi);
        ASSERT_TRUE(Open(2));
        ExpectRowHeight(List());
        host_.Close();
    }
}

// The message goes straight to the page, past the disabled button, so this checks the page's own
// guard and not just the button's state.
TEST_F(CheckPage, NextWithNothingTickedStaysAndBackGoesBack) {
    ASSERT_TRUE(Open(2));
    for (int i = 0; i < 2; ++i)
        ListView_SetCheckState(List(), i, FALSE);
    host_.Pump(50);
    EXPECT_FALSE(NextEnabled());
    PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
    host_.Pump(200);
    EXPECT_TRUE(host_.Take().empty());
    // The outputs are written although the page stays: the count is 0, and the list has the size
    // of the disc list, filled with zeros.
    EXPECT_EQ(0u, checkedCount_);
    EXPECT_EQ((std::vector<DWORD>{0, 0}), checked_);
    // Back still works, which shows that the refused Next did not use up the page's one request.
    PostMessageW(host_.Page(), WM_PAGE_BACK, 0, 0);
    host_.Pump(200);
    const std::vector<Posted> posted = host_.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_STEP_BACKWARD, posted[0].Message);
}

// The backup product's attention dialog, answered by a user on another thread while the page waits in it.
struct DialogAnswer {
    int button;  // 0: no dialog is expected
    bool seen = false;
    bool frameDisabled = false;
    HWND frame = nullptr;
};

// Waits up to 10 seconds for a dialog (#32770 is the window class of Windows dialogs) of this
// process with the expected title. If none appears, seen stays false and the test reports that.
DWORD WINAPI AnswerAttentionDialog(void* param) {
    auto* answer = static_cast<DialogAnswer*>(param);
    HWND dialog = testsupport::WaitForWindow(GetCurrentProcessId(), L"#32770", L"Disc format", 10000);
    if (!dialog)
        return 0;
    answer->seen = true;
    // Read before the button is pressed, since closing a modal dialog enables its owner again.
    answer->frameDisabled = !testsupport::Enabled(answer->frame);
    testsupport::PressButton(dialog, answer->button);
    return 0;
}

// Follows Next through the backup product's library. Without an install folder or a library in it,
// the wizard goes on with no dialog. With a library, only an accepted dialog lets it go on; a
// cancel, an answer of 0 or a library without the function ends in a page error.
TEST_F(CheckPage, TheAttentionDialogDecidesWhetherTheWizardGoesOn) {
    const std::wstring install = dir_ / L"Zarvik";
    const std::wstring library = install + L"\\Common\\KVQCmnDlg.dll";
    ASSERT_TRUE(MakeFolder(install) && MakeFolder(install + L"\\Common"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int button;             // the user's answer; 0: no dialog
        UINT posted;            // WM_STEP_FORWARD or WM_PAGE_ERROR
        // An empty string and null differ: the empty string expects one logged message with no
        // text, null expects no message at all.
        const wchar_t* logged;  // ShowAttntnToFormatDisc's message; null: none
    };
    const std::wstring standIn = testsupport::BuildPath(L"standins/KVQCmnDlg.dll");
    // The logged texts tell the outcomes apart: the library's path when the file isn't there, and
    // 0x0000007f, the Windows error 127 for a procedure not found, when the function isn't.
    const Case cases[] = {
        {"OK", [&] { ASSERT_TRUE(testsupport::CopyFileTo(standIn, library)); }, IDOK, WM_STEP_FORWARD, nullptr},
        {"Cancel", [&] { ASSERT_TRUE(testsupport::CopyFileTo(standIn, library)); }, IDCANCEL, WM_PAGE_ERROR, L""},
        {"OK, but the dialog answers 0",
         [&] {
             ASSERT_TRUE(testsupport::CopyFileTo(standIn, library));
             ASSERT_TRUE(standins::Control(library, L"Result", L"0"));
         },
         IDOK, WM_PAGE_ERROR, L""},
        // Neither the test program's folder nor the current folder holds the DLL it imports.
        {"a library that imports a DLL of its own folder",
         [&] {
             ASSERT_TRUE(
                 testsupport::CopyFileTo(testsupport::BuildPath(L"standins/KVQCmnDlgNeedsRuntime.dll"), library));
             ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/KVQRuntime.dll"),
                                                 install + L"\\Common\\KVQRuntime.dll"));
         },
         IDOK, WM_STEP_FORWARD, nullptr},
        {"no library in the install folder", [&] { DeleteFileW(library.c_str()); }, 0, WM_STEP_FORWARD,
         library.c_str()},
        {"no install folder", [&] { standins::RemoveProducts(); }, 0, WM_STEP_FORWARD, L""},
        {"a library without the function",
         [&] { ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/Quilif.dll"), library)); }, 0,
         WM_PAGE_ERROR, L"0x0000007f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each case because one of them removes the products, while the case after it
        // needs the folder again.
        ASSERT_TRUE(standins::SetBackupProductFolder(install));
        // The files beside the library carry over from case to case: without this, the answer 0
        // set for one case would also apply to the next, and the call list would hold older calls.
        DeleteFileW((library + L".ctl").c_str());
        DeleteFileW((library + L".calls").c_str());
        c.arrange();
        // Empties the log, so the messages read at the end of the loop body belong to this case.
        logring::ResetRing();
        ASSERT_TRUE(Open(2));
        DialogAnswer answer{c.button};
        answer.frame = host_.Frame();
        // Started before Next is posted: the page stays inside that message until the dialog
        // closes, so the answer has to come from another thread.
        HANDLE thread = c.button ? CreateThread(nullptr, 0, AnswerAttentionDialog, &answer, 0, nullptr) : nullptr;
        PostMessageW(host_.Page(), WM_PAGE_NEXT, 0, 0);
        host_.Pump(300);
        if (thread) {
            // The 15 seconds exceed the 10 the thread spends looking for the dialog, so a thread
            // that finds none ends by itself within this wait. It must end here because it writes
            // to answer, a local of this loop body.
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 15000));
            CloseHandle(thread);
            host_.Pump(200);
            EXPECT_TRUE(answer.seen);
            EXPECT_TRUE(answer.frameDisabled);  // the dialog is modal over the wizard
            const auto calls = standins::Calls(library);
            ASSERT_GE(calls.size(), 3u);
            // The last recorded call gives the button the dialog closed with and whether its owner
            // was disabled: for IDOK, which is 1, it reads "closed 1, owner disabled 1".
            EXPECT_EQ(L"closed " + std::to_wstring(c.button) + L", owner disabled 1", calls.back());
        }
        const std::vector<Posted> posted = host_.Take();
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(c.posted, posted[0].Message);
        if (c.posted == WM_PAGE_ERROR) {
            EXPECT_EQ(static_cast<WPARAM>(PageError_Unknown), posted[0].WParam);
            EXPECT_EQ(1, posted[0].LParam);
        }
        const auto logged = standins::LoggedMessages(L"ChkDiscDlg::ShowAttntnToFormatDisc");
        if (c.logged) {
            EXPECT_EQ(std::vector<std::wstring>{c.logged}, logged);
        } else {
            EXPECT_TRUE(logged.empty());
        }
        // Both discs are ticked from the start, and the count is written whether the wizard goes
        // on or ends in an error.
        EXPECT_EQ(2u, checkedCount_);
        host_.Close();
        // The library is loaded for the call only.
        EXPECT_EQ(nullptr, GetModuleHandleW(library.c_str()));
    }
}

// Needs no members of its own, since the page only reads its block; the test builds block and host
// as locals.
class FinishPage : public PagesTest {};

TEST_F(FinishPage, TheViewOfEachResult) {
    std::vector<DiscData> discs(3);
    for (DWORD i = 0; i < 3; ++i)
        discs[i].Name = L"Disc " + std::to_wstring(i + 1);
    // Indexes into discs: all three were chosen.
    const DWORD checked[] = {0, 1, 2};
    struct Case {
        const char* name;
        int result;
        // Discs finished before the run ended. The failure case has 1, so disc 1 is made, disc 2
        // is the one that failed and disc 3 was not reached. An abort has no failed disc: with 0
        // made, all three are listed as not made.
        DWORD made;
        // Decides which failure text the failed disc gets: with 320 it is the F_F_Info_Burning
        // line and not the F_F_Info_Unknown one.
        int detail;
        const wchar_t* report;
        const wchar_t* lines;
    };
    const Case cases[] = {
        {"success", MkDiscResult_Success, 3, 0, L"Set made.", L"Disc 1: made\r\nDisc 2: made\r\nDisc 3: made\r\n"},
        {"failure at the second", MkDiscResult_Failure, 1, 320, L"Set failed.",
         L"Disc 1: made\r\nDisc 2: failed while writing\r\nDisc 3: not made\r\n"},
        {"abort at the first", MkDiscResult_Aborted, 0, 0, L"Set stopped.",
         L"Disc 1: not made\r\nDisc 2: not made\r\nDisc 3: not made\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the host, so the page is gone before the block it reads.
        FnshDlgData block{lang_, L"Set", discs.data(), 3, checked, c.result, c.made, c.detail};
        PageHost host;
        ASSERT_TRUE(host.Open(IDD_FNSH, FnshDlg::DlgProc, &block));
        EXPECT_EQ(L"Done.", host.FrameText(IDC_STEP_DESCRIPTION));
        EXPECT_EQ(c.report, host.Text(IDC_REPORT));
        EXPECT_EQ(L"Result", host.Text(IDC_DISCLINES_HEADER));
        EXPECT_EQ(c.lines, host.Text(IDC_DISCLINES));
        // Checks that the result icon's control was given an icon, not which one.
        EXPECT_TRUE(SendMessageW(host.Control(IDC_RESULT_ICON), STM_GETICON, 0, 0));
        PostMessageW(host.Page(), WM_PAGE_NEXT, 0, 0);
        // The second Next must not post a second step.
        PostMessageW(host.Page(), WM_PAGE_NEXT, 0, 0);
        host.Pump(200);
        const std::vector<Posted> posted = host.Take();
        ASSERT_EQ(1u, posted.size());
        EXPECT_EQ(WM_STEP_FORWARD, posted[0].Message);
    }

    // An unknown result is a page error; Back passes the step on.
    FnshDlgData block{lang_, L"Set", discs.data(), 3, checked, 3, 0, 0};
    PageHost host;
    // Opening succeeds even with the unknown result; the error comes as a message, with 1 in its
    // LPARAM.
    ASSERT_TRUE(host.Open(IDD_FNSH, FnshDlg::DlgProc, &block));
    host.Pump(100);
    std::vector<Posted> posted = host.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_PAGE_ERROR, posted[0].Message);
    EXPECT_EQ(static_cast<WPARAM>(PageError_Unknown), posted[0].WParam);
    EXPECT_EQ(1, posted[0].LParam);
    host.Close();
    // The page is closed before its block is changed and used again. A fresh page over the same
    // block then works, so the earlier error came from the result value alone.
    block.Result = MkDiscResult_Success;
    ASSERT_TRUE(host.Open(IDD_FNSH, FnshDlg::DlgProc, &block));
    PostMessageW(host.Page(), WM_PAGE_BACK, 0, 0);
    host.Pump(200);
    posted = host.Take();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(WM_STEP_BACKWARD, posted[0].Message);
}

}  // namespace
