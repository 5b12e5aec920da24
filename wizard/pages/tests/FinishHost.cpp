// The finish page in a program of its own, so a test can see it as a user does at any screen DPI:
// finish_host <language INI> <result> <discs made> <detail>. Three ticked discs; the OK button passes the
// step on. Exit code: 0 after the page asked for the next step, 1 after it asked for the previous one, 2
// after a page error, 3 for bad arguments.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "PageHost.h"
#include "PageProtocol.h"
#include "Screen.h"
#include "pages/FnshDlg.h"
#include "resources/resource.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 5)
        return 3;
    ReadScreenDpi();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    std::vector<DiscData> discs(3);
    for (DWORD i = 0; i < 3; ++i)
        discs[i].Name = L"Recovery disc " + std::to_wstring(i + 1);
    const DWORD checked[] = {0, 1, 2};
    FnshDlgData block{argv[1], L"Recovery discs", discs.data(), 3, checked, _wtoi(argv[2]),
                      static_cast<DWORD>(_wtoi(argv[3])), _wtoi(argv[4])};
    pagetest::PageHost host;
    if (!host.Open(IDD_FNSH, FnshDlg::DlgProc, &block, {IDC_CENTER}))
        return 3;
    for (;;) {
        host.Pump(50);
        for (const pagetest::Posted& posted : host.Take()) {
            if (posted.Message == WM_STEP_FORWARD)
                return 0;
            if (posted.Message == WM_STEP_BACKWARD)
                return 1;
            if (posted.Message == WM_PAGE_ERROR)
                return 2;
        }
    }
}
