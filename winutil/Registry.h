// Registry keys of HKEY_LOCAL_MACHINE in the 32-bit view, which all three programs use (they are 32-bit
// programs; naming the view keeps a 64-bit build there too), and strings read without trusting their 0.
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Handles.h"

namespace winutil {

LONG OpenHklm32Key(const std::wstring& subKey, REGSAM access, handles::UniqueRegKey* key);
LONG CreateHklm32Key(const std::wstring& subKey, REGSAM access, handles::UniqueRegKey* key);

// Reads a registry value into a buffer of capacityChars characters. The text ends where the returned byte
// count says (or at its first 0), so an unterminated value is never read past; a value longer than the
// buffer fails with ERROR_MORE_DATA and an empty one with ERROR_NO_DATA.
LONG ReadRegistryText(HKEY key, const wchar_t* valueName, DWORD capacityChars, DWORD* type, std::wstring* text);

// One value of an HKLM key, read as ReadRegistryText reads it.
struct RegistryText {
    LONG openResult = ERROR_SUCCESS;  // opening the key
    LONG readResult = ERROR_SUCCESS;  // reading the value; stays ERROR_SUCCESS when the key did not open
    DWORD type = REG_NONE;
    std::wstring text;
    bool Read() const { return openResult == ERROR_SUCCESS && readResult == ERROR_SUCCESS; }
};
RegistryText ReadHklm32Text(const std::wstring& subKey, const wchar_t* valueName, DWORD capacityChars);

}  // namespace winutil
