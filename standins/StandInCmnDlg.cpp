// Stand-in for the backup product's common-dialog library "KVQCmnDlg.dll". Records each load (with the
// loading program's path) and each call. ShowAttentionToDiscFormatDlg shows a real modal dialog owned by
// its caller's window (caption "Disc format", a check box, OK = 1, Cancel = 2) and, once a button closed
// it, returns Result of "KVQCmnDlg.dll.ctl" when that is given, else the button's id.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StandInRecord.h"

namespace {

HMODULE g_self = nullptr;
// Whether the owner was disabled while the dialog was up: a modal dialog disables it.
bool g_ownerDisabled = false;

void AddText(std::vector<WORD>* t, const wchar_t* text) {
    for (; *text; ++text)
        t->push_back(static_cast<WORD>(*text));
    t->push_back(0);
}

void AlignDword(std::vector<WORD>* t) {
    if (t->size() % 2)
        t->push_back(0);
}

void AddControl(std::vector<WORD>* t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
                const wchar_t* text) {
    AlignDword(t);
    const DWORD fullStyle = WS_CHILD | WS_VISIBLE | style;
    t->push_back(LOWORD(fullStyle));
    t->push_back(HIWORD(fullStyle));
    t->push_back(0);  // extended style
    t->push_back(0);
    for (short v : {x, y, cx, cy})
        t->push_back(static_cast<WORD>(v));
    t->push_back(id);
    t->push_back(0xFFFF);
    t->push_back(classAtom);
    AddText(t, text);
    t->push_back(0);  // no creation data
}

std::vector<WORD> AttentionTemplate() {
    std::vector<WORD> t;
    const DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.push_back(LOWORD(style));
    t.push_back(HIWORD(style));
    t.push_back(0);  // extended style
    t.push_back(0);
    t.push_back(4);  // controls
    for (short v : {0, 0, 220, 72})
        t.push_back(static_cast<WORD>(v));
    t.push_back(0);  // no menu
    t.push_back(0);  // default class
    AddText(&t, L"Disc format");
    t.push_back(8);
    AddText(&t, L"MS Shell Dlg");
    AddControl(&t, SS_LEFT, 10, 10, 200, 24, 100, 0x0082, L"Discs that already hold data are formatted first.");
    AddControl(&t, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 32, 200, 10, 101, 0x0080, L"Do not show this again");
    AddControl(&t, BS_DEFPUSHBUTTON | WS_TABSTOP, 55, 50, 50, 14, IDOK, 0x0080, L"OK");
    AddControl(&t, BS_PUSHBUTTON | WS_TABSTOP, 115, 50, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    return t;
}

INT_PTR CALLBACK AttentionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            g_ownerDisabled = GetWindow(dialog, GW_OWNER) && !IsWindowEnabled(GetWindow(dialog, GW_OWNER));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        standin::RecordCall(g_self, L"load " + standin::ModulePath(nullptr));
    }
    return TRUE;
}

extern "C" int WINAPI ShowAttentionToDiscFormatDlg(HWND owner) {
    wchar_t line[64];
    swprintf(line, 64, L"ShowAttentionToDiscFormatDlg 0x%llx",
             static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(owner)));
    standin::RecordCall(g_self, line);
    const std::vector<WORD> dialogTemplate = AttentionTemplate();
    g_ownerDisabled = false;
    const INT_PTR button = DialogBoxIndirectParamW(
        g_self, reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), owner, AttentionProc, 0);
    swprintf(line, 64, L"closed %d, owner disabled %d", static_cast<int>(button), g_ownerDisabled ? 1 : 0);
    standin::RecordCall(g_self, line);
    return static_cast<int>(standin::ControlNumber(g_self, L"Result", static_cast<UINT>(button)));
}
