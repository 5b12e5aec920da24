// A test program that runs the wizard's frame with test pages, the way wWinMain runs it, from the INI files
// beside it. "Script.ini" beside it says what the test pages do; "Record.txt" gets one line per thing they
// see, for the test to read. The exit code is the frame's result.
//
// Script.ini [Pages]: Discs (discs the select page finds), Checked (discs the check page ticks),
// MakeResults (comma-separated result per make page: 0 good, 1 failed, 2 aborted), Detail (detail of a
// failed disc), ErrorStep, ErrorCode, ErrorShow (a page error posted by that step's page at opening),
// DoublePost (the page of step 0 posts its step message twice), HighContrast (the scripted mode).
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DialogDesigner.h"
#include "FuncMgr.h"
#include "MainDlg.h"
#include "PageProtocol.h"
#include "Screen.h"
#include "core/ini/Settings.h"
#include "resources/resource.h"
#include "winutil/Files.h"

namespace {

std::wstring g_Folder;

std::wstring ScriptText(const wchar_t* key, const wchar_t* fallback = L"") {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(L"Pages", key, fallback, value, 256, (g_Folder + L"\\Script.ini").c_str());
    return value;
}

int ScriptInt(const wchar_t* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntW(L"Pages", key, fallback, (g_Folder + L"\\Script.ini").c_str()));
}

void Record(const std::wstring& line) {
    FILE* file = _wfopen((g_Folder + L"\\Record.txt").c_str(), L"a");
    if (!file)
        return;
    std::fputs((std::string(line.begin(), line.end()) + "\n").c_str(), file);
    std::fclose(file);
}

bool ScriptedHighContrast() {
    return ScriptInt(L"HighContrast", 0) != 0;
}

// What every test page does: name itself in the frame's step description, post a scripted error, pass the
// step on when asked, and go when closed.
struct PageState {
    HWND window = nullptr;
    int step = 0;
    void* block = nullptr;
    bool posted = false;
};
PageState g_Page;
int g_MakePages = 0;

void Commit(HWND page) {
    switch (g_Page.step) {
        case Step_SelectDiscSet: {
            auto* block = static_cast<SlctDiscSetDlgData*>(g_Page.block);
            const int discs = ScriptInt(L"Discs", 2);
            std::vector<DiscData> list(static_cast<size_t>(discs));
            for (int i = 0; i < discs; ++i)
                list[static_cast<size_t>(i)].Name = L"Disc " + std::to_wstring(i + 1);
            *block->Discs = std::move(list);
            *block->DiscCount = static_cast<DWORD>(discs);
            *block->SetIndex = 0;
            *block->SetName = L"Test set";
            *block->DriveLetter = L'E';
            *block->DiscType = 0;
            break;
        }
        case Step_CheckDiscs: {
            auto* block = static_cast<ChkDiscDlgData*>(g_Page.block);
            const DWORD checked = static_cast<DWORD>(ScriptInt(L"Checked", static_cast<int>(block->DiscCount)));
            std::vector<DWORD> indexes(block->DiscCount, 0);
            for (DWORD i = 0; i < checked && i < block->DiscCount; ++i)
                indexes[i] = i;
            *block->CheckedIndexes = std::move(indexes);
            *block->CheckedCount = checked;
            break;
        }
        case Step_MakeDisc: {
            auto* block = static_cast<MkDiscDlgData*>(g_Page.block);
            const std::wstring results = ScriptText(L"MakeResults", L"0,0,0,0,0,0,0,0");
            const size_t at = static_cast<size_t>(g_MakePages - 1) * 2;
            const int result = at < results.size() ? results[at] - L'0' : 0;
            *block->Result = result;
            if (result == MkDiscResult_Success)
                ++*block->DiscsMade;
            else if (result == MkDiscResult_Failure)
                *block->Detail = ScriptInt(L"Detail", 0);
            break;
        }
        default:
            break;
    }
    PostStepForward(page);
    if (g_Page.step == Step_SelectDiscSet && ScriptInt(L"DoublePost", 0))
        PostStepForward(page);
}

INT_PTR CALLBACK TestPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAGE_NEXT:
            if (!g_Page.posted) {
                g_Page.posted = true;
                Commit(page);
            }
            return TRUE;
        case WM_PAGE_BACK:
            if (!g_Page.posted) {
                g_Page.posted = true;
                if (g_Page.step == Step_MakeDisc)
                    *static_cast<MkDiscDlgData*>(g_Page.block)->Result = MkDiscResult_Aborted;
                PostStepBackward(page);
            }
            return TRUE;
        case WM_PAGE_CLOSE:
            DestroyWindow(page);
            return TRUE;
    }
    return FALSE;
}

// One procedure per step, so each knows its step from the first message on.
template <int Step>
INT_PTR CALLBACK StepPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return TestPageProc(page, message, wParam, lParam);
    g_Page = PageState{page, Step, reinterpret_cast<void*>(lParam), false};
    if (Step == Step_MakeDisc)
        ++g_MakePages;
    SetDlgItemTextW(GetParent(page), IDC_STEP_DESCRIPTION, (L"Test page " + std::to_wstring(Step)).c_str());
    std::wstring line = L"page " + std::to_wstring(Step);
    if (Step == Step_MakeDisc) {
        const auto* block = reinterpret_cast<const MkDiscDlgData*>(lParam);
        line += L" disc " + block->Discs[block->CheckedIndexes[*block->DiscsMade]].Name;
    } else if (Step == Step_Finish) {
        const auto* block = reinterpret_cast<const FnshDlgData*>(lParam);
        line += L" result " + std::to_wstring(block->Result) + L" made " + std::to_wstring(block->DiscsMade) +
                L" detail " + std::to_wstring(block->Detail) + L" checked " + std::to_wstring(block->CheckedCount) +
                L" set " + block->SetName;
    }
    Record(line);
    if (Step == Step_SelectDiscSet) {
        // The frame's icon cannot be read from another process under Wine, so the page tells.
        const LRESULT icon = SendMessageW(GetParent(page), WM_GETICON, ICON_BIG, 0);
        const HANDLE app = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_SHARED);
        Record(icon && reinterpret_cast<HANDLE>(icon) == app ? L"frame icon 27" : L"frame icon other");
    }
    if (ScriptInt(L"ErrorStep", -1) == Step) {
        PostPageError(GetParent(page), static_cast<PageErrorCode>(ScriptInt(L"ErrorCode", 0)),
                      ScriptInt(L"ErrorShow", 1) != 0);
        g_Page.posted = true;
    }
    return TRUE;
}

}  // namespace

const PageTable& WizardPages() {
    static const PageTable pages = {{
        {IDD_SLCTDISCSET, StepPageProc<0>},
        {IDD_CHKDISC, StepPageProc<1>},
        {IDD_MKDISC, StepPageProc<2>},
        {IDD_FNSH, StepPageProc<3>},
    }};
    return pages;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    winutil::GetModuleFolderPath(nullptr, &g_Folder);
    ReadScreenDpi();
    SetHighContrastQuery(ScriptedHighContrast);

    IniFilePaths paths{g_Folder + L"\\Brenlow_Act.ini", g_Folder + L"\\Brenlow_Lang.ini", g_Folder + L"\\TamselSet.ini"};
    g_LangAppData = LangIni::CIniMgr::GetAppData(paths.LangIniPath);
    g_LangGnrlMsgData = LangIni::CIniMgr::GetGnrlMsgData(paths.LangIniPath);
    g_ActAppData = ActIni::CIniMgr::GetAppData(paths.ActIniPath);

    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS | ICC_LINK_CLASS;
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDlg::DlgProc,
                                            reinterpret_cast<LPARAM>(&paths)));
}
