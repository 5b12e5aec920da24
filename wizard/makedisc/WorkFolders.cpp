// The wizard's own folders under the temporary folder. Each is made under a name that nothing used before,
// owned by Administrators with rights for Administrators and SYSTEM alone, so a program of the user's cannot
// write into it. The temporary folder itself is the user's, though: its owner may rename what is in it, and
// may point it, or a folder on its way, elsewhere through a link. So each folder is made and held open in
// one call, without delete sharing, until its clean-up; it is known by its identity and by the final path
// its handle leads to, which every later use takes; and its clean-up deletes only the files the wizard made,
// in that folder and no other, each opened as itself.
#include <windows.h>

#include <sddl.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "MakeDisc.h"
#include "core/common/Log.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/HeldFolders.h"
#include "winutil/Paths.h"

namespace MkDiscDlg {
namespace {

// Four hexadecimal digits after the prefix: as many names as the system's own temporary-file names, and as
// many tries for a folder named after the clock.
constexpr DWORD kOwnFolderNames = 0x10000;
// Owned by Administrators: an owner may rewrite the rights, and with the "object creator" owner policy the
// owner would be the user's own account. Full control for Administrators and SYSTEM, passed on to every file
// and folder made inside; "P" keeps whatever the parent grants out.
constexpr wchar_t kOwnFolderSecurity[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

constexpr wchar_t kNotMadeHere[] = L"not a folder the wizard made, nothing deleted";
constexpr wchar_t kNotTheFolderMade[] = L"not the folder the wizard made, nothing deleted";
constexpr wchar_t kNotInTheFolder[] = L"not in the folder the wizard made, not deleted";
constexpr wchar_t kNotFollowed[] = L"a link or a folder, not deleted";

// A folder the wizard made: the final path its handle leads to, which folder it is whatever its name is now,
// and the handle that keeps it open from its making to its clean-up without delete sharing, so that nobody
// can rename it, or a folder on its final path, away and put another folder, with other pieces, under its
// name while the splitter and the engine use it.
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

// Makes the folder with the own folders' security and holds it in one call, and records it under the final
// path its handle leads to, which *folder receives. Win32 code; ERROR_ALREADY_EXISTS for a name taken.
DWORD MakeFolder(const std::wstring& path, const wchar_t* caller, std::wstring* folder) {
    handles::UniqueLocal security = OwnFolderSecurity();
    if (!security) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_INVALID_SECURITY_DESCR;
    }
    // Listing access: an open for attributes alone would not hold the sharing against others.
    handles::UniqueFile held;
    DWORD error = winutil::CreateHeldFolder(path, security.Get(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                            kShareAllButDelete, &held);
    if (error != ERROR_SUCCESS)
        return error;
    // A folder that cannot be told by its identity and final path stays, empty and closed to the user: its
    // name may by now lead elsewhere, so it is not removed by name.
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(held.Get(), &info)) {
        error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_INVALID_HANDLE;
    }
    // While the handle is held no folder on the final path can be renamed, so it leads to this folder alone,
    // whatever links on the way as made are pointed at later. Without the call (before Vista), the path as made.
    std::wstring final;
    error = winutil::FinalPathOf(held.Get(), &final);
    if (error == ERROR_PROC_NOT_FOUND)
        final = path;
    else if (error != ERROR_SUCCESS)
        return error;
    if (!winutil::SamePathText(winutil::PlainPath(final), path))
        Log(caller, LogPair(path, final));
    Record({final, winutil::IdentityOf(info), std::make_shared<handles::UniqueFile>(std::move(held))});
    *folder = final;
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

// Makes an own folder in parent under the first of the names that is not taken: name(0), name(1), ...
// Any failure other than a taken name ends the search.
bool CreateOwnFolderNamed(const std::wstring& parent,
                          const std::function<std::wstring(DWORD)>& name,
                          const wchar_t* caller,
                          std::wstring* folder) {
    for (DWORD n = 0; n < kOwnFolderNames; ++n) {
        const std::wstring candidate = winutil::JoinPath(parent, name(n));
        const DWORD error = MakeFolder(candidate, caller, folder);
        if (error == ERROR_SUCCESS)
            return true;
        if (error != ERROR_ALREADY_EXISTS) {
            Log(caller, LogHexPath(error, candidate));
            return false;
        }
    }
    Log(caller, LogHexPath(ERROR_ALREADY_EXISTS, parent));
    return false;
}

}  // namespace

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
    return CreateOwnFolderNamed(
        parent,
        [start](DWORD n) {
            wchar_t name[16] = {};
            swprintf(name, 16, L"QVZ%04X", static_cast<unsigned>((start + n) % kOwnFolderNames));
            return std::wstring(name);
        },
        caller, folder);
}

bool CreateOwnFolderAt(const std::wstring& parent,
                       const std::wstring& name,
                       const wchar_t* caller,
                       std::wstring* folder) {
    return CreateOwnFolderNamed(
        parent, [&name](DWORD n) { return n == 0 ? name : name + L"_" + std::to_wstring(n); }, caller, folder);
}

bool DeleteOwnFile(const std::wstring& path, const wchar_t* caller) {
    MadeFolder made;
    if (!FindMade(winutil::FolderOf(path), &made, false)) {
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
