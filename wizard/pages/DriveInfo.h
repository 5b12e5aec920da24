// What the drive combo box asks the system about a drive: its kind, its volume or share name, and the
// drive icons of the system's icon libraries. Tests script these answers; the program asks Windows.
#pragma once
#include <windows.h>

#include <string>

class IDriveInfo {
  public:
    virtual ~IDriveInfo() = default;
    // GetDriveTypeW's answer for a root path such as "E:\".
    virtual UINT GetDriveKind(const std::wstring& rootPath) const = 0;
    // The volume name of a root path; false when it cannot be read.
    virtual bool GetVolumeName(const std::wstring& rootPath, std::wstring* name) const = 0;
    // The remote name of a local device such as "E:"; the Win32 error code, NO_ERROR on success.
    virtual DWORD GetRemoteName(const std::wstring& localDevice, std::wstring* remoteName) const = 0;
    // Loads icons[i] = the icon resource ids[i] of a library in the system folder at size x size pixels;
    // an icon that cannot be loaded stays null. The caller destroys what it gets.
    virtual void LoadLibraryIcons(const wchar_t* libraryFileName, const int* ids, size_t count, int size,
                                  HICON* icons) const = 0;
};

// The answers of the running system.
const IDriveInfo& SystemDriveInfo();
