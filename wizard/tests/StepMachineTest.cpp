// The step machine: transitions, button states and first focus as tables, and in process with a hidden
// frame window and test pages: one page at a time in the step area, the parameter blocks each step gets,
// the wizard's end, and the guards against a step 2 without discs to make.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FuncMgr.h"
#include "resources/resource.h"

namespace {

// The in-process test pages: they count themselves and keep their blocks.
int g_LivePages = 0;
// Only goes up during a test, so it shows whether a page was created at all, even one that has
// since gone.
int g_CreatedPages = 0;
// The creation parameter of the newest page. Tests cast it to the block type of the step just
// entered, so it has to be read again after each step.
void* g_LastBlock = nullptr;

// Serves all four steps. The live count drops in WM_DESTROY and not in WM_PAGE_CLOSE, so a page
// destroyed in some other way, for instance along with its parent, is counted too.
INT_PTR CALLBACK CountingPage(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ++g_LivePages;
            ++g_CreatedPages;
            g_LastBlock = reinterpret_cast<void*>(lParam);
            return TRUE;
        case WM_PAGE_CLOSE:
            // DestroyWindow delivers WM_DESTROY before it returns, so the live count is already
            // right when the sender of WM_PAGE_CLOSE continues.
            DestroyWindow(page);
            return TRUE;
        case WM_DESTROY:
            --g_LivePages;
            return FALSE;
    }
    return FALSE;
}

}  // namespace

// Placed between the unnamed namespaces to have external linkage: the tests hand no table to
// CFuncMgr, yet the pages it creates run CountingPage. The entries stand in step order, 0 to 3.
const PageTable& WizardPages() {
    static const PageTable pages = {{{IDD_SLCTDISCSET, CountingPage},
                                     {IDD_CHKDISC, CountingPage},
                                     {IDD_MKDISC, CountingPage},
                                     {IDD_FNSH, CountingPage}}};
    return pages;
}

namespace {

// Checks the decision alone, without windows.
TEST(StepMachine, Transitions) {
    struct Case {
        int step;
        bool forward;
        int result;
        DWORD made;
        DWORD checked;
        bool backToFirst;
        int next;
    };
    // Step 2 repeats while the result is 0 and fewer discs are made than ticked: 1 of 3 stays in
    // step 2, 3 of 3 goes to step 3. Any other result listed leads to step 3 whatever the count.
    // In step 3 the direction has no influence; backToFirst alone chooses between step 0 and the
    // end. Step numbers outside 0 to 3 give kNoStep.
    const Case cases[] = {
        {0, true, 0, 0, 0, false, 1},
        {0, false, 0, 0, 0, false, kWizardEnd},
        {1, true, 0, 0, 0, false, 2},
        {1, false, 0, 0, 0, false, 0},
        {2, true, 0, 1, 3, false, 2},   // discs remain: the next ticked disc
        {2, true, 0, 2, 3, false, 2},
        {2, true, 0, 3, 3, false, 3},   // all made
        {2, true, 1, 1, 3, false, 3},   // a failed disc ends the making
        {2, true, 2, 0, 3, false, 3},   // aborted
        {2, false, 0, 1, 3, false, 3},  // Back aborts to the finish page, never to step 1
        {3, true, 0, 2, 2, true, 0},
        {3, true, 0, 2, 2, false, kWizardEnd},
        {3, false, 0, 2, 2, true, 0},
        {3, false, 0, 2, 2, false, kWizardEnd},
        {4, true, 0, 0, 0, false, kNoStep},
        {-1, false, 0, 0, 0, false, kNoStep},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.next, DecideNextStep(c.step, c.forward, c.result, c.made, c.checked, c.backToFirst))
            << "step " << c.step << (c.forward ? " forward" : " back") << " result " << c.result << " made "
            << c.made << "/" << c.checked;
    }
}

struct Shown {
    bool visible;
    bool enabled;
    const wchar_t* caption;
};

// Default is expected to be false for each button in each step, so it is not part of the tables.
// Name and step go into the messages because nested loops share this helper.
void ExpectButton(const Shown& expected, const ButtonState& actual, const char* name, int step) {
    EXPECT_EQ(expected.visible, actual.Visible) << name << " in step " << step;
    EXPECT_EQ(expected.enabled, actual.Enabled) << name << " in step " << step;
    EXPECT_FALSE(actual.Default) << name << " in step " << step;
    EXPECT_EQ(expected.caption, actual.Caption) << name << " in step " << step;
}

TEST(StepMachine, ButtonsOfEachStep) {
    const StepCaptions captions{L"< Back", L"Next >", L"OK"};
    // A hidden button must also be disabled and have an empty caption, so nothing of an earlier
    // step remains on it.
    const Shown hidden{false, false, L""};
    struct Case {
        int step;
        bool backVisible;
        bool closeEnabled;
        Shown back, next, center;
    };
    // backVisible matters in step 0: without Back, the forward button moves to the center and
    // keeps the caption "Next >". Steps 1 and 3 give the same buttons for both values. Close is
    // disabled in step 2 alone.
    const Case cases[] = {
        {0, true, true, {true, true, L"< Back"}, {true, true, L"Next >"}, hidden},
        {0, false, true, hidden, hidden, {true, true, L"Next >"}},
        {1, true, true, {true, true, L"< Back"}, {true, true, L"Next >"}, hidden},
        {1, false, true, {true, true, L"< Back"}, {true, true, L"Next >"}, hidden},
        {2, true, false, {true, true, L"< Back"}, {true, true, L"Next >"}, hidden},
        {3, true, true, hidden, hidden, {true, true, L"OK"}},
        {3, false, true, hidden, hidden, {true, true, L"OK"}},
    };
    for (const Case& c : cases) {
        // Help may change HelpShown and nothing else, so the same expectations apply to both
        // values.
        for (bool help : {false, true}) {
            StepButtons buttons;
            ASSERT_TRUE(MakeStepButtons(c.step, c.backVisible, help, captions, &buttons));
            EXPECT_TRUE(buttons.MinimizeEnabled);
            EXPECT_EQ(help, buttons.HelpShown);
            EXPECT_TRUE(buttons.CloseVisible);
            EXPECT_EQ(c.closeEnabled, buttons.CloseEnabled) << c.step;
            ExpectButton(c.back, buttons.Back, "Back", c.step);
            ExpectButton(c.next, buttons.Next, "Next", c.step);
            ExpectButton(c.center, buttons.Center, "Center", c.step);
        }
    }
    // For a step that does not exist the function returns false and must leave the caller's
    // structure as it was.
    StepButtons untouched;
    untouched.Back.Caption = L"kept";
    EXPECT_FALSE(MakeStepButtons(4, true, true, captions, &untouched));
    EXPECT_EQ(L"kept", untouched.Back.Caption);
}

TEST(StepMachine, FirstFocusOfEachStep) {
    struct Case {
        int step;
        bool onPage;
        int control;
    };
    // Steps 0 and 1 focus a list on the page, steps 2 and 3 a button. Step 3 uses the center
    // button because Next is hidden there. An unknown step gives control 0.
    const Case cases[] = {{0, true, IDC_DISCSET_LIST}, {1, true, IDC_DISC_LIST}, {2, false, IDC_NEXT},
                          {3, false, IDC_CENTER},      {5, false, 0}};
    for (const Case& c : cases) {
        const FirstFocus focus = FirstFocusOfStep(c.step);
        EXPECT_EQ(c.onPage, focus.OnPage) << c.step;
        EXPECT_EQ(c.control, focus.ControlId) << c.step;
    }
}

// A hidden frame from the real template, whose procedure records the wizard's end.
int g_WizardEnds = 0;
// Returns TRUE for WM_INITDIALOG only; everything else is left to the dialog manager's default
// handling.
INT_PTR CALLBACK HiddenFrame(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_WIZARD_END)
        ++g_WizardEnds;
    return message == WM_INITDIALOG;
}

class StepMachinePages : public testing::Test {
  protected:
    void SetUp() override {
        // The counters are globals and would otherwise carry over from the previous test.
        g_LivePages = g_CreatedPages = g_WizardEnds = 0;
        frame_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, HiddenFrame, 0);
        ASSERT_NE(nullptr, frame_);
        // Edges in the frame's client coordinates, not sizes: a page has to be 526 wide and 190
        // high, starting 88 below the top.
        area_ = RECT{0, 88, 526, 278};
    }
    // Also destroys child pages that a test left open. The test's CFuncMgr is a local of the test
    // body and is gone by now.
    void TearDown() override { DestroyWindow(frame_); }
    // Handles what is already queued and returns without waiting. Tests call it before they read
    // g_WizardEnds, so that a posted end message has reached the frame.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Returns the page shown after the step: a new one, the same one when the wizard ends, or null
    // when the next page is refused.
    HWND Next(CFuncMgr& machine, bool forward) {
        return machine.GoNextStep(forward, frame_, L"lang.ini", L"act.ini", nullptr, area_);
    }
    HWND frame_ = nullptr;
    RECT area_;
};

// Walks one pass through all four steps. The test plays the part of the pages by writing through
// the pointers in each block, then checks that the next step's block contains what was written.
TEST_F(StepMachinePages, OnePageAtATimeFillingTheStepArea) {
    CFuncMgr machine;
    HWND page = machine.CreateDlg(frame_, L"lang.ini", L"act.ini", nullptr, area_);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(1, g_LivePages);
    EXPECT_EQ(frame_, GetParent(page));
    RECT rect = {};
    GetWindowRect(page, &rect);
    // GetWindowRect gives screen coordinates; the two corners are converted to the frame's so that
    // they can be compared with area_.
    MapWindowPoints(nullptr, frame_, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(area_.left, rect.left);
    EXPECT_EQ(area_.top, rect.top);
    EXPECT_EQ(area_.right, rect.right);
    EXPECT_EQ(area_.bottom, rect.bottom);
    EXPECT_TRUE(machine.IsCurrentPage(page));
    EXPECT_FALSE(machine.IsCurrentPage(nullptr));

    // The select page's choice: two discs.
    auto* select = static_cast<SlctDiscSetDlgData*>(g_LastBlock);
    // -1 and 0 are the values before the user has chosen anything.
    EXPECT_EQ(L"act.ini", select->ActIniPath);
    EXPECT_EQ(-1, *select->DiscType);
    EXPECT_EQ(0, *select->DriveLetter);
    select->Discs->resize(2);
    (*select->Discs)[1].Name = L"second";
    *select->DiscCount = 2;
    *select->DriveLetter = L'E';
    *select->DiscType = 2;

    HWND check = Next(machine, true);
    ASSERT_NE(nullptr, check);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(1, g_LivePages);
    EXPECT_FALSE(machine.IsCurrentPage(page));
    // What the select page wrote through pointers arrives here as plain values: the check page
    // reads the disc count but cannot change it.
    auto* chk = static_cast<ChkDiscDlgData*>(g_LastBlock);
    EXPECT_EQ(2u, chk->DiscCount);
    EXPECT_EQ(2, chk->DiscType);
    EXPECT_EQ(L"second", chk->Discs[1].Name);
    *chk->CheckedIndexes = {1, 0};
    *chk->CheckedCount = 1;

    ASSERT_NE(nullptr, Next(machine, true));
    // Of the indexes {1, 0} only the first counts, since CheckedCount is 1. With no disc made yet,
    // CheckedIndexes[0] is 1, which is the disc named "second".
    auto* make = static_cast<MkDiscDlgData*>(g_LastBlock);
    EXPECT_EQ(L'E', make->DriveLetter);
    EXPECT_EQ(1u, make->CheckedCount);
    EXPECT_EQ(1u, make->CheckedIndexes[*make->DiscsMade]);
    *make->Result = MkDiscResult_Failure;
    *make->Detail = 1000;

    // The failure ends the making although 0 of 1 discs are done, so the finish page gets the
    // result, the detail and both counts.
    ASSERT_NE(nullptr, Next(machine, true));
    EXPECT_EQ(Step_Finish, machine.Step());
    auto* finish = static_cast<FnshDlgData*>(g_LastBlock);
    EXPECT_EQ(MkDiscResult_Failure, finish->Result);
    EXPECT_EQ(0u, finish->DiscsMade);
    EXPECT_EQ(1000, finish->Detail);
    EXPECT_EQ(1u, finish->CheckedCount);

    // No BackToFirstStep in a missing action INI: the wizard ends and the page stays.
    HWND last = machine.Page();
    // At the wizard's end no new page is created: the current one is returned and stays alive
    // until DestroyDlg.
    EXPECT_EQ(last, Next(machine, true));
    Pump();
    EXPECT_EQ(1, g_WizardEnds);
    EXPECT_EQ(1, g_LivePages);
    machine.DestroyDlg();
    EXPECT_EQ(0, g_LivePages);
    EXPECT_EQ(nullptr, machine.Page());
}

TEST_F(StepMachinePages, BackOnTheFirstPageEndsTheWizard) {
    CFuncMgr machine;
    HWND page = machine.CreateDlg(frame_, L"lang.ini", L"act.ini", nullptr, area_);
    ASSERT_NE(nullptr, page);
    // Back in step 0 decides for the wizard's end, so the page and the step number stay and only
    // the frame is told.
    EXPECT_EQ(page, Next(machine, false));
    Pump();
    EXPECT_EQ(1, g_WizardEnds);
    EXPECT_EQ(Step_SelectDiscSet, machine.Step());
}

TEST_F(StepMachinePages, NoMakePageWithoutADiscToMake) {
    CFuncMgr machine;
    ASSERT_NE(nullptr, machine.CreateDlg(frame_, L"lang.ini", L"act.ini", nullptr, area_));
    // The select page chose nothing; the check page ticks an index that does not exist.
    ASSERT_NE(nullptr, Next(machine, true));
    auto* chk = static_cast<ChkDiscDlgData*>(g_LastBlock);
    *chk->CheckedIndexes = {3};
    *chk->CheckedCount = 1;
    // There are no discs, so index 3 points at nothing and the step is refused. The check page is
    // closed all the same, which leaves no live page.
    EXPECT_EQ(nullptr, Next(machine, true));
    EXPECT_EQ(0, g_LivePages);
    EXPECT_EQ(2, g_CreatedPages);  // select and check; the make page was never created
}

TEST_F(StepMachinePages, ANewPassStartsWithoutTheLastPassesLists) {
    CFuncMgr machine;
    ASSERT_NE(nullptr, machine.CreateDlg(frame_, L"lang.ini", L"act.ini", nullptr, area_));
    auto* select = static_cast<SlctDiscSetDlgData*>(g_LastBlock);
    // Something to forget, the disc and its count, and something to keep, the drive letter.
    select->Discs->resize(1);
    *select->DiscCount = 1;
    *select->DriveLetter = L'F';
    ASSERT_NE(nullptr, Next(machine, true));
    ASSERT_NE(nullptr, Next(machine, false));  // back to step 0
    // Returning to step 0 created a new page, so its block is fetched again and not reused from
    // the first visit.
    select = static_cast<SlctDiscSetDlgData*>(g_LastBlock);
    EXPECT_EQ(0u, *select->DiscCount);
    EXPECT_TRUE(select->Discs->empty());
    EXPECT_EQ(L'F', *select->DriveLetter);  // the choice stays for the pre-selection
}

}  // namespace
