// The help viewer: the ".htm" program, else Windows Explorer from the Windows folder.
#include "HelpViewer.h"

#include <shlwapi.h>

#include "core/common/Log.h"
#include "winutil/Handles.h"

namespace {

constexpr wchar_t kOpenHelpName[] = L"CHelpViewer::OpenHelp";

// Explorer by its full path, so no program of the same name elsewhere on the search path is started.
bool ExplorerPath(std::wstring* path) {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return false;
    *path = folder;
    if (path->back() != L'\\')
        *path += L'\\';
    *path += L"explorer.exe";
    return true;
}

}  // namespace

void CHelpViewer::OpenHelp(const std::wstring& helpFilePath, const ElevationState& elevation) {
    wchar_t associated[MAX_PATH + 1] = {};
    DWORD capacity = MAX_PATH;
    std::wstring viewer;
    if (SUCCEEDED(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_EXECUTABLE, L".htm", L"open", associated, &capacity))) {
        viewer = associated;
    } else if (!ExplorerPath(&viewer)) {
        const DWORD error = GetLastError();
        Log(kOpenHelpName, LogHex(error != ERROR_SUCCESS ? error : ERROR_INSUFFICIENT_BUFFER));
        Log(kOpenHelpName, helpFilePath);
        return;
    }

    // Quoted, so a path with blanks reaches the viewer as one argument.
    PROCESS_INFORMATION process = {};
    if (!CShellMgr::ExecuteAsUser(&process, viewer, L"\"" + helpFilePath + L"\"", elevation)) {
        Log(kOpenHelpName, viewer);
        Log(kOpenHelpName, helpFilePath);
        return;
    }
    handles::UniqueHandle thread(process.hThread);
    handles::UniqueHandle started(process.hProcess);
}
