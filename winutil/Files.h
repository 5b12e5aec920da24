// Paths tested by their file attributes, the folder a module was loaded from, and loading a library by path.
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

// Loads the library at a full path with the DLLs it imports looked for in its own folder first, where its
// product installs them (the standard order would look beside this program, then in the system folders,
// the current folder and PATH). Null with the loader's error on failure.
HMODULE LoadLibraryOwnFolderFirst(const std::wstring& path);

}  // namespace winutil
