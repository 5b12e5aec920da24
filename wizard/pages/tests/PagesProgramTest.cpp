// The select and check pages as a user meets them in Brenlow.exe under the stand-ins, in whichever build
// the harness points at: the select page's sets, drives, disc types and count following the user's
// choices, the shown set kept when another program clears the set list's selection, the check page's
// ticks and the frame's Next, Back between the two, the attention dialog beside the program, the errors
// that end the wizard, the recovery set offered only with its image, and screenshots of both pages at 96
// and 144 DPI.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "LogReader.h"
#include "ProcessRun.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "WindowDriver.h"
#include "WizardSession.h"
#include "resources/resource.h"

using testsupport::Wide2Utf8;
using wizardtest::Page;

namespace {

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestPagesProgramStorage";
constexpr DWORD kWait = 30000;

const char kLang[] =
    "[Application]\r\nAppName=Disc Wizard\r\n"
    "[GeneralMessage]\r\nMsg_UnknownError=Unknown error.\r\nMsg_GettingDriveInfoFailed=Drive list failed.\r\n"
    "Msg_BurnAppNotInstalled=No burning product.\r\nMsg_ExitApplication=Close?\r\n"
    "[SelectDiscSet]\r\nStepDescription=Choose a set.\r\nDiscSet=Sets\r\nODD=Drive\r\nDiscType=Type\r\n"
    "DiscCount=Discs\r\nNextButton=Next\r\nBackButton=Cancel\r\nMsg_NoDiscSetData=No sets.\r\n"
    "Msg_NoUsableODD=No drive.\r\nMsg_AlreadyWritten=All made.\r\n"
    "[OpticalDisc]\r\nDVD1=DVD\r\nBD1=BD\r\n"
    "[Drive]\r\nDriveNameOutputFormat=%DriveRootPath% %DriveType%\r\nDriveType_ODD_DVD=DVD drive\r\n"
    "DriveType_ODD_BD=BD drive\r\n"
    "[CheckDisc]\r\nStepDescription=Tick the discs.\r\nDiscList=Discs to make\r\nStepAttention=Discs are erased.\r\n"
    "NextButton=Next\r\nBackButton=Back\r\n";

// The rows take the height of the row image list: 32 pixels at 96 DPI, scaled (the list view adds one).
void ExpectRowHeight(HWND list, int dpi) {
    RECT row = {};
    ASSERT_TRUE(testsupport::ListViewItemRect(list, 0, &row));
    const int expected = MulDiv(32, dpi, 96);
    EXPECT_GE(row.bottom - row.top, expected);
    EXPECT_LE(row.bottom - row.top, expected + 1);
}

// The shell's question before it starts AutoPlay for an inserted disc; 1 refuses it.
LRESULT AskAutoPlay(HWND frame) {
    DWORD_PTR answer = 99;
    SendMessageTimeoutW(frame, RegisterWindowMessageW(L"QueryCancelAutoPlay"), 0, 0, SMTO_NORMAL, 5000, &answer);
    return static_cast<LRESULT>(answer);
}

class PagesProgram : public testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        standins::RemoveProducts();
        app_ = dir_ / L"app";
        tmp_ = dir_ / L"tmp";
        ASSERT_TRUE(CreateDirectoryW(app_.c_str(), nullptr) && CreateDirectoryW(tmp_.c_str(), nullptr));
        program_ = app_ + L"\\Brenlow.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"wizard/Brenlow.exe"), program_));
        SetAct("CanSelectODD=1");
        ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"C"));
        ASSERT_TRUE(testsupport::WriteFileBytes(app_ + L"\\Brenlow_Lang.ini", kLang));
        ASSERT_TRUE(testsupport::WriteUtf16File(app_ + L"\\TamselSet_Exclusion.ini", L""));
        const std::wstring files = dir_ / L"files";
        flags_ = dir_ / L"flags";
        ASSERT_TRUE(CreateDirectoryW(files.c_str(), nullptr) && CreateDirectoryW(flags_.c_str(), nullptr));
        ASSERT_TRUE(testsupport::WriteFileBytes(files + L"\\a.txt", "a"));
        ASSERT_TRUE(testsupport::WriteFileBytes(dir_ / L"m.txt", "m"));
        // Set A: three DVD discs and two BD discs; Set B: one DVD disc, already written.
        std::string sets = "[Info_1]\r\nTitle=Set A\r\n[Info_2]\r\nTitle=Set B\r\n";
        auto task = [&](const char* section, const char* title, const char* flag) {
            sets += std::string("[") + section + "]\r\nTitle=" + title +
                    "\r\nType=Files\r\nFolder=" + Wide2Utf8(files) + "\r\nMessage=" + Wide2Utf8(dir_ / L"m.txt") +
                    "\r\nFlag=" + Wide2Utf8(flags_) + "\\" + flag + "\r\n";
        };
        task("Task_DVD1_1_1", "Recovery %DiscNum%", "rec.flg");
        task("Task_DVD1_1_2", "Tools", "tools.flg");
        task("Task_DVD1_1_3", "Drivers", "drivers.flg");
        task("Task_BD1_1_1", "Blu-ray %DiscNum%", "bd.flg");
        task("Task_BD1_1_2", "Tools BD", "bdtools.flg");
        task("Task_DVD1_2_1", "B only", "b.flg");
        ASSERT_TRUE(testsupport::WriteFileBytes(app_ + L"\\TamselSet.ini", sets));
        ASSERT_TRUE(testsupport::WriteFileBytes(flags_ + L"\\b.flg", ""));
        burner_ = dir_ / L"Quillan";
        ASSERT_TRUE(standins::InstallBurningProduct(burner_, burner_));
        Drives(L"E\\tDVD\\t101\\nF\\tBD\\t101,201\\n");
    }
    void TearDown() override {
        wizard_.Kill();
        standins::RemoveProducts();
        testsupport::DeleteHklmTree(kStorageKey);
    }
    // `more`: lines of [RecoveryData], or further sections.
    void SetAct(const std::string& canSelect, const std::string& more = std::string()) {
        ASSERT_TRUE(testsupport::WriteFileBytes(
            app_ + L"\\Brenlow_Act.ini", "[RecoveryData]\r\nStorageDrive_RegKey=" + Wide2Utf8(kStorageKey) +
                                             "\r\nStorageDrive_RegValueName=DRV\r\n" + more + "[SelectDiscSet]\r\n" +
                                             canSelect + "\r\nBackButton_Visible=1\r\n"));
    }
    void Drives(const std::wstring& list, const std::wstring& result = L"0") {
        ASSERT_TRUE(standins::Control(burner_ + L"\\Quilif.dll", L"List", list));
        ASSERT_TRUE(standins::Control(burner_ + L"\\Quilif.dll", L"Result", result));
    }
    // The program on its select page; the page's window in *page.
    bool StartOnSelectPage(HWND* page) {
        return wizard_.Start(program_, tmp_) && wizard_.WaitForPage(Page::Select, kWait, page);
    }
    // Back on the select page ends the wizard with 0.
    void BackEndsTheWizard() {
        ASSERT_TRUE(wizard_.Press(IDC_BACK));
        DWORD exitCode = 99;
        ASSERT_TRUE(wizard_.WaitForExit(kWait, &exitCode));
        EXPECT_EQ(0u, exitCode);
    }
    // The wizard ends with exit code 2 after one box with the text, the wizard's caption on it.
    void ExpectEndAfterBox(testsupport::BoxWatcher& boxes, const wchar_t* text) {
        ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
        const std::vector<testsupport::SeenBox> seen = boxes.Take();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(text, seen[0].text);
        EXPECT_EQ(L"Disc Wizard", seen[0].caption);
        DWORD exitCode = 99;
        ASSERT_TRUE(wizard_.WaitForExit(kWait, &exitCode));
        EXPECT_EQ(2u, exitCode);
    }
    // A screenshot with the frame on top, as the page has painted itself.
    void Screenshot(HWND page, const std::wstring& name) {
        HWND frame = wizard_.Frame();
        SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        testsupport::Settle(frame);
        testsupport::Settle(page);
        Sleep(500);
        EXPECT_FALSE(testsupport::WriteScreenshot(frame, name).empty());
    }
    // Chooses an item as a user does and waits until the page has followed.
    static void Choose(HWND page, int id, int item) {
        ASSERT_TRUE(testsupport::SelectItem(GetDlgItem(page, id), item));
        testsupport::Settle(page);
    }
    static std::vector<std::wstring> Items(HWND page, int id) { return testsupport::ItemTexts(GetDlgItem(page, id)); }
    static int Selected(HWND page, int id) { return testsupport::SelectedItem(GetDlgItem(page, id)); }
    bool NextEnabled() const { return testsupport::Enabled(GetDlgItem(wizard_.Frame(), IDC_NEXT)); }

    testsupport::TempDir dir_;
    std::wstring app_, tmp_, program_, flags_, burner_;
    wizardtest::WizardSession wizard_;
};

TEST_F(PagesProgram, SelectAndCheckPagesAsAUserGoesThroughThem) {
    HWND page = nullptr;
    ASSERT_TRUE(StartOnSelectPage(&page));
    testsupport::BoxWatcher boxes(wizard_.Pid());
    EXPECT_EQ(L"Choose a set.", wizard_.FrameText(IDC_STEP_DESCRIPTION));
    EXPECT_EQ((std::vector<std::wstring>{L"Set A", L"Set B"}), Items(page, IDC_DISCSET_LIST));
    EXPECT_EQ(0, Selected(page, IDC_DISCSET_LIST));
    ExpectRowHeight(GetDlgItem(page, IDC_DISCSET_LIST), 96);
    EXPECT_EQ((std::vector<std::wstring>{L"E: DVD drive", L"F: BD drive"}), Items(page, IDC_ODD_COMBO));
    EXPECT_EQ(0, Selected(page, IDC_ODD_COMBO));
    EXPECT_FALSE(testsupport::Visible(GetDlgItem(page, IDC_ODD_EDIT)));
    EXPECT_EQ(std::vector<std::wstring>{L"DVD"}, Items(page, IDC_DISCTYPE_COMBO));
    EXPECT_EQ(L"3", testsupport::ControlText(page, IDC_DISCCOUNT));
    EXPECT_EQ(1, AskAutoPlay(wizard_.Frame()));
    Screenshot(page, L"select-page-96");

    // The BD writer offers BD too; Set B's one disc is written already.
    struct Choice {
        const char* name;
        int control;
        int item;
        std::vector<std::wstring> types;
        const wchar_t* count;
    };
    const Choice choices[] = {
        {"BD writer", IDC_ODD_COMBO, 1, {L"DVD", L"BD"}, L"3"},
        {"BD discs", IDC_DISCTYPE_COMBO, 1, {L"DVD", L"BD"}, L"2"},
        {"set B", IDC_DISCSET_LIST, 1, {L"DVD"}, L"0"},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.name);
        Choose(page, c.control, c.item);
        EXPECT_EQ(c.types, Items(page, IDC_DISCTYPE_COMBO));
        EXPECT_EQ(c.count, testsupport::ControlText(page, IDC_DISCCOUNT));
    }
    // Nothing left to make: Next says so and the page stays.
    boxes.Expect({IDOK});
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
    std::vector<testsupport::SeenBox> seen = boxes.Take();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(L"All made.", seen[0].text);
    EXPECT_EQ(L"Disc Wizard", seen[0].caption);
    HWND now = nullptr;
    EXPECT_EQ(Page::Select, wizard_.CurrentPage(&now));
    EXPECT_EQ(page, now);

    Choose(page, IDC_DISCSET_LIST, 0);
    Choose(page, IDC_DISCTYPE_COMBO, 1);
    EXPECT_EQ(L"2", testsupport::ControlText(page, IDC_DISCCOUNT));
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    HWND check = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait, &check));
    HWND discs = GetDlgItem(check, IDC_DISC_LIST);
    EXPECT_EQ(L"Tick the discs.", wizard_.FrameText(IDC_STEP_DESCRIPTION));
    EXPECT_EQ(L"Discs are erased.", testsupport::ControlText(check, IDC_ATTENTION));
    EXPECT_EQ((std::vector<std::wstring>{L"Blu-ray 1", L"Tools BD"}), testsupport::ItemTexts(discs));
    EXPECT_TRUE(testsupport::ListViewChecked(discs, 0) && testsupport::ListViewChecked(discs, 1));
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(1, AskAutoPlay(wizard_.Frame()));
    Screenshot(check, L"check-page-96");
    // Next is enabled exactly while a disc is ticked.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(testsupport::SetListViewChecked(discs, i, false));
    testsupport::Settle(check);
    EXPECT_FALSE(NextEnabled());
    EXPECT_FALSE(wizard_.Press(IDC_NEXT));
    ASSERT_TRUE(testsupport::SetListViewChecked(discs, 1, true));
    testsupport::Settle(check);
    EXPECT_TRUE(NextEnabled());

    // Back: the select page again, with the choice made before.
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kWait, &page, check));
    EXPECT_EQ(0, Selected(page, IDC_DISCSET_LIST));
    EXPECT_EQ(1, Selected(page, IDC_ODD_COMBO));
    EXPECT_EQ(1, Selected(page, IDC_DISCTYPE_COMBO));
    EXPECT_EQ(L"2", testsupport::ControlText(page, IDC_DISCCOUNT));
    BackEndsTheWizard();
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(PagesProgram, TheReadOnlyDriveAndBothPagesAt144Dpi) {
    testsupport::ProgramScreenDpi screen(144);
    SetAct("CanSelectODD=0");
    Drives(L"F\\tBD\\t101,201\\nE\\tDVD\\t101\\n");
    HWND page = nullptr;
    ASSERT_TRUE(StartOnSelectPage(&page));
    // The first drive of the burning product's list, shown read-only.
    EXPECT_FALSE(testsupport::Visible(GetDlgItem(page, IDC_ODD_COMBO)));
    EXPECT_TRUE(testsupport::Visible(GetDlgItem(page, IDC_ODD_EDIT)));
    EXPECT_EQ(L"F: BD drive", testsupport::ControlText(page, IDC_ODD_EDIT));
    EXPECT_EQ((std::vector<std::wstring>{L"DVD", L"BD"}), Items(page, IDC_DISCTYPE_COMBO));
    ExpectRowHeight(GetDlgItem(page, IDC_DISCSET_LIST), 144);
    // The page scales with the screen: its set list is 322 dialog units wide.
    const RECT list = testsupport::RectInParent(GetDlgItem(page, IDC_DISCSET_LIST));
    EXPECT_GT(list.right - list.left, 700);
    Screenshot(page, L"select-page-144");

    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    HWND check = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait, &check));
    EXPECT_EQ((std::vector<std::wstring>{L"Recovery 1", L"Tools", L"Drivers"}),
              testsupport::ItemTexts(GetDlgItem(check, IDC_DISC_LIST)));
    ExpectRowHeight(GetDlgItem(check, IDC_DISC_LIST), 144);
    Screenshot(check, L"check-page-144");
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kWait, &page, check));
    EXPECT_EQ(L"F: BD drive", testsupport::ControlText(page, IDC_ODD_EDIT));
    BackEndsTheWizard();
}

// Another program clears the set list's selection (and the focus lies on another set): the page selects the
// shown set again, and Next goes on with it.
TEST_F(PagesProgram, NextGoesOnWithTheShownSetAfterTheSelectionWasCleared) {
    ASSERT_TRUE(DeleteFileW((flags_ + L"\\b.flg").c_str()));  // Set B's one disc is still to make
    HWND page = nullptr;
    ASSERT_TRUE(StartOnSelectPage(&page));
    testsupport::BoxWatcher boxes(wizard_.Pid());
    HWND list = GetDlgItem(page, IDC_DISCSET_LIST);
    Choose(page, IDC_DISCSET_LIST, 1);
    EXPECT_EQ(L"1", testsupport::ControlText(page, IDC_DISCCOUNT));
    ASSERT_TRUE(testsupport::SetListViewItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED));
    ASSERT_TRUE(testsupport::SetListViewItemState(list, 1, 0, LVIS_SELECTED));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Selected(page, IDC_DISCSET_LIST) == 1; }, kWait));
    EXPECT_EQ(L"1", testsupport::ControlText(page, IDC_DISCCOUNT));
    Screenshot(page, L"select-page-selection-kept");

    // Cleared again right before Next.
    ASSERT_TRUE(testsupport::SetListViewItemState(list, -1, 0, LVIS_SELECTED));
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    HWND check = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait, &check));
    EXPECT_EQ(std::vector<std::wstring>{L"B only"}, testsupport::ItemTexts(GetDlgItem(check, IDC_DISC_LIST)));
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kWait, &page, check));
    EXPECT_EQ(1, Selected(page, IDC_DISCSET_LIST));
    BackEndsTheWizard();
    EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(PagesProgram, EachOpeningErrorEndsTheWizardWithItsMessage) {
    struct Case {
        const char* name;
        std::function<void(PagesProgram&)> arrange;
        const wchar_t* box;
    };
    std::wstring tooMany;
    for (int i = 0; i < 27; ++i)
        tooMany += std::wstring(1, static_cast<wchar_t>(L'A' + i % 26)) + L"\\tD\\t101\\n";
    const Case cases[] = {
        {"the drive query fails", [](PagesProgram& t) { t.Drives(L"", L"7"); }, L"Drive list failed."},
        {"27 drives", [&](PagesProgram& t) { t.Drives(tooMany); }, L"Drive list failed."},
        {"no drive", [](PagesProgram& t) { t.Drives(L"", L"55"); }, L"No drive."},
        {"no drive that writes DVD", [](PagesProgram& t) { t.Drives(L"E\\tBD only\\t201\\n"); }, L"No drive."},
        // Last, as it replaces the set file.
        {"no disc set",
         [](PagesProgram& t) {
             ASSERT_TRUE(testsupport::WriteFileBytes(t.app_ + L"\\TamselSet.ini", "[Info_1]\r\nTitle=Empty\r\n"));
         },
         L"No sets."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        testsupport::RunOptions options;
        options.answers = {IDOK};
        const testsupport::RunResult r = testsupport::RunProgram(program_, L"/Tamsel", options);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(2, r.SignedExit());
        ASSERT_EQ(1u, r.boxes.size());
        EXPECT_EQ(c.box, r.boxes[0].text);
        EXPECT_EQ(L"Disc Wizard", r.boxes[0].caption);
    }
}

TEST_F(PagesProgram, TheBurningProductGoneWhenTheSelectPageOpensAgain) {
    HWND page = nullptr;
    ASSERT_TRUE(StartOnSelectPage(&page));
    testsupport::BoxWatcher boxes(wizard_.Pid());
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait));
    standins::RemoveProducts();
    boxes.Expect({IDOK});
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    ExpectEndAfterBox(boxes, L"No burning product.");
}

TEST_F(PagesProgram, TheAttentionDialogBesideTheProgramDecides) {
    const std::wstring library = app_ + L"\\KVQCmnDlg.dll";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/KVQCmnDlg.dll"), library));
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        logring::ResetRing();
        DeleteFileW((library + L".calls").c_str());
        HWND page = nullptr;
        ASSERT_TRUE(StartOnSelectPage(&page));
        testsupport::BoxWatcher boxes(wizard_.Pid());
        ASSERT_TRUE(wizard_.Press(IDC_NEXT));
        HWND check = nullptr;
        ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait, &check));
        ASSERT_TRUE(wizard_.Press(IDC_NEXT));
        HWND dialog = testsupport::WaitForWindow(wizard_.Pid(), L"#32770", L"Disc format", kWait);
        ASSERT_TRUE(dialog);
        // Modal over the wizard: the frame's buttons cannot be pressed meanwhile.
        EXPECT_FALSE(testsupport::Enabled(wizard_.Frame()));
        EXPECT_FALSE(wizard_.Press(IDC_BACK));
        if (answer == IDCANCEL)
            boxes.Expect({IDOK});
        ASSERT_TRUE(testsupport::PressButton(dialog, answer));
        if (answer == IDCANCEL) {
            // Anything but 1 ends the wizard with the unknown error.
            ExpectEndAfterBox(boxes, L"Unknown error.");
            EXPECT_EQ(std::vector<std::wstring>{L""}, standins::LoggedMessages(L"ChkDiscDlg::ShowAttntnToFormatDisc"));
        } else {
            // 1 goes on: the check page gives way to the make page.
            EXPECT_TRUE(wizard_.WaitForPage(Page::Make, kWait));
            EXPECT_TRUE(standins::LoggedMessages(L"ChkDiscDlg::ShowAttntnToFormatDisc").empty());
            EXPECT_TRUE(boxes.Take().empty());
        }
        const auto calls = standins::Calls(library);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(L"closed " + std::to_wstring(answer) + L", owner disabled 1", calls.back());
        wizard_.Kill();
    }
}

// The demo's recovery set: an image task and a tools disc on DVD, the recovery folder as files on BD. The
// set is offered only when its image can go on discs; otherwise, as the only set, the wizard has none.
TEST_F(PagesProgram, TheRecoverySetIsOfferedOnlyWithItsImage) {
    std::string lang = kLang;
    lang.replace(lang.find("No sets."), 8, "No disc set is available.");
    ASSERT_TRUE(testsupport::WriteFileBytes(app_ + L"\\Brenlow_Lang.ini", lang));
    const std::wstring rec = dir_ / L"Recovery";
    const std::string m = Wide2Utf8(dir_ / L"m.txt");
    ASSERT_TRUE(CreateDirectoryW(rec.c_str(), nullptr));
    ASSERT_TRUE(
        testsupport::WriteFileBytes(app_ + L"\\TamselSet.ini",
                                    "[Info_1]\r\nTitle=Recovery discs\r\n"
                                    "[Task_DVD1_1_1]\r\nTitle=Recovery disc %DiscNum%\r\nType=Image\r\nFolder=" +
                                        Wide2Utf8(rec) + "\r\nMessage=" + m +
                                        "\r\n"
                                        "[Task_DVD1_1_2]\r\nTitle=Tools disc\r\nType=Files\r\nFolder=" +
                                        Wide2Utf8(dir_ / L"files") + "\r\nMessage=" + m +
                                        "\r\n"
                                        "[Task_BD1_1_1]\r\nTitle=Recovery Blu-ray\r\nType=Files\r\nFolder=" +
                                        Wide2Utf8(rec) + "\r\nMessage=" + m + "\r\n"));
    auto arrange = [&](const std::string& image, bool ownInfo, bool stray, const std::string& settings) {
        ASSERT_TRUE(testsupport::WriteFileBytes(rec + L"\\recovery.wim", image));
        ASSERT_TRUE(testsupport::WriteFileBytes(rec + L"\\recovery.kq", "kq"));
        const std::wstring info = rec + L"\\recovery.inf";
        ASSERT_TRUE(ownInfo ? testsupport::WriteFileBytes(info, "[ImageFileInfo]\r\nImageInfo=Win64\r\n")
                            : (DeleteFileW(info.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND));
        // A driver's information file that sorts before the image's own.
        const std::wstring driver = rec + L"\\0driver.inf";
        ASSERT_TRUE(stray ? testsupport::WriteFileBytes(driver, "[Version]\r\nClass=Net\r\n")
                          : (DeleteFileW(driver.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND));
        SetAct("CanSelectODD=1", settings);
    };

    // Offered with its image, though a stray information file sorts first.
    arrange("image", true, true, "");
    HWND page = nullptr;
    ASSERT_TRUE(StartOnSelectPage(&page));
    testsupport::BoxWatcher boxes(wizard_.Pid());
    EXPECT_EQ(std::vector<std::wstring>{L"Recovery discs"}, Items(page, IDC_DISCSET_LIST));
    EXPECT_EQ(L"2", testsupport::ControlText(page, IDC_DISCCOUNT));
    Screenshot(page, L"select-page-recovery-set");
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    HWND check = nullptr;
    ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait, &check));
    EXPECT_EQ((std::vector<std::wstring>{L"Recovery disc 1", L"Tools disc"}),
              testsupport::ItemTexts(GetDlgItem(check, IDC_DISC_LIST)));
    ASSERT_TRUE(wizard_.Press(IDC_BACK));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Select, kWait, &page, check));
    BackEndsTheWizard();
    EXPECT_TRUE(boxes.Take().empty());

    // Without its image on discs it is no set: the wizard says so and ends.
    const wchar_t* oversize = L"The size of one file in the specified folder is over the writable size of the disc.";
    struct Case {
        const char* name;
        std::string image;
        bool ownInfo;
        std::string settings;
        std::vector<const wchar_t*> sizeBoxes;  // before the wizard's own box
    };
    const Case cases[] = {
        {"an empty image beside a stray information file", "", true, "", {}},
        {"only a stray information file", "image", false, "", {}},
        {"piece size 0", "image", true, "SplitWimFileSize_MB=0\r\n", {}},
        {"piece size -1", "image", true, "SplitWimFileSize_MB=-1\r\n", {}},
        {"DVD1 size 0", "image", true, "[OpticalDisc]\r\nDVD1_Size=0\r\n", {}},
        {"DVD1 size past 32 bits", "image", true, "[OpticalDisc]\r\nDVD1_Size=4294967297\r\n", {}},
        {"DVD1 size too small for a piece", "image", true, "[OpticalDisc]\r\nDVD1_Size=1\r\n", {oversize}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.image, c.ownInfo, true, c.settings);
        testsupport::RunOptions options;
        options.answers.assign(c.sizeBoxes.size() + 1, IDOK);
        options.timeoutMs = kWait;
        const testsupport::RunResult r = testsupport::RunProgram(program_, L"/Tamsel", options);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(2, r.SignedExit());
        ASSERT_EQ(c.sizeBoxes.size() + 1, r.boxes.size());
        for (size_t i = 0; i < c.sizeBoxes.size(); ++i) {
            EXPECT_EQ(c.sizeBoxes[i], r.boxes[i].text);
            EXPECT_EQ(L"Brenlow", r.boxes[i].caption);
        }
        EXPECT_EQ(L"No disc set is available.", r.boxes.back().text);
        EXPECT_EQ(L"Disc Wizard", r.boxes.back().caption);
        EXPECT_FALSE(r.AnyUnexpectedBox());
    }
}

// The outside libraries import a DLL their products install beside them; neither the program's folder nor
// the current folder holds one. The wizard still finds both libraries working: its drive list comes from
// the interface library, the start-up load of the common-dialog library succeeds and its dialog shows.
TEST_F(PagesProgram, LibrariesThatImportADllOfTheirOwnFolder) {
    const std::wstring install = dir_ / L"Zarvik";
    const std::wstring common = install + L"\\Common";
    const std::wstring library = common + L"\\KVQCmnDlg.dll";
    ASSERT_TRUE(CreateDirectoryW(install.c_str(), nullptr) && CreateDirectoryW(common.c_str(), nullptr));
    auto installStandIn = [](const wchar_t* name, const std::wstring& to) {
        return testsupport::CopyFileTo(testsupport::ProgramPath(std::wstring(L"standins/") + name), to);
    };
    ASSERT_TRUE(installStandIn(L"QuilifNeedsRuntime.dll", burner_ + L"\\Quilif.dll"));
    ASSERT_TRUE(installStandIn(L"QuilRuntime.dll", burner_ + L"\\QuilRuntime.dll"));
    ASSERT_TRUE(installStandIn(L"KVQCmnDlgNeedsRuntime.dll", library));
    ASSERT_TRUE(installStandIn(L"KVQRuntime.dll", common + L"\\KVQRuntime.dll"));
    ASSERT_TRUE(standins::SetBackupProductFolder(install));
    wchar_t current[MAX_PATH] = {};
    ASSERT_NE(0u, GetCurrentDirectoryW(MAX_PATH, current));
    for (const std::wstring& folder : {app_, std::wstring(current)}) {
        for (const wchar_t* runtime : {L"\\QuilRuntime.dll", L"\\KVQRuntime.dll"})
            ASSERT_FALSE(testsupport::FileExists(folder + runtime)) << Wide2Utf8(folder + runtime);
    }

    ASSERT_TRUE(wizard_.Start(program_, tmp_));
    testsupport::BoxWatcher boxes(wizard_.Pid());
    HWND page = nullptr;
    const bool started = wizard_.WaitForPage(Page::Select, kWait, &page);
    for (const testsupport::SeenBox& box : boxes.Take())
        ADD_FAILURE() << "box: " << Wide2Utf8(box.text);
    ASSERT_TRUE(started);
    EXPECT_EQ((std::vector<std::wstring>{L"E: DVD drive", L"F: BD drive"}), Items(page, IDC_ODD_COMBO));
    EXPECT_EQ(std::vector<std::wstring>(), standins::LoggedMessages(L"LoadKVQCmnDlgDll_Dummy"));
    EXPECT_EQ(std::vector<std::wstring>{L"load " + program_}, standins::Calls(library));
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    ASSERT_TRUE(wizard_.WaitForPage(Page::Check, kWait));
    ASSERT_TRUE(wizard_.Press(IDC_NEXT));
    HWND dialog = testsupport::WaitForWindow(wizard_.Pid(), L"#32770", L"Disc format", kWait);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testsupport::PressButton(dialog, IDOK));
    EXPECT_TRUE(wizard_.WaitForPage(Page::Make, kWait));
    EXPECT_EQ(std::vector<std::wstring>(), standins::LoggedMessages(L"ChkDiscDlg::ShowAttntnToFormatDisc"));
    EXPECT_TRUE(boxes.Take().empty());
    wizard_.Kill();
}

}  // namespace
