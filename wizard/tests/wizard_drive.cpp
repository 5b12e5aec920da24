// wizard_drive --program <Brenlow.exe> --tmp <folder>: runs the wizard as a user would,
// with its temporary folder in <folder>: Next on the select page with what it offers, Back from the check
// page to the select page and Next again, Next on the check page, OK on the format attention, Next on
// every make page until the finish page, then OK. Prints each step, the finish
// page's report and lines, the time the making took, the exit code and where each screenshot went. Exits 0 only when the wizard
// ended with 0 after a finish page, without any message box.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "TestPaths.h"
#include "WizardSession.h"
#include "resources/resource.h"

using testsupport::Wide2Utf8;
using wizardtest::Page;
using wizardtest::WizardSession;

namespace {

constexpr DWORD kPageTimeoutMs = 60000;
// A disc's preparation runs the splitter once per piece of up to 2 GiB; give it room.
constexpr DWORD kDiscTimeoutMs = 30 * 60 * 1000;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

struct Driver {
    WizardSession wizard;
    int shotNumber = 0;
    // Time spent taking screenshots: the user's, not the wizard's, so the making time leaves it out.
    DWORD shotMs = 0;

    void Shot(HWND window, const std::wstring& name) {
        if (!window)
            return;
        const DWORD start = GetTickCount();
        // Let the window paint what it was just given before it is taken.
        testsupport::Settle(window);
        Sleep(300);
        wchar_t number[16];
        swprintf(number, 16, L"%02d-", ++shotNumber);
        const std::wstring path = testsupport::WriteScreenshot(window, L"wizard-" + std::wstring(number) + name);
        if (!path.empty())
            Say("  screenshot " + Wide2Utf8(path));
        shotMs += GetTickCount() - start;
    }

    bool Fail(const std::string& why) {
        Say("FAILED: " + why);
        return false;
    }

    // Next, or Center where the page offers that instead.
    bool PressForward() { return wizard.Press(IDC_NEXT) || wizard.Press(IDC_CENTER); }

    // One line per item of a page's list or combo box, the selected one marked.
    void SayItems(HWND page, int controlId, const char* what) {
        HWND control = GetDlgItem(page, controlId);
        const std::vector<std::wstring> items = testsupport::ItemTexts(control);
        const int selected = testsupport::SelectedItem(control);
        Say(std::string("  ") + what + ":");
        for (size_t i = 0; i < items.size(); ++i)
            Say((static_cast<int>(i) == selected ? "    > " : "      ") + Wide2Utf8(items[i]));
    }

    bool Run() {
        HWND select = nullptr;
        if (!wizard.WaitForPage(Page::Select, kPageTimeoutMs, &select))
            return Fail("no select page");
        Shot(wizard.Frame(), L"select");
        Say("select page: " + Wide2Utf8(wizard.FrameText(IDC_STEP_DESCRIPTION)));
        SayItems(select, IDC_DISCSET_LIST, "disc sets");
        SayItems(select, IDC_ODD_COMBO, "drives");
        SayItems(select, IDC_DISCTYPE_COMBO, "disc types");
        Say("  discs still to make: " + Wide2Utf8(testsupport::ControlText(select, IDC_DISCCOUNT)) + "; Next");
        if (!PressForward())
            return Fail("Next cannot be pressed on the select page");

        HWND check = nullptr;
        if (!wizard.WaitForPage(Page::Check, kPageTimeoutMs, &check))
            return Fail("no check page");
        Shot(wizard.Frame(), L"check");
        Say("check page: " + std::to_string(testsupport::ItemTexts(GetDlgItem(check, IDC_DISC_LIST)).size()) +
            " discs, every one ticked; Back");
        if (!wizard.Press(IDC_BACK))
            return Fail("Back cannot be pressed on the check page");
        if (!wizard.WaitForPage(Page::Select, kPageTimeoutMs, &select))
            return Fail("no select page after Back");
        const std::vector<std::wstring> sets = testsupport::ItemTexts(GetDlgItem(select, IDC_DISCSET_LIST));
        const int chosen = testsupport::SelectedItem(GetDlgItem(select, IDC_DISCSET_LIST));
        if (chosen < 0 || static_cast<size_t>(chosen) >= sets.size())
            return Fail("no disc set chosen on the select page after Back");
        Say("select page again, with " + Wide2Utf8(sets[static_cast<size_t>(chosen)]) + " chosen; Next");
        if (!PressForward())
            return Fail("Next cannot be pressed on the select page");
        if (!wizard.WaitForPage(Page::Check, kPageTimeoutMs, &check, check))
            return Fail("no check page after the second Next");
        Say("check page: Next");
        if (!PressForward())
            return Fail("Next cannot be pressed on the check page");

        // The backup product's format attention comes first: OK.
        const DWORD askStart = GetTickCount();
        while (wizard.CurrentPage() == Page::Check && GetTickCount() - askStart < kPageTimeoutMs) {
            HWND attention = wizard.Window(L"Disc format");
            if (attention) {
                Shot(attention, L"attention");
                Say("format attention: OK");
                PostMessageW(attention, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(attention, IDOK)));
                break;
            }
            Sleep(30);
        }

        HWND page = nullptr;
        int disc = 0;
        const DWORD makingStart = GetTickCount();
        const DWORD shotMsBefore = shotMs;
        for (;;) {
            const DWORD start = GetTickCount();
            Page now = Page::None;
            HWND window = nullptr;
            while (GetTickCount() - start < kDiscTimeoutMs && wizard.Running()) {
                now = wizard.CurrentPage(&window);
                if ((now == Page::Make && window != page) || now == Page::Finish)
                    break;
                Sleep(30);
            }
            if (now == Page::Finish)
                break;
            if (now != Page::Make || window == page)
                return Fail("no next page after disc " + std::to_string(disc));
            page = window;
            ++disc;
            Shot(wizard.Frame(), L"make-" + std::to_wstring(disc));
            Say("make page, disc " + std::to_string(disc) + ": \"" + Wide2Utf8(testsupport::ControlText(page, -1)) +
                "\"; Next");
            if (!PressForward())
                return Fail("Next cannot be pressed on the make page");
            bool sawProgress = false;
            bool sawMinimised = false;
            while (wizard.Running() && wizard.CurrentPage(&window) == Page::Make && window == page) {
                HWND progress = wizard.WindowWith(IDC_PROGRESS);
                if (!sawProgress && progress && IsWindowVisible(progress)) {
                    sawProgress = true;
                    Shot(progress, L"prepare-" + std::to_wstring(disc));
                    Say("  preparing (progress dialog)");
                }
                if (!sawMinimised && wizard.Frame() && IsIconic(wizard.Frame())) {
                    sawMinimised = true;
                    Say("  the burning engine runs; the wizard waits minimised");
                }
                Sleep(30);
            }
        }
        const DWORD makingMs = GetTickCount() - makingStart - (shotMs - shotMsBefore);

        HWND finish = nullptr;
        wizard.CurrentPage(&finish);
        Shot(wizard.Frame(), L"finish");
        Say("finish page: " + Wide2Utf8(testsupport::ControlText(finish, IDC_REPORT)));
        std::wstring lines = testsupport::ControlText(finish, IDC_DISCLINES);
        for (size_t at = 0; at < lines.size();) {
            size_t end = lines.find(L"\r\n", at);
            if (end == std::wstring::npos)
                end = lines.size();
            Say("  " + Wide2Utf8(lines.substr(at, end - at)));
            at = end + 2;
        }
        char timing[64];
        std::snprintf(timing, sizeof timing, "making-seconds %.3f", makingMs / 1000.0);
        Say(timing);
        if (!wizard.Press(IDC_CENTER))
            return Fail("OK cannot be pressed on the finish page");
        DWORD exitCode = 0;
        if (!wizard.WaitForExit(kPageTimeoutMs, &exitCode))
            return Fail("the wizard did not end");
        Say("exit code " + std::to_string(static_cast<int>(exitCode)));
        return exitCode == 0;
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring program, tmp;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring key = argv[i];
        if (key == L"--program")
            program = argv[i + 1];
        else if (key == L"--tmp")
            tmp = argv[i + 1];
    }
    if (program.empty() || tmp.empty()) {
        std::fprintf(stderr, "usage: wizard_drive --program <Brenlow.exe> --tmp <folder>\n");
        return 2;
    }
    Driver driver;
    if (!driver.wizard.Start(program, tmp)) {
        Say("FAILED: Brenlow.exe cannot be started");
        return 1;
    }
    testsupport::BoxWatcher boxes(driver.wizard.Pid());
    const bool ok = driver.Run();
    bool anyBox = false;
    for (const testsupport::SeenBox& box : boxes.Take()) {
        Say("message box \"" + Wide2Utf8(box.caption) + "\": " + Wide2Utf8(box.text));
        anyBox = true;
    }
    driver.wizard.Kill();
    return ok && !anyBox ? 0 : 1;
}
