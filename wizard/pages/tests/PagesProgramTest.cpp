// The pages as a user meets them in Brenlow.exe under the stand-ins: the select page's sets, drives, disc
// types and count following the user's choices, the check page's ticks and the frame's Next, Back between
// them, the backup product's attention dialog beside the program, the errors that end the wizard, and
// screenshots of both pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "LogReader.h"
#include "ProcessRun.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "WindowDriver.h"
#include "resources/resource.h"

using testsupport::Wide2Utf8;

namespace {

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestPagesStorage";
constexpr DWORD kWait = 20000;

const char kLang[] =
    "[Application]\r\nAppName=Disc Wizard\r\n"
    "[GeneralMessage]\r\nMsg_UnknownError=Unknown error.\r\nMsg_GettingDriveInfoFailed=Drive list failed.\r\n"
    "Msg_ExitApplication=Close?\r\n"
    "[SelectDiscSet]\r\nStepDescription=Choose a set.\r\nDiscSet=Sets\r\nODD=Drive\r\nDiscType=Type\r\n"
    "DiscCount=Discs\r\nNextButton=Next\r\nBackButton=Cancel\r\nMsg_NoDiscSetData=No sets.\r\n"
    "Msg_NoUsableODD=No drive.\r\nMsg_AlreadyWritten=All made.\r\n"
    "[OpticalDisc]\r\nDVD1=DVD\r\nBD1=BD\r\n"
    "[Drive]\r\nDriveNameOutputFormat=%DriveRootPath% %DriveType%\r\nDriveType_ODD_DVD=DVD drive\r\n"
    "DriveType_ODD_BD=BD drive\r\n"
    "[CheckDisc]\r\nStepDescription=Tick the discs.\r\nDiscList=Discs to make\r\nStepAttention=Discs are erased.\r\n"
    "NextButton=Next\r\nBackButton=Back\r\n";

class PagesProgram : public testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        standins::RemoveProducts();
        app_ = dir_ / L"app";
        ASSERT_TRUE(CreateDirectoryW(app_.c_str(), nullptr));
        program_ = app_ + L"\\Brenlow.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"wizard/Brenlow.exe"), program_));
        ASSERT_TRUE(testsupport::WriteFileBytes(
            app_ + L"\\Brenlow_Act.ini", "[RecoveryData]\r\nStorageDrive_RegKey=" + Wide2Utf8(kStorageKey) +
                                             "\r\nStorageDrive_RegValueName=DRV\r\n[SelectDiscSet]\r\nCanSelectODD=1\r\n"
                                             "BackButton_Visible=1\r\n"));
        ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"C:\\"));
        ASSERT_TRUE(testsupport::WriteFileBytes(app_ + L"\\Brenlow_Lang.ini", kLang));
        ASSERT_TRUE(testsupport::WriteUtf16File(app_ + L"\\TamselSet_Exclusion.ini", L""));
        const std::wstring files = dir_ / L"files";
        flags_ = dir_ / L"flags";
        ASSERT_TRUE(CreateDirectoryW(files.c_str(), nullptr) && CreateDirectoryW(flags_.c_str(), nullptr));
        ASSERT_TRUE(testsupport::WriteFileBytes(files + L"\\a.txt", "a"));
        ASSERT_TRUE(testsupport::WriteFileBytes(dir_ / L"m.txt", "m"));
        std::string sets = "[Info_1]\r\nTitle=Set A\r\n[Info_2]\r\nTitle=Set B\r\n";
        auto task = [&](const char* section, const char* title, const char* flag) {
            sets += std::string("[") + section + "]\r\nTitle=" + title + "\r\nType=Files\r\nFolder=" +
                    Wide2Utf8(files) + "\r\nMessage=" + Wide2Utf8(dir_ / L"m.txt") + "\r\nFlag=" +
                    Wide2Utf8(flags_) + "\\" + flag + "\r\n";
        };
        task("Task_DVD1_1_1", "Recovery", "rec.flg");
        task("Task_DVD1_1_2", "Tools", "tools.flg");
        task("Task_BD1_1_1", "Recovery BD", "bd.flg");
        task("Task_DVD1_2_1", "B only", "b.flg");
        ASSERT_TRUE(testsupport::WriteFileBytes(app_ + L"\\TamselSet.ini", sets));
        burner_ = dir_ / L"Quillan";
        ASSERT_TRUE(standins::InstallBurningProduct(burner_, burner_));
        Drives(L"E\\tDVD\\t101\\nF\\tBD\\t101,201\\n", L"0");
    }
    void TearDown() override {
        standins::RemoveProducts();
        testsupport::DeleteHklmTree(kStorageKey);
    }
    void Drives(const std::wstring& list, const std::wstring& result) {
        ASSERT_TRUE(standins::Control(burner_ + L"\\Quilif.dll", L"List", list));
        ASSERT_TRUE(standins::Control(burner_ + L"\\Quilif.dll", L"Result", result));
    }
    // The frame, once the page with the control shows.
    static HWND WaitForPage(DWORD processId, int controlId) {
        HWND frame = testsupport::WaitForWindow(processId, L"#32770", L"Disc Wizard", kWait);
        if (!frame)
            return nullptr;
        const bool shown =
            testsupport::WaitUntil([&] { return testsupport::Visible(testsupport::FindControl(frame, controlId)); }, kWait);
        return shown ? frame : nullptr;
    }
    static HWND Control(HWND frame, int id) { return testsupport::FindControl(frame, id); }
    static std::vector<std::wstring> Items(HWND frame, int id) { return testsupport::ItemTexts(Control(frame, id)); }

    testsupport::TempDir dir_;
    std::wstring app_, program_, flags_, burner_;
};

TEST_F(PagesProgram, SelectAndCheckPagesAsAUserGoesThroughThem) {
    testsupport::DrivenProgram program(program_, L"/Tamsel", app_);
    ASSERT_TRUE(program.started());
    HWND frame = WaitForPage(program.id(), IDC_DISCSET_LIST);
    ASSERT_TRUE(frame);
    EXPECT_EQ(L"Choose a set.", testsupport::ControlText(frame, IDC_STEP_DESCRIPTION));
    EXPECT_EQ((std::vector<std::wstring>{L"Set A", L"Set B"}), Items(frame, IDC_DISCSET_LIST));
    EXPECT_EQ(0, testsupport::SelectedItem(Control(frame, IDC_DISCSET_LIST)));
    EXPECT_EQ((std::vector<std::wstring>{L"E: DVD drive", L"F: BD drive"}), Items(frame, IDC_ODD_COMBO));
    EXPECT_EQ(0, testsupport::SelectedItem(Control(frame, IDC_ODD_COMBO)));
    EXPECT_FALSE(testsupport::Visible(Control(frame, IDC_ODD_EDIT)));
    EXPECT_EQ(std::vector<std::wstring>{L"DVD"}, Items(frame, IDC_DISCTYPE_COMBO));
    EXPECT_EQ(L"2", testsupport::ControlText(frame, IDC_DISCCOUNT));
    testsupport::WriteScreenshot(frame, L"select-page-96");

    // The BD writer offers BD too; the BD type counts its one disc; Set B has DVD discs only.
    struct Choice {
        const char* name;
        int control;
        int item;
        std::vector<std::wstring> types;
        const wchar_t* count;
    };
    const Choice choices[] = {
        {"BD writer", IDC_ODD_COMBO, 1, {L"DVD", L"BD"}, L"2"},
        {"BD discs", IDC_DISCTYPE_COMBO, 1, {L"DVD", L"BD"}, L"1"},
        {"set B", IDC_DISCSET_LIST, 1, {L"DVD"}, L"1"},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::SelectItem(Control(frame, c.control), c.item));
        testsupport::Settle(frame);
        EXPECT_EQ(c.types, Items(frame, IDC_DISCTYPE_COMBO));
        EXPECT_EQ(c.count, testsupport::ControlText(frame, IDC_DISCCOUNT));
    }

    ASSERT_TRUE(testsupport::PressButton(frame, IDC_NEXT));
    ASSERT_TRUE(WaitForPage(program.id(), IDC_DISC_LIST));
    HWND discs = Control(frame, IDC_DISC_LIST);
    EXPECT_EQ(L"Tick the discs.", testsupport::ControlText(frame, IDC_STEP_DESCRIPTION));
    EXPECT_EQ(std::vector<std::wstring>{L"B only"}, testsupport::ItemTexts(discs));
    EXPECT_TRUE(testsupport::ListViewChecked(discs, 0));
    EXPECT_TRUE(testsupport::Enabled(Control(frame, IDC_NEXT)));
    testsupport::WriteScreenshot(frame, L"check-page-96");
    ASSERT_TRUE(testsupport::SetListViewChecked(discs, 0, false));
    testsupport::Settle(frame);
    EXPECT_FALSE(testsupport::Enabled(Control(frame, IDC_NEXT)));
    ASSERT_TRUE(testsupport::SetListViewChecked(discs, 0, true));
    testsupport::Settle(frame);
    EXPECT_TRUE(testsupport::Enabled(Control(frame, IDC_NEXT)));

    // Back: the select page again, with the choice made before.
    ASSERT_TRUE(testsupport::PressButton(frame, IDC_BACK));
    ASSERT_TRUE(WaitForPage(program.id(), IDC_DISCSET_LIST));
    EXPECT_EQ(1, testsupport::SelectedItem(Control(frame, IDC_DISCSET_LIST)));
    EXPECT_EQ(1, testsupport::SelectedItem(Control(frame, IDC_ODD_COMBO)));
    EXPECT_EQ(0, testsupport::SelectedItem(Control(frame, IDC_DISCTYPE_COMBO)));
    // Back on the first page ends the wizard with 0.
    ASSERT_TRUE(testsupport::PressButton(frame, IDC_BACK));
    DWORD exitCode = 99;
    ASSERT_TRUE(program.WaitForExit(kWait, &exitCode));
    EXPECT_EQ(0u, exitCode);
}

TEST_F(PagesProgram, PageErrorsEndTheWizardWithTheirMessage) {
    struct Case {
        const char* name;
        std::function<void(PagesProgram&)> arrange;
        const wchar_t* box;
    };
    const Case cases[] = {
        {"no disc set",
         [](PagesProgram& t) {
             ASSERT_TRUE(testsupport::WriteFileBytes(t.app_ + L"\\TamselSet.ini", "[Info_1]\r\nTitle=Empty\r\n"));
         },
         L"No sets."},
        {"drive list fails", [](PagesProgram& t) { t.Drives(L"", L"7"); }, L"Drive list failed."},
        {"no drive", [](PagesProgram& t) { t.Drives(L"", L"55"); }, L"No drive."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        testsupport::RunOptions options;
        options.answers = {IDOK};
        options.currentFolder = app_;
        const testsupport::RunResult r = testsupport::RunProgram(program_, L"/Tamsel", options);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(2, r.SignedExit());
        ASSERT_EQ(1u, r.boxes.size());
        EXPECT_EQ(c.box, r.boxes[0].text);
        EXPECT_EQ(L"Disc Wizard", r.boxes[0].caption);
    }
}

TEST_F(PagesProgram, AllWrittenSaysSoAndStays) {
    ASSERT_TRUE(testsupport::WriteFileBytes(flags_ + L"\\b.flg", ""));
    testsupport::DrivenProgram program(program_, L"/Tamsel", app_);
    testsupport::BoxWatcher boxes(program.id());
    HWND frame = WaitForPage(program.id(), IDC_DISCSET_LIST);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(testsupport::SelectItem(Control(frame, IDC_DISCSET_LIST), 1));
    testsupport::Settle(frame);
    EXPECT_EQ(L"0", testsupport::ControlText(frame, IDC_DISCCOUNT));
    boxes.Expect({IDOK});
    ASSERT_TRUE(testsupport::PressButton(frame, IDC_NEXT));
    ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
    const auto seen = boxes.Take();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(L"All made.", seen[0].text);
    testsupport::Settle(frame);
    EXPECT_TRUE(testsupport::Visible(Control(frame, IDC_DISCSET_LIST)));
    ASSERT_TRUE(testsupport::PressButton(frame, IDC_BACK));
    DWORD exitCode = 99;
    ASSERT_TRUE(program.WaitForExit(kWait, &exitCode));
    EXPECT_EQ(0u, exitCode);
}

TEST_F(PagesProgram, TheAttentionDialogBesideTheProgram) {
    const std::wstring library = app_ + L"\\KVQCmnDlg.dll";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/KVQCmnDlg.dll"), library));
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        logring::ResetRing();
        testsupport::DrivenProgram program(program_, L"/Tamsel", app_);
        testsupport::BoxWatcher boxes(program.id());
        HWND frame = WaitForPage(program.id(), IDC_DISCSET_LIST);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(testsupport::PressButton(frame, IDC_NEXT));
        ASSERT_TRUE(WaitForPage(program.id(), IDC_DISC_LIST));
        ASSERT_TRUE(testsupport::PressButton(frame, IDC_NEXT));
        HWND dialog = testsupport::WaitForWindow(program.id(), L"#32770", L"Disc format", kWait);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(testsupport::Enabled(frame));  // modal over the wizard
        std::wstring why;
        EXPECT_FALSE(testsupport::PressButton(frame, IDC_BACK, &why));
        if (answer == IDCANCEL)
            boxes.Expect({IDOK});
        ASSERT_TRUE(testsupport::PressButton(dialog, answer));
        if (answer == IDCANCEL) {
            // Anything but 1 ends the wizard with the unknown error.
            ASSERT_TRUE(boxes.WaitForBoxes(1, kWait));
            EXPECT_EQ(L"Unknown error.", boxes.Take().at(0).text);
            DWORD exitCode = 99;
            ASSERT_TRUE(program.WaitForExit(kWait, &exitCode));
            EXPECT_EQ(2u, exitCode);
            EXPECT_EQ(std::vector<std::wstring>{L""}, standins::LoggedMessages(L"ChkDiscDlg::ShowAttntnToFormatDisc"));
        } else {
            // 1 goes on: the check page gives way to the next step.
            EXPECT_TRUE(testsupport::WaitUntil(
                [&] { return !testsupport::Visible(Control(frame, IDC_DISC_LIST)); }, kWait));
            EXPECT_TRUE(standins::LoggedMessages(L"ChkDiscDlg::ShowAttntnToFormatDisc").empty());
        }
        const auto calls = standins::Calls(library);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(L"closed " + std::to_wstring(answer) + L", owner disabled 1", calls.back());
        DeleteFileW((library + L".calls").c_str());
    }
}

}  // namespace
