// The running-program finder: looks for a running program of the burning or backup product (or an
// installed copy of the wizard) and brings its window to the front instead of showing a message.
#pragma once
#include <windows.h>

// One program that must not run beside the wizard: an install folder in the registry and the program
// file relative to it.
struct ConflictAppEntry {
    const wchar_t* RegKey;
    const wchar_t* RegValueName;
    const wchar_t* RelativeExePath;
    DWORD Activate;  // 1: bring its window forward; 0: only report it
};

constexpr int kConflictAppCount = 6;
extern const ConflictAppEntry ConflictAppTable[kConflictAppCount];

constexpr int kRunningAppSlotCount = 12;

struct RunningAppSlot {
    DWORD Pid;
    BOOL Found;
    DWORD Activate;
    HWND Popup;  // the program's last active popup, once a visible window of it was seen
};

// The search record the caller owns; the slots hold what was found.
struct RunningAppSearch {
    RunningAppSearch();
    DWORD OwnPid;
    HWND OwnWnd;  // made the foreground window before the found program's window, or null
    RunningAppSlot Slot[kRunningAppSlotCount];
};

// True when a listed program runs and either needs no activation or its window was handed over to be
// brought forward; false when none runs, none shows a visible window, or the search cannot run.
bool ActivateRunningConflictApp(HWND ownWnd, RunningAppSearch* search);
BOOL CALLBACK FindAppWindowsProc(HWND window, LPARAM search);
BOOL CheckAppWindow(HWND window, RunningAppSearch* search);
bool BringAppWindowToFront(RunningAppSearch* search, HWND window);
