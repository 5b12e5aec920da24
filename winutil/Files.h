// Paths tested by their file attributes, and the folder a module was loaded from.
#pragma once
#include <windows.h>

#include <string>

namespace winutil {

// True when the path names an existing file; a folder of that name does not count.
bool FileExists(const std::wstring& path);
// True when the path names an existing folder; *isFile tells that the name is taken by a file instead.
bool FolderExists(const std::wstring& path, bool* isFile = nullptr);
// True when the path names anything that exists, file or folder (a drive root too).
bool PathExists(const std::wstring& path);
// Clears a file's read-only attribute (pieces copied from a disc carry it); true when it is clear.
bool ClearReadOnly(const std::wstring& path);

// The module's file path at any length. Win32 code: 0, or the module-name call's error.
DWORD GetModuleFilePath(HMODULE module, std::wstring* path);
// Folder of the module's file, without a trailing backslash. Win32 code: 0, the module-name call's error,
// ERROR_INVALID_NAME (no backslash) or ERROR_INSUFFICIENT_BUFFER (a folder over 260 characters, or with
// maxPathChars set, a module path longer than that).
DWORD GetModuleFolderPath(HMODULE module, std::wstring* folder, size_t maxPathChars = 0);

}  // namespace winutil
