// The wizard's own folders under the temporary folder. Each is made under a name that nothing used before,
// with rights for Administrators and SYSTEM alone, so a program of the user's cannot write into it. The
// temporary folder itself is the user's, though, and its owner may rename what is in it: so each folder is
// held open without delete sharing from its making to its clean-up, is known by its identity, and its
// clean-up deletes only the files the wizard made, in that folder and no other, each opened as itself.
#include <windows.h>

#include <sddl.h>

#include <cwchar>
#include <memory>
#include <utility>
#include <vector>

#include "MakeDisc.h"
#include "core/common/Log.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace MkDiscDlg {
namespace {

// Four hexadecimal digits after the prefix: as many names as the system's own temporary-file names.
constexpr DWORD kOwnFolderNames = 0x10000;
// Full control for Administrators and SYSTEM, passed on to every file and folder made inside; "P" keeps
// whatever the parent grants out.
constexpr wchar_t kOwnFolderSecurity[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

constexpr wchar_t kNotMadeHere[] = L"not a folder the wizard made, nothing deleted";
constexpr wchar_t kNotTheFolderMade[] = L"not the folder the wizard made, nothing deleted";
constexpr wchar_t kNotInTheFolder[] = L"not in the folder the wizard made, not deleted";
constexpr wchar_t kNotFollowed[] = L"a link or a folder, not deleted";

// A folder the wizard made: its name, which folder it is whatever its name is now, and the handle that keeps
// it open from its making to its clean-up without delete sharing, so that nobody can rename it away and put
// another folder, with other pieces, under its name while the splitter and the engine use it.
struct MadeFolder {
    std::wstring Path;
    winutil::FileIdentity Identity;
    std::shared_ptr<handles::UniqueFile> Held;
};

// The folders this process made and has not yet cleaned up. Piece folders are made on the worker thread, and
// the page cleans up on the UI thread.
handles::CriticalSection s_madeLock;
std::vector<MadeFolder> s_made;

void Record(const MadeFolder& folder) {
    handles::Lock lock(s_madeLock);
    // A name made again after its folder went some other way is the new folder's.
    for (auto it = s_made.begin(); it != s_made.end();)
        it = winutil::SamePathText(it->Path, folder.Path) ? s_made.erase(it) : it + 1;
    s_made.push_back(folder);
}

bool FindMade(const std::wstring& path, MadeFolder* folder, bool forget) {
    handles::Lock lock(s_madeLock);
    for (auto it = s_made.begin(); it != s_made.end(); ++it) {
        if (winutil::SamePathText(it->Path, path)) {
            *folder = *it;
            if (forget)
                s_made.erase(it);
            return true;
        }
    }
    return false;
}

// Opens a file or folder as itself (a link is opened, not what it leads to) and reads what it is.
handles::UniqueFile OpenAsItself(const std::wstring& path,
                                 DWORD access,
                                 DWORD share,
                                 BY_HANDLE_FILE_INFORMATION* info,
                                 DWORD* error) {
    handles::UniqueFile handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        *error = GetLastError();
        return handle;
    }
    if (!GetFileInformationByHandle(handle.Get(), info)) {
        *error = GetLastError();
        handle.Reset();
    }
    return handle;
}

bool IsPlainFolder(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes the folder with the own folders' security and records which folder it is. Win32 code.
DWORD MakeFolder(const std::wstring& path) {
    handles::UniqueLocal security = OwnFolderSecurity();
    if (!security) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_INVALID_SECURITY_DESCR;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), security.Get(), FALSE};
    if (!CreateDirectoryW(path.c_str(), &attributes))
        return GetLastError();
    BY_HANDLE_FILE_INFORMATION info = {};
    DWORD error = ERROR_SUCCESS;
    // Listing access: an open for attributes alone would not hold the sharing against others.
    handles::UniqueFile folder =
        OpenAsItself(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAllButDelete, &info, &error);
    if (!folder || !IsPlainFolder(info)) {
        if (folder)
            error = ERROR_DIRECTORY;
        folder.Reset();
        // Not known as the folder made, so nothing would ever clean it up; empty, it can go now.
        RemoveDirectoryW(path.c_str());
        return error;
    }
    Record({path, winutil::IdentityOf(info), std::make_shared<handles::UniqueFile>(std::move(folder))});
    return ERROR_SUCCESS;
}

// Opens the folder by its name as itself and checks that it is still the folder made. While the handle is
// held nobody can rename the folder away (no delete sharing), so its name keeps leading to it.
handles::UniqueFile OpenMadeFolder(const MadeFolder& made, const wchar_t* caller) {
    BY_HANDLE_FILE_INFORMATION info = {};
    DWORD error = ERROR_SUCCESS;
    handles::UniqueFile folder =
        OpenAsItself(made.Path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAllButDelete, &info, &error);
    if (!folder) {
        Log(caller, LogHexPath(error, made.Path));
        return folder;
    }
    if (!IsPlainFolder(info) || !winutil::SameIdentity(winutil::IdentityOf(info), made.Identity)) {
        Log(caller, LogPair(kNotTheFolderMade, made.Path));
        folder.Reset();
    }
    return folder;
}

// Deletes one file the wizard made in a folder that the caller holds open as the folder made. The file is
// opened as itself: a link or a folder under its name is left as it is. A file that is not there was never
// made (a run that failed before it) and is no failure.
bool DeleteFileIn(const std::wstring& folder, const std::wstring& path, const wchar_t* caller) {
    if (!winutil::IsFileDirectlyIn(path, folder)) {
        Log(caller, LogPair(kNotInTheFolder, path));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    DWORD error = ERROR_SUCCESS;
    const handles::UniqueFile file = OpenAsItself(path, FILE_READ_ATTRIBUTES, kShareAll, &info, &error);
    if (!file) {
        if (error == ERROR_FILE_NOT_FOUND)
            return true;
        Log(caller, LogHexPath(error, path));
        return false;
    }
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
        Log(caller, LogPair(kNotFollowed, path));
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        winutil::ClearReadOnly(path);
    // Without backup semantics no folder can be opened, and a link would be deleted itself, not its target.
    const handles::UniqueFile deleted(CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!deleted) {
        Log(caller, LogHexPath(GetLastError(), path));
        return false;
    }
    return true;
}

}  // namespace

std::wstring TrimFolder(std::wstring folder) {
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

bool TempFolderPath(std::wstring* folder) {
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        return false;
    *folder = TrimFolder(std::wstring(temp, length));
    return true;
}

handles::UniqueLocal OwnFolderSecurity() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kOwnFolderSecurity, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return handles::UniqueLocal();
    return handles::UniqueLocal(descriptor);
}

bool CreateOwnFolder(const std::wstring& parent, const wchar_t* caller, std::wstring* folder) {
    // Start where another run of the wizard is unlikely to be, and take the first name nobody has.
    const DWORD start = GetTickCount() ^ (GetCurrentProcessId() << 4);
    for (DWORD n = 0; n < kOwnFolderNames; ++n) {
        wchar_t name[16] = {};
        swprintf(name, 16, L"QVZ%04X", static_cast<unsigned>((start + n) % kOwnFolderNames));
        const std::wstring candidate = winutil::JoinPath(parent, name);
        const DWORD error = MakeFolder(candidate);
        if (error == ERROR_SUCCESS) {
            *folder = candidate;
            return true;
        }
        if (error != ERROR_ALREADY_EXISTS) {
            Log(caller, LogHexPath(error, candidate));
            return false;
        }
    }
    Log(caller, LogHexPath(ERROR_ALREADY_EXISTS, parent));
    return false;
}

bool CreateOwnFolderAt(const std::wstring& folder, const wchar_t* caller) {
    const DWORD error = MakeFolder(folder);
    if (error != ERROR_SUCCESS) {
        Log(caller, LogHexPath(error, folder));
        return false;
    }
    return true;
}

bool DeleteOwnFile(const std::wstring& path, const wchar_t* caller) {
    const size_t slash = path.rfind(L'\\');
    MadeFolder made;
    if (slash == std::wstring::npos || !FindMade(path.substr(0, slash), &made, false)) {
        Log(caller, LogPair(kNotInTheFolder, path));
        return false;
    }
    const handles::UniqueFile held = OpenMadeFolder(made, caller);
    return held && DeleteFileIn(made.Path, path, caller);
}

void DeleteOwnFolder(const std::wstring& folder, const std::vector<std::wstring>& madeFiles, const wchar_t* caller) {
    MadeFolder made;
    if (!FindMade(folder, &made, true)) {
        Log(caller, LogPair(kNotMadeHere, folder));
        return;
    }
    {
        const handles::UniqueFile held = OpenMadeFolder(made, caller);
        if (!held)
            return;
        for (const std::wstring& path : madeFiles)
            DeleteFileIn(made.Path, path, caller);
    }
    // Only an empty folder, or a link itself, is ever removed here: whatever took the name since the handles
    // were closed loses nothing.
    made.Held.reset();
    if (!RemoveDirectoryW(made.Path.c_str()))
        Log(caller, LogHexPath(GetLastError(), made.Path));
}

}  // namespace MkDiscDlg
