// Folders made and held open in one call, and the path a handle leads to (winutil/Paths' PlainPath spells it
// for programs that do not take "\\?\" paths).
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Handles.h"

namespace winutil {

// Makes the folder and opens it in one call that fails when the name exists, whatever it names (a folder,
// a file, a link): no other folder can be put under the name between the making and the opening. The
// handle has `access` and `share`; the folder gets `security` (null: what the parent passes on). Returns
// ERROR_SUCCESS with the handle in *folder, ERROR_ALREADY_EXISTS for a name that exists, or the error.
DWORD CreateHeldFolder(const std::wstring& path,
                       PSECURITY_DESCRIPTOR security,
                       DWORD access,
                       DWORD share,
                       handles::UniqueFile* folder);

// The full path of what the handle is open on, every link and short name on its way resolved, as the system
// spells it: "\\?\X:\..." or "\\?\UNC\server\share\...". ERROR_PROC_NOT_FOUND where the system cannot tell
// (before Vista); another error when it cannot for this handle.
DWORD FinalPathOf(HANDLE handle, std::wstring* path);

}  // namespace winutil
