// The finish page as a user sees it in a program of its own, at 96 and 144 DPI: the views of the three
// results, the OK button that passes the step on, and screenshots for a reviewer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TestRegistry.h"
#include "TestPaths.h"
#include "WindowDriver.h"
#include "resources/resource.h"

namespace {

// Runs the finish page in a separate program for each result at each DPI, and compares its visible
// texts with a language file written for the test. Each round waits for the frame and then for the
// disc lines, reads the controls, saves a screenshot and presses OK. The press must travel from
// the frame to the page and back as a step forward, which the host turns into exit code 0.
TEST(FinishProgram, ViewsAtEachDpiAndOnlyOkGoesOn) {
    testsupport::TempDir dir;
    const std::wstring lang = dir / L"Brenlow_Lang.ini";
    ASSERT_TRUE(testsupport::WriteFileBytes(
        lang, "[Finish]\r\nStepDescription=The discs are made.\r\nSuccessReport=All discs of %DiscSetName% were made.\r\n"
              "S_ResultDetailInfo=Discs\r\nS_S_Info=%DiscName%: made\r\nFailureReport=Making %DiscSetName% failed.\r\n"
              "F_ResultDetailInfo=Discs\r\nF_S_Info=%DiscName%: made\r\nF_A_Info=%DiscName%: not made\r\n"
              "F_F_Info_Verifying=%DiscName%: failed while verifying\r\nAbortReport=Making %DiscSetName% was stopped.\r\n"
              "A_ResultDetailInfo=Discs\r\nA_S_Info=%DiscName%: made\r\nA_A_Info=%DiscName%: not made\r\n"));
    struct Case {
        const wchar_t* name;
        const wchar_t* args;
        const wchar_t* report;
        const wchar_t* lines;
    };
    // The arguments are the result, the number of discs made and the detail. In the failure case
    // one disc is made, so the second is the one that failed and the third was not reached.
    const Case cases[] = {
        {L"success", L"0 3 0", L"All discs of Recovery discs were made.",
         L"Recovery disc 1: made\r\nRecovery disc 2: made\r\nRecovery disc 3: made\r\n"},
        {L"failure", L"1 1 117", L"Making Recovery discs failed.",
         L"Recovery disc 1: made\r\nRecovery disc 2: failed while verifying\r\nRecovery disc 3: not made\r\n"},
        {L"abort", L"2 2 0", L"Making Recovery discs was stopped.",
         L"Recovery disc 1: made\r\nRecovery disc 2: made\r\nRecovery disc 3: not made\r\n"},
    };
    for (DWORD dpi : {96u, 144u}) {
        // The DPI must be set before the program starts, because the host reads it once at
        // start-up.
        testsupport::ProgramScreenDpi screen(dpi);
        for (const Case& c : cases) {
            SCOPED_TRACE(testsupport::Wide2Utf8(c.name) + " at " + std::to_string(dpi));
            // The path is quoted so that a space in it cannot split it; the host refuses any other
            // number of arguments.
            testsupport::DrivenProgram host(testsupport::BuildPath(L"wizard/pages/tests/finish_host.exe"),
                                            L"\"" + lang + L"\" " + c.args);
            ASSERT_TRUE(host.started());
            HWND frame = testsupport::WaitForWindow(host.id(), nullptr, L"Page test", 20000);
            ASSERT_TRUE(frame);
            // The frame appears before its page is built, so finding the frame is not enough.
            ASSERT_TRUE(testsupport::WaitUntil(
                [&] { return testsupport::Visible(testsupport::FindControl(frame, IDC_DISCLINES)); }, 20000));
            EXPECT_EQ(L"The discs are made.", testsupport::ControlText(frame, IDC_STEP_DESCRIPTION));
            EXPECT_EQ(c.report, testsupport::ControlText(frame, IDC_REPORT));
            EXPECT_EQ(L"Discs", testsupport::ControlText(frame, IDC_DISCLINES_HEADER));
            EXPECT_EQ(c.lines, testsupport::ControlText(frame, IDC_DISCLINES));
            // The page scales with the screen: its report line is 290 dialog units wide.
            const RECT report = testsupport::RectInParent(testsupport::FindControl(frame, IDC_REPORT));
            // The limits, 400 and 600, grow by the same 1.5 as the DPI from 96 to 144.
            EXPECT_GT(report.right - report.left, dpi == 96 ? 400 : 600);
            EXPECT_FALSE(testsupport::WriteScreenshot(frame, std::wstring(L"finish-page-") + c.name + L"-" +
                                                                 std::to_wstring(dpi))
                             .empty());
            ASSERT_TRUE(testsupport::PressButton(frame, IDC_CENTER));
            // The host never returns 99, so an exit code left unset would be noticed.
            DWORD exitCode = 99;
            ASSERT_TRUE(host.WaitForExit(20000, &exitCode));
            EXPECT_EQ(0u, exitCode);
        }
    }
}

}  // namespace
