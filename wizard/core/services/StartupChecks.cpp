// Start-up and end checks.
#include "StartupChecks.h"

#include <vector>

#include "core/ini/Settings.h"
#include "core/common/Common.h"
#include "ConflictApp.h"
#include "FileLocation.h"
#include "core/common/Log.h"
#include "MessageBoxes.h"
#include "Utilities.h"
#include "winutil/Handles.h"
#include "winutil/Files.h"
#include "winutil/Paths.h"

namespace {

void ShowBox(const std::wstring& text, UINT icon) {
    ShowAppMessageBox(nullptr, text, MB_OK | icon);
}


// Runs a configured start or end program and judges its exit code. Both sections have the same keys.
template <typename ActRecord>
bool RunConfiguredProgram(const wchar_t* functionName, const ActRecord& act, const std::wstring& errorText) {
    // No configured program counts as success, so the step is simply skipped.
    if (act.FilePath.empty())
        return true;
    if (!winutil::FileExists(act.FilePath)) {
        Log(functionName, act.FilePath);
        ShowBox(g_LangGnrlMsgData.Msg_FileLacked, MB_ICONERROR);
        return false;
    }
    // Pieces that are no number are skipped, so an empty list or one without numbers accepts nothing.
    DWORD count = 0;
    // The list is parsed twice: without a buffer to get the count, then into a vector of that
    // size.
    Orvelle::Vessa::Common::ParseNumberList(nullptr, act.SuccessExitCodeList.c_str(), &count);
    std::vector<int> accepted(count);
    // The vector starts out filled with zeros. If the second pass fails, a count of 0 empties it
    // below; otherwise those zeros would accept exit code 0.
    if (count > 0 && !Orvelle::Vessa::Common::ParseNumberList(accepted.data(), act.SuccessExitCodeList.c_str(), &count))
        count = 0;
    accepted.resize(count);

    handles::ProcessHandles process;
    DWORD exitCode = 0;
    if (!ExecuteFile(act.FilePath, act.Parameter, true, &process, &exitCode)) {
        Log(functionName, act.FilePath);
        ShowBox(g_LangGnrlMsgData.Msg_UnknownError, MB_ICONERROR);
        return false;
    }
    for (int code : accepted) {
        // Compared as DWORD, so a listed -1 matches the exit code 0xFFFFFFFF.
        if (static_cast<DWORD>(code) == exitCode)
            return true;
    }
    Log(functionName, act.FilePath);
    // The setting silences only the box; the result is false either way.
    if (act.ShowErrorMessage)
        ShowBox(errorText, MB_ICONERROR);
    return false;
}

}  // namespace

void LoadKVQCmnDlgDll_Dummy() {
    LoadKVQCmnDlgDllFor(nullptr);
}

// The copy beside the program is preferred to the one in the install folder's "Common". Log
// entries carry the name LoadKVQCmnDlgDll_Dummy whichever function was called.
void LoadKVQCmnDlgDllFor(HMODULE program) {
    // Without the program's folder the candidate would be a library at the root of the current drive, so a
    // program path longer than MAX_PATH fails too.
    std::wstring folder;
    const DWORD folderError = winutil::GetModuleFolderPath(program, &folder, MAX_PATH);
    if (folderError != ERROR_SUCCESS) {
        Log(L"LoadKVQCmnDlgDll_Dummy", LogHex(folderError));
        return;
    }
    std::wstring path = winutil::PathInFolder(folder, kCmnDlgLibraryName);
    if (!winutil::FileExists(path)) {
        std::wstring installFolder;
        if (!GetBkupAppInstFolderPath(&installFolder)) {
            Log(L"LoadKVQCmnDlgDll_Dummy");
            return;
        }
        // Trimming makes "C:\App\" and "C:\App" give the same path, "C:\App\Common\KVQCmnDlg.dll".
        path = TrimBackslashes(installFolder) + L"\\Common\\" + kCmnDlgLibraryName;
        if (!winutil::FileExists(path)) {
            Log(L"LoadKVQCmnDlgDll_Dummy", path);
            return;
        }
    }
    // Never freed: the library stays loaded until the process ends, so later loads only count references.
    if (!winutil::LoadLibraryOwnFolderFirst(path))
        Log(L"LoadKVQCmnDlgDll_Dummy", LogHexPath(GetLastError(), path));
}

int CMutexChecker::CheckMutex() {
    // The mutex is created unowned, since the existence of its name alone marks a running wizard.
    HANDLE created = CreateMutexW(nullptr, FALSE, kOwnMutexName);
    // Read before Reset, because closing a handle there could replace the error value.
    const DWORD error = GetLastError();
    mutex_.Reset(created);
    if (!mutex_) {
        Log(L"CMutexChecker::CheckMutex", LogHex(error));
        return Failed;
    }
    // CreateMutexW succeeds for an existing name too and returns a handle to that mutex. It is
    // given up, or this process would keep the name alive after the first instance ends.
    if (error == ERROR_ALREADY_EXISTS) {
        mutex_.Reset();
        return AlreadyExists;
    }
    return Created;
}

// Opens the mutex only to learn whether the name exists; it neither creates nor waits for it. A
// false result means that it exists or that this could not be determined.
bool ChkExistanceOfMutex(const std::wstring& mutexName) {
    handles::UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str()));
    if (mutex) {
        Log(L"ChkExistanceOfMutex");
        // Closed before the search and the box, so this process does not hold the backup product's
        // mutex while the user reads the message.
        mutex.Reset();
        RunningAppSearch search;
        // The box appears only when no running program could be brought forward.
        if (!ActivateRunningConflictApp(GetForegroundWindow(), &search))
            ShowBox(g_LangGnrlMsgData.Msg_BackupAppLaunchedOnOther, MB_ICONINFORMATION);
        return false;
    }
    // Only "not found" proves the name is free. Other errors, such as denied access, can come from
    // an existing mutex and so fail the check.
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    ShowBox(g_LangGnrlMsgData.Msg_UnknownError, MB_ICONERROR);
    return false;
}

bool ChkExistanceOfNeedfulFile(const std::wstring& actIniPath) {
    // An empty path means that the program is not configured, and it passes. The loop stops at the
    // first missing file, so the user sees one box at most.
    const std::wstring programs[] = {ActIni::CIniMgr::GetExcAtStrtData(actIniPath).FilePath,
                                     ActIni::CIniMgr::GetExcAtEndData(actIniPath).FilePath};
    for (const std::wstring& program : programs) {
        if (!program.empty() && !winutil::FileExists(program)) {
            Log(L"ChkExistanceOfNeedfulFile", program);
            ShowBox(g_LangGnrlMsgData.Msg_FileLacked, MB_ICONERROR);
            return false;
        }
    }
    std::wstring exclusionList;
    // Only the list's presence matters here; the path found is dropped.
    if (!GetTargetFilePathInBkupApp(GetModuleHandleW(nullptr), nullptr, kGeneralExclusionListName, &exclusionList)) {
        Log(L"ChkExistanceOfNeedfulFile", kGeneralExclusionListName);
        ShowBox(g_LangGnrlMsgData.Msg_FileLacked, MB_ICONERROR);
        return false;
    }
    return true;
}

// False also covers an unreadable drive letter, so it does not prove that the drive is absent.
bool ChkHideDrvOpened(const std::wstring& actIniPath) {
    if (ActIni::CIniMgr::GetExcAtStrtData(actIniPath).FilePath.empty())
        return false;
    wchar_t letter = 0;
    if (!GetHideDrvLttr(&letter))
        return false;
    // The letter S gives "S:\".
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    return winutil::PathExists(root);
}

// The program, its arguments and its accepted exit codes come from actIniPath, the error text from
// langIniPath. Both are read anew at each call.
bool DoStartProcessing(const std::wstring& langIniPath, const std::wstring& actIniPath) {
    const LangIni::ExcAtStrtData lang = LangIni::CIniMgr::GetExcAtStrtData(langIniPath);
    return RunConfiguredProgram(L"DoStartProcessing", ActIni::CIniMgr::GetExcAtStrtData(actIniPath), lang.Msg_Error);
}

// Same course as DoStartProcessing, with the end program's records.
bool DoEndProcessing(const std::wstring& langIniPath, const std::wstring& actIniPath) {
    const LangIni::ExcAtEndData lang = LangIni::CIniMgr::GetExcAtEndData(langIniPath);
    return RunConfiguredProgram(L"DoEndProcessing", ActIni::CIniMgr::GetExcAtEndData(actIniPath), lang.Msg_Error);
}
