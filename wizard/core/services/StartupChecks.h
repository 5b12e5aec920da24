// The checks and outside programs around the wizard: the backup product's common-dialog library, the
// single-instance mutex, the backup product's mutexes, the needed files, the storage drive that must not be
// open yet, and the configured start and end programs. A failing check has told the user when it returns.
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Handles.h"

constexpr wchar_t kOwnMutexName[] = L"Global\\{B7EE70A8-50B2-4DD0-ACAC-F45D5B931A64}";
// Tested in this order; the backup product creates them, the wizard never does.
constexpr const wchar_t* kBackupAppMutexNames[] = {
    L"Global\\{97B3774D-C22B-49B1-BF0F-D50047694343}_Main",
    L"Global\\{97B3774D-C22B-49B1-BF0F-D50047694343}_BackupUI",
    L"Global\\{97B3774D-C22B-49B1-BF0F-D50047694343}_BackupCore",
    L"Global\\{62044498-820E-4D54-8D1F-1248FDAA3F1A}",
};
constexpr wchar_t kCmnDlgLibraryName[] = L"KVQCmnDlg.dll";
constexpr wchar_t kGeneralExclusionListName[] = L"TamselSet_Exclusion.ini";

// Loads the backup product's common-dialog library for the life of the process; failures are only logged.
void LoadKVQCmnDlgDll_Dummy();
// The same for the program file of the given module; LoadKVQCmnDlgDll_Dummy passes the program's own.
void LoadKVQCmnDlgDllFor(HMODULE program);

// Holds the wizard's own single-instance mutex while it lives.
class CMutexChecker {
  public:
    enum Result { Created = 0, AlreadyExists = 1, Failed = 2 };
    int CheckMutex();

  private:
    handles::UniqueHandle mutex_;
};

// True when the named mutex does not exist.
bool ChkExistanceOfMutex(const std::wstring& mutexName);
// True when the configured start and end programs and the general exclusion list are there.
bool ChkExistanceOfNeedfulFile(const std::wstring& actIniPath);
// True when a start program is configured and the storage drive's root is present already.
bool ChkHideDrvOpened(const std::wstring& actIniPath);
// True when no start (end) program is configured or it ended with an accepted exit code.
bool DoStartProcessing(const std::wstring& langIniPath, const std::wstring& actIniPath);
bool DoEndProcessing(const std::wstring& langIniPath, const std::wstring& actIniPath);
