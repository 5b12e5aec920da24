// The wizard's own folders under the temporary folder. Each is made under a name that nothing used before,
// so everything in it is the wizard's and it can be deleted whole; nothing of the same names elsewhere in
// the temporary folder is read, overwritten or deleted.
#include <cwchar>

#include "MakeDisc.h"
#include "core/common/Log.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"

namespace MkDiscDlg {
namespace {

// Four hexadecimal digits after the prefix: as many names as the system's own temporary-file names.
constexpr DWORD kOwnFolderNames = 0x10000;

}  // namespace

std::wstring TrimFolder(std::wstring folder) {
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() == L'\\')
        return folder + name;
    return folder + L"\\" + name;
}

bool TempFolderPath(std::wstring* folder) {
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        return false;
    *folder = TrimFolder(std::wstring(temp, length));
    return true;
}

bool CreateOwnFolder(const std::wstring& parent, const wchar_t* caller, std::wstring* folder) {
    // Start where another run of the wizard is unlikely to be, and take the first name nobody has.
    const DWORD start = GetTickCount() ^ (GetCurrentProcessId() << 4);
    for (DWORD n = 0; n < kOwnFolderNames; ++n) {
        wchar_t name[16] = {};
        swprintf(name, 16, L"QVZ%04X", static_cast<unsigned>((start + n) % kOwnFolderNames));
        const std::wstring candidate = InFolder(parent, name);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            *folder = candidate;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS) {
            Log(caller, LogHexPath(error, candidate));
            return false;
        }
    }
    Log(caller, LogHexPath(ERROR_ALREADY_EXISTS, parent));
    return false;
}

void DeleteOwnFolder(const std::wstring& folder, const wchar_t* caller) {
    const std::wstring pattern = folder + L"\\*";
    WIN32_FIND_DATAW found = {};
    {
        handles::UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
        if (!search) {
            Log(caller, LogHexPath(GetLastError(), pattern));
            return;
        }
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            const std::wstring path = folder + L"\\" + found.cFileName;
            winutil::ClearReadOnly(path);
            DeleteFileW(path.c_str());
        } while (FindNextFileW(search.Get(), &found));
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace MkDiscDlg
