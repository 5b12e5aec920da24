// Registry values of the test's Wine prefix, HKEY_LOCAL_MACHINE in the 32-bit view as the programs read it.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

bool SetHklmString(const std::wstring& key, const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
bool SetHklmBytes(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size);
// Removes a key with all its values and sub-keys; true when it is gone.
bool DeleteHklmTree(const std::wstring& key);

}  // namespace testsupport
