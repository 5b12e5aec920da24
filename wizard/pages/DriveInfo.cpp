// The drive information of the running system.
#include "DriveInfo.h"

#include <winnetwk.h>

#include <vector>

#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace {

// Answers the drive questions by calling Windows directly, through one object without state that
// all callers share. Names are read into local buffers and copied out only on success, so a failed
// call leaves the caller's string as it was.
constexpr DWORD kLabelChars = 260;
constexpr DWORD kRemoteNameChars = 261;

class SystemDrives : public IDriveInfo {
  public:
    UINT GetDriveKind(const std::wstring& rootPath) const override { return GetDriveTypeW(rootPath.c_str()); }

    bool GetVolumeName(const std::wstring& rootPath, std::wstring* name) const override {
        wchar_t volume[kLabelChars + 1] = {};
        if (!GetVolumeInformationW(rootPath.c_str(), volume, kLabelChars + 1, nullptr, nullptr, nullptr, nullptr, 0))
            return false;
        *name = volume;
        return true;
    }

    DWORD GetRemoteName(const std::wstring& localDevice, std::wstring* remoteName) const override {
        std::vector<wchar_t> buffer(kRemoteNameChars, L'\0');
        // The size is counted in characters, including the terminating null; a longer remote name
        // comes back as an error code, not cut short.
        DWORD size = kRemoteNameChars;
        const DWORD result = WNetGetConnectionW(localDevice.c_str(), buffer.data(), &size);
        if (result == NO_ERROR)
            *remoteName = std::wstring(buffer.data());
        return result;
    }

    void LoadLibraryIcons(const wchar_t* libraryFileName, const int* ids, size_t count, int size,
                          HICON* icons) const override {
        // Cleared first, so that the early returns below still leave every entry defined for the
        // caller.
        for (size_t i = 0; i < count; ++i)
            icons[i] = nullptr;
        wchar_t systemFolder[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(systemFolder, MAX_PATH);
        // Zero means failure, and a value of MAX_PATH or more means that the path did not fit; the
        // buffer is unusable in both cases.
        if (length == 0 || length >= MAX_PATH)
            return;
        const std::wstring path = winutil::PathInFolder(systemFolder, libraryFileName);
        // Only the icon resources are wanted: no code of the library runs.
        handles::UniqueModule library(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!library)
            return;
        for (size_t i = 0; i < count; ++i) {
            // Without LR_SHARED each icon is a separate object, which stays valid after the
            // library is released on return and must be destroyed by its owner.
            icons[i] = static_cast<HICON>(
                LoadImageW(library.Get(), MAKEINTRESOURCEW(ids[i]), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        }
    }
};

}  // namespace

const IDriveInfo& SystemDriveInfo() {
    // Created at the first call and kept until the program ends, so a CExCmbx may hold a reference
    // to it.
    static const SystemDrives drives;
    return drives;
}
