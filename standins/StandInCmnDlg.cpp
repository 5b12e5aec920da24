// Stand-in for the backup product's common-dialog library "KVQCmnDlg.dll". Records each load (with the
// loading program's path) and each call; ShowAttentionToDiscFormatDlg returns Result of
// "KVQCmnDlg.dll.ctl" (default 1, go on).
#include <windows.h>

#include <cstdio>

#include "StandInRecord.h"

namespace {
HMODULE g_self = nullptr;
}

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
    return static_cast<int>(standin::ControlNumber(g_self, L"Result", 1));
}
