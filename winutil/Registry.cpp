// Registry keys of HKEY_LOCAL_MACHINE in the 32-bit view and strings read within their byte count.
#include "winutil/Registry.h"

#include <vector>

namespace winutil {

// The 32-bit view is asked for whatever the caller's bitness, so 32-bit and 64-bit builds reach
// the same key. The error is the return value, not GetLastError.
LONG OpenHklm32Key(const std::wstring& subKey, REGSAM access, handles::UniqueRegKey* key) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, access | KEY_WOW64_32KEY, key->Receive());
}

// Opens the key if it already exists; the caller is not told which happened.
LONG CreateHklm32Key(const std::wstring& subKey, REGSAM access, handles::UniqueRegKey* key) {
    return RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           access | KEY_WOW64_32KEY, nullptr, key->Receive(), nullptr);
}

// The buffer never grows: a value longer than capacityChars gives ERROR_MORE_DATA and leaves *text
// as it was.
LONG ReadRegistryText(HKEY key, const wchar_t* valueName, DWORD capacityChars, DWORD* type, std::wstring* text) {
    std::vector<wchar_t> buffer(capacityChars, L'\0');
    DWORD bytes = capacityChars * sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(key, valueName, nullptr, type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Stored strings may lack a terminator or carry several, so the length comes from the byte
    // count: 8 bytes holding "ab" and two nulls give 4, trimmed to 2.
    size_t chars = bytes / sizeof(wchar_t);
    while (chars > 0 && buffer[chars - 1] == L'\0')
        --chars;
    text->assign(buffer.data(), chars);
    // A null inside the data ends the text there, so of several strings only the first is kept.
    const size_t nul = text->find(L'\0');
    if (nul != std::wstring::npos)
        text->resize(nul);
    // A value without data is told apart from one holding just a terminator, which succeeds with
    // empty text.
    if (bytes == 0)
        return ERROR_NO_DATA;
    return ERROR_SUCCESS;
}

RegistryText ReadHklm32Text(const std::wstring& subKey, const wchar_t* valueName, DWORD capacityChars) {
    RegistryText result;
    handles::UniqueRegKey key;
    result.openResult = OpenHklm32Key(subKey, KEY_READ, &key);
    if (result.openResult == ERROR_SUCCESS)
        result.readResult = ReadRegistryText(key.Get(), valueName, capacityChars, &result.type, &result.text);
    return result;
}

}  // namespace winutil
