// The maker's common utilities: window activation, module folder, profile strings of any length, number
// lists, file size, OS and rights tests.
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Files.h"

namespace Orvelle {
namespace Vessa {
namespace Common {

// True when the window is (or already was) the foreground window.
bool ActivateTargetWindow(HWND target);
// Hands activation from the current foreground window (not null) to the target; true when it got it.
bool MoveForegroundTo(HWND foreground, HWND target);
// Folder of the module's file, without a trailing backslash (the shared Windows helper).
using winutil::GetModuleFolderPath;
// Reads a value of any length. With out, at most *size - 1 characters are copied and *size becomes the
// copied length + 1; without, *size becomes the length a caller must provide. False when size is missing
// or the INI file does not exist.
bool ReadProfileString(const std::wstring& iniPath,
                       const wchar_t* section,
                       const wchar_t* key,
                       wchar_t* out,
                       const wchar_t* defaultText,
                       DWORD* size);
// Comma-separated decimal numbers. Without out, *count becomes how many there are; with out, *count is
// the capacity on entry and the number stored on return. False when the list has more than the capacity.
bool ParseNumberList(int* out, const wchar_t* list, DWORD* count);
// Size in bytes; 0 on failure (logged) and for an empty file.
ULONGLONG MyGetFileSizeEx(const std::wstring& path);
bool IsWindowsVistaOrLater();
bool IsRunningAsAdministratorOnVistaOrLater();
bool IsRunningAsAdministratorOnXP();

}  // namespace Common
}  // namespace Vessa
}  // namespace Orvelle
