// Paths tested by their file attributes, the folder a module was loaded from, and loading a library by path.
#include "winutil/Files.h"

#include <vector>

namespace winutil {

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path, bool* isFile) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Both results false means that nothing was found under the name, or that its attributes could
    // not be read.
    if (isFile)
        *isFile = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ClearReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    // Drops the one bit and writes the other attributes back as they were.
    return SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
}

DWORD GetModuleFilePath(HMODULE module, std::wstring* path) {
    std::vector<wchar_t> name(MAX_PATH + 1);
    for (;;) {
        // Cleared so that a failure which sets no code is noticed; it becomes
        // ERROR_INVALID_FUNCTION, since 0 would mean success.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            const DWORD error = GetLastError();
            return error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION;
        }
        // XP fills the buffer without an error code when the name is cut, so a full buffer always grows.
        if (length < name.size()) {
            path->assign(name.data(), length);
            return ERROR_SUCCESS;
        }
        // The sizes run 261, 522, 1044 and so on until the name fits with room to spare.
        name.resize(name.size() * 2);
    }
}

DWORD GetModuleFolderPath(HMODULE module, std::wstring* folder, size_t maxPathChars) {
    std::wstring path;
    const DWORD error = GetModuleFilePath(module, &path);
    if (error != ERROR_SUCCESS)
        return error;
    // This limit counts the whole module path, file name included; the one below counts the folder
    // alone.
    if (maxPathChars != 0 && path.size() > maxPathChars)
        return ERROR_INSUFFICIENT_BUFFER;
    const size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos)
        return ERROR_INVALID_NAME;
    // The cut position is also the folder's length: "C:\App\x.exe" is cut at 6 and gives "C:\App".
    // A length of 260 passes, 261 does not.
    if (cut > MAX_PATH)
        return ERROR_INSUFFICIENT_BUFFER;
    *folder = path.substr(0, cut);
    return ERROR_SUCCESS;
}

HMODULE LoadLibraryOwnFolderFirst(const std::wstring& path) {
    // The flag needs a full path; with a relative one its behaviour is undefined.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace winutil
