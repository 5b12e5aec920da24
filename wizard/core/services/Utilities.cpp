// Disc capacity, the backup product's install folder, the storage drive's letter and the program starter.
#include "Utilities.h"

#include <vector>

#include "../ini/Settings.h"
#include "Log.h"
#include "winutil/Handles.h"

LONG ReadRegistryText(HKEY key, const wchar_t* valueName, DWORD capacityChars, DWORD* type, std::wstring* text) {
    std::vector<wchar_t> buffer(capacityChars, L'\0');
    DWORD bytes = capacityChars * sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(key, valueName, nullptr, type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    if (rc != ERROR_SUCCESS)
        return rc;
    size_t chars = bytes / sizeof(wchar_t);
    while (chars > 0 && buffer[chars - 1] == L'\0')
        --chars;
    text->assign(buffer.data(), chars);
    const size_t nul = text->find(L'\0');
    if (nul != std::wstring::npos)
        text->resize(nul);
    if (bytes == 0)
        return ERROR_NO_DATA;
    return ERROR_SUCCESS;
}

ULONGLONG GetWritableDiscSize(int discType) {
    const DWORD sizesMiB[kDiscTypeCount] = {g_ActOptclDiscData.DVD1_Size, g_ActOptclDiscData.DVD2_Size,
                                            g_ActOptclDiscData.BD1_Size,  g_ActOptclDiscData.BD2_Size,
                                            g_ActOptclDiscData.BD3_Size,  g_ActOptclDiscData.BD4_Size};
    if (static_cast<unsigned>(discType) >= kDiscTypeCount) {
        Log(L"GetWritableDiscSize", LogHex(static_cast<DWORD>(discType)));
        return 0;
    }
    return static_cast<ULONGLONG>(sizesMiB[discType]) * 1048576ull;
}

bool GetBkupAppInstFolderPath(std::wstring* folder) {
    if (!folder) {
        Log(L"GetBkupAppInstFolderPath");
        return false;
    }
    folder->clear();
    handles::UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Orvelle\\Zarvik", 0, KEY_READ | KEY_WOW64_32KEY, key.Receive()) !=
        ERROR_SUCCESS) {
        Log(L"GetBkupAppInstFolderPath");
        return false;
    }
    DWORD type = 0;
    std::wstring text;
    if (ReadRegistryText(key.Get(), L"InstFolder", MAX_PATH + 1, &type, &text) != ERROR_SUCCESS || type != REG_SZ) {
        Log(L"GetBkupAppInstFolderPath");
        return false;
    }
    *folder = text;
    return true;
}

bool ExecuteFile(const std::wstring& programPath,
                 const std::wstring& arguments,
                 bool wait,
                 PROCESS_INFORMATION* process,
                 DWORD* exitCode) {
    const ProcessWaitCalls win32 = {WaitForSingleObject, GetExitCodeProcess};
    return ExecuteFile(programPath, arguments, wait, process, exitCode, win32);
}

bool ExecuteFile(const std::wstring& programPath,
                 const std::wstring& arguments,
                 bool wait,
                 PROCESS_INFORMATION* process,
                 DWORD* exitCode,
                 const ProcessWaitCalls& calls) {
    if (programPath.empty() || !process) {
        Log(L"ExecuteFile");
        return false;
    }
    const DWORD attributes = GetFileAttributesW(programPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Log(L"ExecuteFile", programPath);
        return false;
    }
    std::wstring quoted = programPath;
    if (quoted.front() != L'"')
        quoted.insert(quoted.begin(), L'"');
    if (quoted.size() < 2 || quoted.back() != L'"')
        quoted.push_back(L'"');
    const std::wstring commandLine = quoted + L" " + arguments;
    // CreateProcessW may write into the command line, so it gets its own copy.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    *process = PROCESS_INFORMATION{};
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                        nullptr, nullptr, &startup, process)) {
        Log(L"ExecuteFile", LogHexPath(GetLastError(), commandLine));
        return false;
    }
    if (!wait)
        return true;

    DWORD waited = WAIT_TIMEOUT;
    while ((waited = calls.wait(process->hProcess, 1000)) == WAIT_TIMEOUT) {
    }
    bool ok = waited == WAIT_OBJECT_0;
    if (ok && exitCode && !calls.getExitCode(process->hProcess, exitCode))
        ok = false;
    if (!ok) {
        Log(L"ExecuteFile", LogHexPath(GetLastError(), commandLine));
        CloseHandle(process->hThread);
        CloseHandle(process->hProcess);
        process->hThread = nullptr;
        process->hProcess = nullptr;
    }
    return ok;
}

bool GetHideDrvLttr(wchar_t* letter) {
    const std::wstring& keyName = g_ActRcvDataData.StorageDrive_RegKey;
    const std::wstring& valueName = g_ActRcvDataData.StorageDrive_RegValueName;
    if (keyName.empty() || valueName.empty()) {
        Log(L"GetHideDrvLttr");
        return false;
    }
    LONG openResult = 0;
    LONG readResult = 0;
    std::wstring text;
    {
        handles::UniqueRegKey key;
        openResult = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.Receive());
        if (openResult == ERROR_SUCCESS) {
            DWORD type = 0;
            readResult = ReadRegistryText(key.Get(), valueName.c_str(), 5, &type, &text);
            // An empty value is told apart by ReadRegistryText; the log carries what the read returned.
            if (readResult == ERROR_NO_DATA)
                readResult = ERROR_SUCCESS;
        }
    }
    if (openResult == ERROR_SUCCESS && readResult == ERROR_SUCCESS && !text.empty() && letter) {
        *letter = text[0];
        return true;
    }
    Log(L"GetHideDrvLttr", LogHexHex(static_cast<DWORD>(openResult), static_cast<DWORD>(readResult)));
    Log(L"GetHideDrvLttr", keyName);
    Log(L"GetHideDrvLttr", valueName);
    return false;
}
