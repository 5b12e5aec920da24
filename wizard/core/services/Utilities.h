// Free utilities of the wizard: disc capacity, the backup product's folder, the storage drive's letter and the
// program starter.
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Handles.h"

enum DiscType { DVD1 = 0, DVD2 = 1, BD1 = 2, BD2 = 3, BD3 = 4, BD4 = 5 };
constexpr int kDiscTypeCount = 6;
// A disc type's name in section names ("Task_DVD1_1_1", "Disc_BD2_1_1"), by DiscType.
inline constexpr const wchar_t* kDiscTypeNames[kDiscTypeCount] = {L"DVD1", L"DVD2", L"BD1", L"BD2", L"BD3", L"BD4"};

// Capacity in bytes of a disc type from the action INI; 0 for a bad type (logged).
ULONGLONG GetWritableDiscSize(int discType);
// The backup product's install folder as stored (a trailing backslash stays).
bool GetBkupAppInstFolderPath(std::wstring* folder);
// Starts "path" args without a window. With wait, waits without a time limit and reads the exit code;
// on success *process owns both handles. A failed wait or exit-code read closes them.
bool ExecuteFile(const std::wstring& programPath,
                 const std::wstring& arguments,
                 bool wait,
                 handles::ProcessHandles* process,
                 DWORD* exitCode);
// The two calls by which ExecuteFile waits for its child and reads the exit code: the system's, or in a
// test ones that fail as the system rarely does.
struct ProcessWaitCalls {
    DWORD(WINAPI* wait)(HANDLE process, DWORD milliseconds);
    BOOL(WINAPI* getExitCode)(HANDLE process, LPDWORD exitCode);
};
bool ExecuteFile(const std::wstring& programPath,
                 const std::wstring& arguments,
                 bool wait,
                 handles::ProcessHandles* process,
                 DWORD* exitCode,
                 const ProcessWaitCalls& calls);
// The storage drive's letter from the registry location the action INI names.
bool GetHideDrvLttr(wchar_t* letter);
