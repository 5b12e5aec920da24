// Stand-in for the burning product's interface library "Quilif.dll". GetOddsListW records its call and
// answers from "Quilif.dll.ctl": Result (default 0), List (the drive list, with \t \n \r escapes) and
// FillWithoutZero=1 (the list repeated over the whole buffer, with no terminating 0).
#include <windows.h>

#include "StandInRecord.h"

namespace {
HMODULE g_self = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_self = instance;
    return TRUE;
}

extern "C" DWORD WINAPI GetOddsListW(wchar_t* buffer, DWORD* size) {
    const DWORD capacity = size ? *size : 0;
    standin::RecordCall(g_self, L"GetOddsListW " + std::to_wstring(capacity));
    const DWORD result = standin::ControlNumber(g_self, L"Result", 0);
    const std::wstring list = standin::Unescape(standin::ControlText(g_self, L"List", L""));
    if (!buffer || capacity == 0)
        return result;
    if (standin::ControlNumber(g_self, L"FillWithoutZero", 0) && !list.empty()) {
        for (DWORD i = 0; i < capacity; ++i)
            buffer[i] = list[i % list.size()];
        return result;
    }
    const size_t n = list.size() < capacity ? list.size() : capacity - 1;
    list.copy(buffer, n);
    buffer[n] = L'\0';
    return result;
}
