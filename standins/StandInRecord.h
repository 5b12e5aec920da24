// What every stand-in shares: recording how it was called in "<own file>.calls" and reading its control
// file "<own file>.ctl" (section [Control]).
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Text.h"

namespace standin {

inline std::wstring ModulePath(HMODULE module) {
    std::wstring path;
    winutil::GetModuleFilePath(module, &path);
    return path;
}

// Appends one UTF-8 line to "<own file>.calls".
inline void RecordCall(HMODULE module, const std::wstring& line) {
    handles::UniqueFile file(CreateFileW((ModulePath(module) + L".calls").c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    const std::string utf8 = winutil::WideToBytes(line + L"\n", CP_UTF8);
    DWORD written = 0;
    WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

inline std::wstring ControlText(HMODULE module, const wchar_t* key, const wchar_t* defaultText) {
    wchar_t text[8192] = {};
    GetPrivateProfileStringW(L"Control", key, defaultText, text, 8192, (ModulePath(module) + L".ctl").c_str());
    return text;
}

// Signed or unsigned decimal, so both -1 and 4294967295 can be asked for.
inline UINT ControlNumber(HMODULE module, const wchar_t* key, UINT defaultValue) {
    const std::wstring text = ControlText(module, key, L"");
    return text.empty() ? defaultValue : static_cast<UINT>(wcstoll(text.c_str(), nullptr, 10));
}

// "\t", "\n", "\r" and "\\" in a control value stand for TAB, LF, CR and a backslash.
inline std::wstring Unescape(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size()) {
            const wchar_t next = text[i + 1];
            if (next == L't' || next == L'n' || next == L'r' || next == L'\\') {
                out += next == L't' ? L'\t' : next == L'n' ? L'\n' : next == L'r' ? L'\r' : L'\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace standin
