// The wizard's frame as a user meets it: the frame host runs it with test pages, and the test drives it
// from outside by control id, answers its boxes after checking them, and reads the exit code, the pages'
// record, the log, what the stand-in viewer recorded, pixels and screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "DesktopStandIns.h"
#include "DialogDesigner.h"
#include "LogReader.h"
#include "Screen.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "WindowDriver.h"
#include "resources/resource.h"
#include "winutil/Handles.h"

using namespace testsupport;

namespace {

constexpr DWORD kWaitMs = 15000;
constexpr wchar_t kCaption[] = L"Disc Wizard";

class FrameTest : public testing::Test {
  protected:
    void SetUp() override {
        host_ = dir_ / L"frame_host.exe";
        ASSERT_TRUE(CopyFileTo(BuildPath(L"wizard/tests/framehost/frame_host.exe"), host_));
        Lang("Makes recovery discs.", {"Set", "Check", "Make", "End"});
        ASSERT_TRUE(WriteFileBytes(dir_ / L"TamselSet.ini", "[Info_1]\r\nTitle=Set\r\n"));
        Act("");
        Script("");
    }
    // The language INI with the function description and the step indicators' labels.
    void Lang(const std::string& description, const std::vector<std::string>& steps) {
        std::string application = "[Application]\r\nAppName=Disc Wizard\r\nFuncDescription=" + description + "\r\n";
        for (size_t i = 0; i < steps.size(); ++i)
            application += "Step" + std::to_string(i + 1) + "=" + steps[i] + "\r\n";
        ASSERT_TRUE(WriteFileBytes(
            dir_ / L"Brenlow_Lang.ini",
            application +
                "Help=Help\r\nCloseButton=Close\r\nCopyright=(c) Test\r\n"
                "[GeneralMessage]\r\nMsg_ExitApplication=Quit the wizard?\r\nMsg_UnknownError=Unknown error.\r\n"
                "Msg_FileLacked=File lacking.\r\nMsg_BurnAppNotInstalled=No burner.\r\n"
                "Msg_GettingDriveInfoFailed=No drives.\r\nMsg_GettingDiscSetInfoFailed=No sets.\r\n"
                "[SelectDiscSet]\r\nNextButton=Next >\r\nBackButton=< Back\r\n"
                "[CheckDisc]\r\nNextButton=Write\r\nBackButton=< Back\r\n"
                "[MakeDisc]\r\nNextButton=Start\r\nBackButton=Stop\r\n[Finish]\r\nOkButton=OK\r\n"));
    }
    void Act(const std::string& extra) {
        ASSERT_TRUE(WriteFileBytes(dir_ / L"Brenlow_Act.ini", "[Application]\r\nTamselSetStateIni=" +
                                                                  Wide2Utf8(dir_ / L"state.ini") + "\r\n" + extra));
    }
    void Script(const std::string& pages) { ASSERT_TRUE(WriteFileBytes(dir_ / L"Script.ini", "[Pages]\r\n" + pages)); }

    // Starts the host and waits for its frame.
    HWND Start() {
        DeleteFileW((dir_ / L"Record.txt").c_str());
        program_.reset(new DrivenProgram(host_, L"", dir_.Path()));
        if (!program_->started())
            return nullptr;
        boxes_.reset(new BoxWatcher(program_->id()));
        return WaitForWindow(program_->id(), L"#32770", kCaption, kWaitMs);
    }
    // Starts the host and moves it on to the check page; null when either fails.
    HWND StartAtCheckPage() {
        HWND frame = Start();
        if (!frame || !AtStep(frame, 0))
            return nullptr;
        Press(frame, IDC_NEXT);
        return AtStep(frame, 1) ? frame : nullptr;
    }
    DWORD Exit() {
        DWORD code = 0xBAD;
        EXPECT_TRUE(program_->WaitForExit(kWaitMs, &code));
        return code;
    }
    bool AtStep(HWND frame, int step) {
        return WaitUntil(
            [&] { return ControlText(frame, IDC_STEP_DESCRIPTION) == L"Test page " + std::to_wstring(step); }, kWaitMs);
    }
    void Press(HWND frame, int id) {
        std::wstring why;
        ASSERT_TRUE(PressButton(frame, id, &why)) << Wide2Utf8(why);
    }
    std::vector<std::string> Record() {
        std::string bytes;
        ReadFileBytes(dir_ / L"Record.txt", &bytes);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // The step area: where the hidden placeholder lies.
    RECT StepArea(HWND frame) { return RectInParent(FindControl(frame, IDC_STEP_AREA)); }
    // The step indicators, left to right.
    std::vector<HWND> Indicators(HWND frame) {
        std::vector<HWND> found;
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(child) == 0 && WindowClass(child) == L"Static")
                found.push_back(child);
        }
        std::sort(found.begin(), found.end(),
                  [](HWND a, HWND b) { return RectInParent(a).left < RectInParent(b).left; });
        return found;
    }
    // The step whose indicator shows the current colours (black box), -1 when none does.
    int CurrentIndicator(HWND frame) {
        const std::vector<HWND> boxes = Indicators(frame);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (ClientPixel(boxes[i], 1, 1) == RGB(0, 0, 0))
                return static_cast<int>(i);
        }
        return -1;
    }
    void ExpectButtons(HWND frame, bool back, bool next, bool center, bool closeEnabled) {
        EXPECT_EQ(back, Visible(FindControl(frame, IDC_BACK)));
        EXPECT_EQ(next, Visible(FindControl(frame, IDC_NEXT)));
        EXPECT_EQ(center, Visible(FindControl(frame, IDC_CENTER)));
        EXPECT_TRUE(Visible(FindControl(frame, IDC_CLOSE)));
        EXPECT_EQ(closeEnabled, Enabled(FindControl(frame, IDC_CLOSE)));
    }
    // While the focus is on the page, no frame button is the default; a focused button becomes the default
    // through the dialog manager, as Enter should act on it.
    void ExpectNoDefaultButton(HWND frame) {
        for (int id : {IDC_BACK, IDC_NEXT, IDC_CENTER})
            EXPECT_FALSE(IsDefaultButton(FindControl(frame, id))) << id;
    }

    TempDir dir_;
    std::wstring host_;
    std::unique_ptr<DrivenProgram> program_;
    std::unique_ptr<BoxWatcher> boxes_;
};

TEST_F(FrameTest, AWholePassFromTheSelectPageToTheEnd) {
    Script("Discs=3\r\nChecked=2\r\n");
    HWND frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(AtStep(frame, 0));
    EXPECT_EQ(L"Disc Wizard", ControlText(frame, IDC_TITLE));
    EXPECT_EQ(L"Makes recovery discs.", ControlText(frame, IDC_FUNC_DESCRIPTION));
    EXPECT_EQ(L"Close", ControlText(frame, IDC_CLOSE));
    EXPECT_EQ(L"(c) Test", ControlText(frame, IDC_NOTICE));
    EXPECT_EQ(L"<A>Help</A>", ControlText(frame, IDC_HELP_LINK));
    EXPECT_FALSE(Visible(FindControl(frame, IDC_HELP_LINK)));  // no help file for any step
    EXPECT_TRUE(ExStyle(frame) & WS_EX_APPWINDOW);
    std::vector<std::wstring> texts;
    for (HWND box : Indicators(frame))
        texts.push_back(Text(box));
    EXPECT_EQ((std::vector<std::wstring>{L"Set", L"Check", L"Make", L"End"}), texts);

    struct Step {
        int step;
        int press;
        bool back, next, center, close;
        const wchar_t* nextCaption;
    };
    const Step steps[] = {{0, IDC_NEXT, true, true, false, true, L"Next >"},
                          {1, IDC_NEXT, true, true, false, true, L"Write"},
                          {2, IDC_NEXT, true, true, false, false, L"Start"},
                          {2, IDC_NEXT, true, true, false, false, L"Start"},
                          {3, IDC_CENTER, false, false, true, true, L"OK"}};
    int shot = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step);
        ASSERT_TRUE(AtStep(frame, s.step));
        ExpectButtons(frame, s.back, s.next, s.center, s.close);
        if (s.step < 2)
            ExpectNoDefaultButton(frame);
        EXPECT_EQ(s.nextCaption, ControlText(frame, s.press));
        EXPECT_EQ(s.step, CurrentIndicator(frame));
        WriteScreenshot(frame, L"frame-96dpi-" + std::to_wstring(shot++) + L"-step" + std::to_wstring(s.step));
        Press(frame, s.press);
        if (s.step == 2) {
            ASSERT_TRUE(WaitUntil([&] { return Record().size() >= static_cast<size_t>(shot + 2); }, kWaitMs));
        }
    }
    EXPECT_EQ(0u, Exit());
    EXPECT_TRUE(boxes_->Take().empty());
    EXPECT_EQ((std::vector<std::string>{"page 0", "frame icon 27", "page 1", "page 2 disc Disc 1", "page 2 disc Disc 2",
                                        "page 3 result 0 made 2 detail 0 checked 2 set Test set"}),
              Record());
}

TEST_F(FrameTest, EveryWayOfClosingAsksFirst) {
    struct Way {
        const char* name;
        void (*close)(HWND frame);
    };
    const Way ways[] = {
        {"Close button", [](HWND frame) { PressButton(frame, IDC_CLOSE); }},
        {"title bar", [](HWND frame) { PostTitleBarClose(frame); }},
        {"Alt+F4", [](HWND frame) { PostKey(frame, VK_F4, true); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND frame = StartAtCheckPage();
        ASSERT_NE(nullptr, frame);
        boxes_->Expect({IDCANCEL});
        way.close(frame);
        ASSERT_TRUE(boxes_->WaitForBoxes(1, kWaitMs));
        // Under a loaded Wine a posted Alt+F4 can arrive as two closes; each must only ask.
        Sleep(500);
        const std::vector<SeenBox> first = boxes_->Take();
        ASSERT_GE(first.size(), 1u);
        for (const SeenBox& box : first) {
            EXPECT_EQ(L"Quit the wizard?", box.text);
            EXPECT_EQ(kCaption, box.caption);
        }
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_EQ(L"Test page 1", ControlText(frame, IDC_STEP_DESCRIPTION));
        boxes_->Expect({IDOK});
        way.close(frame);
        EXPECT_EQ(1u, Exit());
        EXPECT_GE(boxes_->Take().size(), 1u);
    }
}

TEST_F(FrameTest, NoClosingWhileADiscIsMadeAndBackAbortsToTheEnd) {
    HWND frame = StartAtCheckPage();
    ASSERT_NE(nullptr, frame);
    Press(frame, IDC_NEXT);
    ASSERT_TRUE(AtStep(frame, 2));
    std::wstring why;
    EXPECT_FALSE(PressButton(frame, IDC_CLOSE, &why));
    EXPECT_EQ(L"control 1026 is disabled", why);
    PostTitleBarClose(frame);
    PostKey(frame, VK_F4, true);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    PostKey(frame, VK_ESCAPE);
    Sleep(500);
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_TRUE(boxes_->Take().empty());
    EXPECT_EQ(L"Test page 2", ControlText(frame, IDC_STEP_DESCRIPTION));
    Press(frame, IDC_BACK);
    ASSERT_TRUE(AtStep(frame, 3));
    Press(frame, IDC_CENTER);
    EXPECT_EQ(0u, Exit());
    EXPECT_EQ("page 3 result 2 made 0 detail 0 checked 2 set Test set", Record().back());
}

TEST_F(FrameTest, AFailedDiscEndsTheMakingWithItsDetail) {
    Script("Discs=3\r\nMakeResults=0,1,0\r\nDetail=1000\r\n");
    HWND frame = Start();
    ASSERT_NE(nullptr, frame);
    for (int step : {0, 1, 2}) {
        ASSERT_TRUE(AtStep(frame, step));
        Press(frame, IDC_NEXT);
    }
    ASSERT_TRUE(WaitUntil([&] { return Record().size() == 5; }, kWaitMs));
    Press(frame, IDC_NEXT);
    ASSERT_TRUE(AtStep(frame, 3));
    EXPECT_EQ("page 3 result 1 made 1 detail 1000 checked 3 set Test set", Record().back());
    EXPECT_EQ(6u, Record().size());  // the third disc was not attempted
    Press(frame, IDC_CENTER);
    EXPECT_EQ(0u, Exit());
}

TEST_F(FrameTest, PageErrorsShowTheirTextAndEndWithTwo) {
    struct Case {
        int code;
        int show;
        const wchar_t* text;  // null: no box
    };
    const Case cases[] = {{0, 1, L"Unknown error."}, {1, 1, L"File lacking."}, {2, 1, L"No burner."},
                          {3, 1, L"No drives."},     {4, 1, L"No sets."},      {5, 1, L"Unknown error."},
                          {6, 1, L"Unknown error."}, {3, 0, nullptr},          {5, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 10 + c.show);
        Script("ErrorStep=1\r\nErrorCode=" + std::to_string(c.code) + "\r\nErrorShow=" + std::to_string(c.show) +
               "\r\n");
        HWND frame = Start();
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(AtStep(frame, 0));
        if (c.text)
            boxes_->Expect({IDOK});
        Press(frame, IDC_NEXT);
        EXPECT_EQ(2u, Exit());
        const std::vector<SeenBox> seen = boxes_->Take();
        ASSERT_EQ(c.text ? 1u : 0u, seen.size());
        if (c.text) {
            EXPECT_EQ(c.text, seen[0].text);
            EXPECT_EQ(kCaption, seen[0].caption);
        }
    }
}

TEST_F(FrameTest, BackOnTheFirstPageEndsAndCenterStandsInForNext) {
    HWND frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(AtStep(frame, 0));
    Press(frame, IDC_BACK);
    EXPECT_EQ(0u, Exit());
    EXPECT_TRUE(boxes_->Take().empty());

    Act("[SelectDiscSet]\r\nBackButton_Visible=0\r\n[Finish]\r\nBackToFirstStep=1\r\n");
    frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(AtStep(frame, 0));
    ExpectButtons(frame, false, false, true, true);
    EXPECT_EQ(L"Next >", ControlText(frame, IDC_CENTER));
    Press(frame, IDC_CENTER);
    ASSERT_TRUE(AtStep(frame, 1));
    EXPECT_FALSE(Visible(FindControl(frame, IDC_CENTER)));
    Press(frame, IDC_NEXT);
    ASSERT_TRUE(AtStep(frame, 2));
    Press(frame, IDC_BACK);
    ASSERT_TRUE(AtStep(frame, 3));
    Press(frame, IDC_CENTER);  // BackToFirstStep: a new pass
    ASSERT_TRUE(AtStep(frame, 0));
    EXPECT_EQ(0, CurrentIndicator(frame));
    boxes_->Expect({IDOK});
    Press(frame, IDC_CLOSE);
    EXPECT_EQ(1u, Exit());
}

TEST_F(FrameTest, AStepMessageFromAPageThatIsGoneIsIgnored) {
    Script("DoublePost=1\r\n");
    HWND frame = StartAtCheckPage();
    ASSERT_NE(nullptr, frame);
    Sleep(500);
    EXPECT_EQ(L"Test page 1", ControlText(frame, IDC_STEP_DESCRIPTION));
    EXPECT_EQ((std::vector<std::string>{"page 0", "frame icon 27", "page 1"}), Record());
    boxes_->Expect({IDOK});
    Press(frame, IDC_CLOSE);
    EXPECT_EQ(1u, Exit());
}

TEST_F(FrameTest, TheHelpLinkShowsOnlyWhereTheStepHasHelp) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"Help.ini", "[Help]\r\n4000=select.htm\r\n4004=finish.htm\r\n"));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"select.htm", "<html></html>"));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"finish.htm", "<html></html>"));
    HWND frame = Start();
    ASSERT_NE(nullptr, frame);
    const bool shown[] = {true, false, false, true};
    const int press[] = {IDC_NEXT, IDC_NEXT, IDC_BACK, IDC_CENTER};
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(AtStep(frame, step));
        EXPECT_EQ(shown[step], Visible(FindControl(frame, IDC_HELP_LINK))) << step;
        EXPECT_EQ(shown[step], Enabled(FindControl(frame, IDC_HELP_LINK))) << step;
        Press(frame, press[step]);
    }
    EXPECT_EQ(0u, Exit());
}

// The help link as a user activates it. A click and Enter each start the ".htm" program as the desktop user
// with the step's help file quoted, and the wizard stays where it was. When nothing can start (no shell to
// take the desktop user from, no association), the log names Explorer in the Windows folder and the help
// file, and the wizard goes on without a box.
TEST_F(FrameTest, TheHelpLinkOpensTheStepsHelpAsTheDesktopUser) {
    ASSERT_TRUE(logring::EnsureProductFolders());
    ASSERT_TRUE(WriteFileBytes(dir_ / L"Help.ini", "[Help]\r\n4000=select page.htm\r\n"));
    const std::wstring page = dir_ / L"select page.htm";
    ASSERT_TRUE(WriteFileBytes(page, "<html></html>"));
    const std::wstring viewer = dir_ / L"viewer.exe";
    ASSERT_TRUE(standins::InstallViewer(viewer));
    standins::HtmAssociation association;
    ASSERT_TRUE(association.Associate(viewer));
    standins::RunningShell shell;
    ASSERT_TRUE(shell.Start());
    logring::ResetRing();

    HWND frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(AtStep(frame, 0));
    HWND link = FindControl(frame, IDC_HELP_LINK);
    ASSERT_TRUE(Visible(link));
    // A pixel of the link's text, wherever the control aligns it.
    RECT area = {};
    GetClientRect(link, &area);
    POINT onText = {-1, -1};
    for (int y = area.bottom / 4; y < area.bottom * 3 / 4 && onText.x < 0; ++y) {
        for (int x = 0; x < area.right && onText.x < 0; ++x) {
            if (ClientPixel(link, x, y) != RGB(220, 220, 220))
                onText = POINT{x, y};
        }
    }
    ASSERT_GE(onText.x, 0);

    const std::wstring call = L"\"" + viewer + L"\" \"" + page + L"\"";
    const auto calls = [&](size_t count) {
        WaitUntil([&] { return standins::Calls(viewer).size() >= count; }, kWaitMs);
        Sleep(300);  // a second viewer would have recorded by now
        return standins::Calls(viewer);
    };
    std::wstring why;
    ASSERT_TRUE(ClickControl(link, onText.x, onText.y, &why)) << Wide2Utf8(why);
    EXPECT_EQ(std::vector<std::wstring>{call}, calls(1));
    PostKey(link, VK_RETURN);  // the click gave the link the focus
    EXPECT_EQ(std::vector<std::wstring>(2, call), calls(2));
    EXPECT_EQ(L"Test page 0", ControlText(frame, IDC_STEP_DESCRIPTION));
    EXPECT_TRUE(boxes_->Take().empty());

    shell.Stop();
    ASSERT_TRUE(association.Remove());
    const UINT since = logring::LastIndex();
    ASSERT_TRUE(ClickControl(link, onText.x, onText.y, &why)) << Wide2Utf8(why);
    using Entries = std::vector<std::pair<std::wstring, std::wstring>>;
    const auto starts = [&] {
        Entries found;
        for (const auto& entry : standins::LoggedEntries(since)) {
            if (entry.first == L"CHelpViewer::OpenHelp" || entry.first == L"CShellMgr::ExecuteAsUser")
                found.push_back(entry);
        }
        return found;
    };
    ASSERT_TRUE(WaitUntil([&] { return starts().size() >= 3; }, kWaitMs));
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    const Entries logged = starts();
    ASSERT_EQ(3u, logged.size());
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"CShellMgr::ExecuteAsUser", L""}), logged[0]);
    EXPECT_EQ(L"CHelpViewer::OpenHelp", logged[1].first);
    EXPECT_EQ(0, lstrcmpiW((std::wstring(windows) + L"\\explorer.exe").c_str(), logged[1].second.c_str()))
        << Wide2Utf8(logged[1].second);
    EXPECT_EQ((std::pair<std::wstring, std::wstring>{L"CHelpViewer::OpenHelp", page}), logged[2]);
    EXPECT_EQ(2u, standins::Calls(viewer).size());
    EXPECT_EQ(L"Test page 0", ControlText(frame, IDC_STEP_DESCRIPTION));
    EXPECT_TRUE(boxes_->Take().empty());
    boxes_->Expect({IDOK});
    Press(frame, IDC_CLOSE);
    EXPECT_EQ(1u, Exit());
}

// Colours read back from the screen at 96 and 144 DPI: the band, the two separators with their exact rows
// and ends, the accent text and the indicators, in normal and in high-contrast mode; every indicator's label
// shows whole. A screenshot of each for a reviewer.
TEST_F(FrameTest, ColoursOfBothModesAtEachDpi) {
    for (int dpi : {96, 144}) {
        ProgramScreenDpi screen(static_cast<DWORD>(dpi));
        const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        for (bool contrast : {false, true}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, high contrast " << contrast);
            Script(contrast ? "HighContrast=1\r\n" : "");
            HWND frame = StartAtCheckPage();
            ASSERT_NE(nullptr, frame);
            Sleep(300);
            RECT client = {};
            GetClientRect(frame, &client);
            const RECT area = StepArea(frame);
            ASSERT_GT(area.bottom, area.top);
            const COLORREF window = GetSysColor(COLOR_WINDOW);
            const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
            const COLORREF grey = RGB(140, 140, 140);
            const COLORREF band = contrast ? window : RGB(220, 220, 220);
            EXPECT_EQ(band, ClientPixel(frame, 2, 2));
            const int inset = scaled(20);
            EXPECT_EQ(grey, ClientPixel(frame, inset, area.top - 1));
            EXPECT_EQ(grey, ClientPixel(frame, client.right - inset - 1, area.top - 1));
            EXPECT_NE(grey, ClientPixel(frame, inset - 1, area.top - 1));
            EXPECT_NE(grey, ClientPixel(frame, client.right - inset, area.top - 1));
            EXPECT_NE(grey, ClientPixel(frame, inset, area.top - 2));
            EXPECT_NE(grey, ClientPixel(frame, inset, area.top));
            EXPECT_EQ(grey, ClientPixel(frame, 0, area.bottom + 1));
            EXPECT_EQ(grey, ClientPixel(frame, client.right - 1, area.bottom + 1));
            EXPECT_NE(grey, ClientPixel(frame, 0, area.bottom + 2));
            EXPECT_NE(grey, ClientPixel(frame, 0, area.bottom));

            // The step description's text: blue, or the window-text colour in high contrast.
            HWND description = FindControl(frame, IDC_STEP_DESCRIPTION);
            RECT line = {};
            GetClientRect(description, &line);
            bool blue = false, plain = false;
            for (int y = 0; y < line.bottom; ++y) {
                for (int x = 0; x < line.right && x < scaled(120); ++x) {
                    const COLORREF pixel = ClientPixel(description, x, y);
                    blue = blue || pixel == RGB(0, 0, 255);
                    plain = plain || pixel == text;
                }
            }
            EXPECT_EQ(!contrast, blue);
            EXPECT_EQ(contrast, plain);

            // The indicators: step 1 current; each label drawn and clear of its box's sides, so none is cut.
            const std::vector<HWND> boxes = Indicators(frame);
            ASSERT_EQ(4u, boxes.size());
            for (size_t i = 0; i < boxes.size(); ++i) {
                SCOPED_TRACE(i);
                const COLORREF back = i == 1 ? (contrast ? text : RGB(0, 0, 0)) : band;
                const RECT box = RectInParent(boxes[i]);
                const int width = box.right - box.left;
                EXPECT_EQ(back, ClientPixel(boxes[i], 1, 1));
                EXPECT_EQ(scaled(69), box.top);
                EXPECT_EQ(scaled(18), box.bottom - box.top);
                EXPECT_GE(width, scaled(18));
                if (i > 0) {
                    EXPECT_EQ(scaled(3), box.left - RectInParent(boxes[i - 1]).right);
                }
                bool drawn = false, sidesClear = true;
                for (int y = 0; y < box.bottom - box.top; ++y) {
                    sidesClear = sidesClear && ClientPixel(boxes[i], 0, y) == back &&
                                 ClientPixel(boxes[i], width - 1, y) == back;
                    for (int x = 1; x < width - 1 && !drawn; ++x)
                        drawn = ClientPixel(boxes[i], x, y) != back;
                }
                EXPECT_TRUE(drawn);
                EXPECT_TRUE(sidesClear);
            }
            EXPECT_EQ(client.right - scaled(16), RectInParent(boxes[3]).right);
            EXPECT_FALSE(WriteScreenshot(frame, L"frame-" + std::to_wstring(dpi) + L"dpi-" +
                                                    (contrast ? L"high-contrast" : L"normal"))
                             .empty());
            boxes_->Expect({IDOK});
            Press(frame, IDC_CLOSE);
            EXPECT_EQ(1u, Exit());
        }
    }
}

// Dark pixels of each row of a window's client area as the screen shows it: text drawn there counts, an
// empty page of the window colour does not. Empty when the screen cannot be read.
std::vector<int> DarkPixelsPerRow(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    handles::ScreenDC screen;
    handles::MemoryDC memory(screen.Get());
    handles::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    if (!screen || !memory || !bitmap)
        return {};
    handles::SelectedObject selected(memory.Get(), bitmap.Get());
    if (!BitBlt(memory.Get(), 0, 0, client.right, client.bottom, screen.Get(), origin.x, origin.y, SRCCOPY))
        return {};
    std::vector<int> rows(static_cast<size_t>(client.bottom), 0);
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const COLORREF pixel = GetPixel(memory.Get(), x, y);
            if (GetRValue(pixel) < 100 && GetGValue(pixel) < 100 && GetBValue(pixel) < 100)
                ++rows[static_cast<size_t>(y)];
        }
    }
    return rows;
}

int DarkPixelsOnScreen(HWND window) {
    const std::vector<int> rows = DarkPixelsPerRow(window);
    int dark = 0;
    for (int row : rows)
        dark += row;
    return rows.empty() ? -1 : dark;
}

// The lines of text a window shows: runs of rows with dark pixels, each as its first and last row.
std::vector<std::pair<int, int>> TextLinesOnScreen(HWND window) {
    std::vector<std::pair<int, int>> lines;
    const std::vector<int> rows = DarkPixelsPerRow(window);
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        if (rows[static_cast<size_t>(y)] == 0)
            continue;
        if (!lines.empty() && lines.back().second == y - 1)
            lines.back().second = y;
        else
            lines.push_back({y, y});
    }
    return lines;
}

// The lines a text needs in the frame's description font (font 4: the action INI's default, 12 points of
// "MS Shell Dlg") at a DPI, wrapped at a width as a static wraps it: their number and height in pixels.
struct TextLines {
    int count;
    int height;
};
TextLines LinesNeeded(const std::wstring& text, int width, int dpi) {
    g_DpiY = dpi;
    CDialogDesigner designer;
    g_DpiY = 96;
    handles::ScreenDC screen;
    handles::SelectedObject font(screen.Get(), designer.Font(4));
    RECT line = {}, lines = {0, 0, width, 0};
    DrawTextW(screen.Get(), text.c_str(), -1, &line, DT_CALCRECT | DT_SINGLELINE);
    DrawTextW(screen.Get(), text.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK);
    return TextLines{line.bottom > 0 ? lines.bottom / line.bottom : 0, lines.bottom};
}

// Labels of words widen the indicators towards the function description: the description ends before the
// first indicator and wraps its long text; it takes the height its lines need, up to the whole room between
// the banner and the step description (where the room is too low, the last line is cut at its bottom, as a
// static cuts it), and each line shows.
TEST_F(FrameTest, TheIndicatorsNeverCoverTheFunctionDescription) {
    const std::string text = "Makes the recovery discs that bring this computer back to the state it was bought in.";
    Lang(text, {"Select the disc set", "Check the discs", "Make the discs", "Finish"});
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        ProgramScreenDpi screen(static_cast<DWORD>(dpi));
        HWND frame = Start();
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(AtStep(frame, 0));
        Sleep(300);
        HWND description = FindControl(frame, IDC_FUNC_DESCRIPTION);
        const RECT place = RectInParent(description);
        const std::vector<HWND> boxes = Indicators(frame);
        ASSERT_EQ(4u, boxes.size());
        // The labels widened the boxes from squares and moved them into the description's template place,
        // whose right edge lies at 311 dialog units, beyond the help link's left at 288.
        EXPECT_GT(RectInParent(boxes[0]).right - RectInParent(boxes[0]).left, MulDiv(18, dpi, 96));
        EXPECT_LT(RectInParent(boxes[0]).left, RectInParent(FindControl(frame, IDC_HELP_LINK)).left);
        for (HWND box : boxes) {
            RECT overlap = {};
            const RECT indicator = RectInParent(box);
            EXPECT_FALSE(IntersectRect(&overlap, &place, &indicator));
        }
        EXPECT_LT(place.right, RectInParent(boxes[0]).left);
        EXPECT_GE(place.left, RectInParent(FindControl(frame, IDC_FUNC_ICON)).right);
        const int roomTop = RectInParent(FindControl(frame, IDC_TITLE)).bottom;
        const int roomBottom = RectInParent(FindControl(frame, IDC_STEP_DESCRIPTION)).top;
        EXPECT_GE(place.top, roomTop);
        EXPECT_LE(place.bottom, roomBottom);
        const TextLines needed = LinesNeeded(Narrow2Wide(text), place.right - place.left, dpi);
        EXPECT_GE(needed.count, 2);
        EXPECT_EQ(std::min(needed.height, roomBottom - roomTop), place.bottom - place.top);
        EXPECT_EQ(static_cast<size_t>(needed.count), TextLinesOnScreen(description).size());
        EXPECT_FALSE(WriteScreenshot(frame, L"frame-" + std::to_wstring(dpi) + L"dpi-word-labels").empty());
        boxes_->Expect({IDOK});
        Press(frame, IDC_CLOSE);
        EXPECT_EQ(1u, Exit());
    }
}

// Each page's texts show on the screen after the page changed, and the make page's text after the frame
// was minimised, hidden and restored, as it is around a burning-engine run; they stay there, so nothing
// of the frame paints over the page afterwards.
TEST_F(FrameTest, ThePageShowsOnTheScreenAfterAPageChangeAndARestore) {
    const auto shows = [](HWND window) {
        if (!WaitUntil([&] { return DarkPixelsOnScreen(window) > 0; }, kWaitMs))
            return false;
        Sleep(500);
        return DarkPixelsOnScreen(window) > 0;
    };
    HWND frame = Start();
    ASSERT_NE(nullptr, frame);
    HWND page = nullptr;
    for (int step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(AtStep(frame, step));
        page = GetWindow(frame, GW_CHILD);  // the page lies on top of the frame's controls
        ASSERT_EQ(L"#32770", WindowClass(page));
        EXPECT_TRUE(shows(page));
        if (step < 2)
            Press(frame, IDC_NEXT);
    }
    // The make page's one text: "Starting to write the data in the disk." in the template.
    HWND text = GetWindow(page, GW_CHILD);
    ASSERT_EQ(L"Static", WindowClass(text));
    EXPECT_TRUE(shows(text));
    ShowWindow(frame, SW_MINIMIZE);
    ShowWindow(frame, SW_HIDE);
    Sleep(300);
    ShowWindow(frame, SW_RESTORE);
    EXPECT_TRUE(shows(text));
    WriteScreenshot(frame, L"frame-96dpi-restored-make-page");
    Press(frame, IDC_BACK);
    ASSERT_TRUE(AtStep(frame, 3));
    Press(frame, IDC_CENTER);
    EXPECT_EQ(0u, Exit());
}

}  // namespace
