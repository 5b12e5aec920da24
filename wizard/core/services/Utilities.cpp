// Disc capacity, the backup product's install folder, the storage drive's letter and the program starter.
#include "Utilities.h"

#include "core/common/Log.h"
#include "core/ini/Settings.h"
#include "winutil/Files.h"
#include "winutil/Process.h"
#include "winutil/Registry.h"

ULONGLONG GetWritableDiscSize(int discType) {
    // The position in this table is the disc type, from 0 for DVD1 to 5 for BD4, so the order must
    // not change.
    const DWORD sizesMiB[kDiscTypeCount] = {g_ActOptclDiscData.DVD1_Size, g_ActOptclDiscData.DVD2_Size,
                                            g_ActOptclDiscData.BD1_Size,  g_ActOptclDiscData.BD2_Size,
                                            g_ActOptclDiscData.BD3_Size,  g_ActOptclDiscData.BD4_Size};
    // As unsigned, a negative type becomes a huge number, so one comparison rejects both ends of
    // the range.
    if (static_cast<unsigned>(discType) >= kDiscTypeCount) {
        Log(L"GetWritableDiscSize", LogHex(static_cast<DWORD>(discType)));
        return 0;
    }
    // Widened before multiplying: 4096 MiB is already 4294967296 bytes, one more than 32 bits
    // hold.
    return static_cast<ULONGLONG>(sizesMiB[discType]) * 1048576ull;
}

bool GetBkupAppInstFolderPath(std::wstring* folder) {
    if (!folder) {
        Log(L"GetBkupAppInstFolderPath");
        return false;
    }
    // Emptied before the read, so after a failure the caller holds no old folder.
    folder->clear();
    const winutil::RegistryText value =
        winutil::ReadHklm32Text(L"Software\\Orvelle\\Zarvik", L"InstFolder", MAX_PATH + 1);
    // Only plain REG_SZ is taken; a REG_EXPAND_SZ value, whose variables would need expanding, is
    // refused.
    if (!value.Read() || value.type != REG_SZ) {
        Log(L"GetBkupAppInstFolderPath");
        return false;
    }
    *folder = value.text;
    return true;
}

bool ExecuteFile(const std::wstring& programPath,
                 const std::wstring& arguments,
                 bool wait,
                 handles::ProcessHandles* process,
                 DWORD* exitCode) {
    // Supplies the system's wait and exit code calls; the overload below does the work and takes
    // them as parameters, so they can be replaced.
    const ProcessWaitCalls win32 = {WaitForSingleObject, GetExitCodeProcess};
    return ExecuteFile(programPath, arguments, wait, process, exitCode, win32);
}

// After success the caller holds the handles in *process, also when the program has already ended.
// Without wait, true means only that it was started, and *exitCode is left untouched.
bool ExecuteFile(const std::wstring& programPath,
                 const std::wstring& arguments,
                 bool wait,
                 handles::ProcessHandles* process,
                 DWORD* exitCode,
                 const ProcessWaitCalls& calls) {
    if (programPath.empty() || !process) {
        Log(L"ExecuteFile");
        return false;
    }
    if (!winutil::FileExists(programPath)) {
        Log(L"ExecuteFile", programPath);
        return false;
    }
    // The blank stays even without arguments: the command line is logged as it always was.
    const std::wstring commandLine = winutil::QuoteProgramPath(programPath) + L" " + arguments;
    winutil::StartOptions options;
    // Inheritable handles of this process also reach the started program.
    options.inheritHandles = true;
    options.creationFlags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP;
    *process = handles::ProcessHandles();
    if (!winutil::StartProcess(commandLine, options, process)) {
        Log(L"ExecuteFile", LogHexPath(GetLastError(), commandLine));
        return false;
    }
    if (!wait)
        return true;

    DWORD waited = WAIT_TIMEOUT;
    // Waits in slices of one second with no overall limit, so the calling thread stays here until
    // the program ends or the wait fails.
    while ((waited = calls.wait(process->Process.Get(), 1000)) == WAIT_TIMEOUT) {
    }
    bool ok = waited == WAIT_OBJECT_0;
    // A null exitCode is allowed and skips the query. If the query fails the whole call fails,
    // since the caller could not judge the result.
    if (ok && exitCode && !calls.getExitCode(process->Process.Get(), exitCode))
        ok = false;
    if (!ok) {
        // Logged before the handles are closed, as closing them could change the last error. The
        // program itself is not stopped.
        Log(L"ExecuteFile", LogHexPath(GetLastError(), commandLine));
        process->Thread.Reset();
        process->Process.Reset();
    }
    return ok;
}

// Reads the key and value names from the loaded settings, so these must be filled first.
bool GetHideDrvLttr(wchar_t* letter) {
    const std::wstring& keyName = g_ActRcvDataData.StorageDrive_RegKey;
    const std::wstring& valueName = g_ActRcvDataData.StorageDrive_RegValueName;
    if (keyName.empty() || valueName.empty()) {
        Log(L"GetHideDrvLttr");
        return false;
    }
    winutil::RegistryText value = winutil::ReadHklm32Text(keyName, valueName.c_str(), 5);
    // An empty value is told apart by the read; the log carries what the read returned.
    if (value.readResult == ERROR_NO_DATA)
        value.readResult = ERROR_SUCCESS;
    // Only the first character counts: "S:" gives S. Whether it is a letter is not checked. A null
    // letter ends in the failure path, like an empty value.
    if (value.Read() && !value.text.empty() && letter) {
        *letter = value.text[0];
        return true;
    }
    // Both results are logged, to tell a key that could not be opened from a value that could not
    // be read.
    Log(L"GetHideDrvLttr", LogHexHex(static_cast<DWORD>(value.openResult), static_cast<DWORD>(value.readResult)));
    Log(L"GetHideDrvLttr", keyName);
    Log(L"GetHideDrvLttr", valueName);
    return false;
}
