// The connector to the burning product: finds its install folder and files, reads the optical-drive list
// through its interface library, starts its engine and auxiliary program, and classifies engine exit codes.
#pragma once
#include <windows.h>

#include <string>

#include "Utilities.h"
#include "winutil/Handles.h"

// Class of an engine exit code.
enum BrnExitClass {
    BRN_EXIT_UNKNOWN = 0,
    BRN_EXIT_SUCCESS = 1,
    BRN_EXIT_ABORTED = 2,
    BRN_EXIT_PREPARING = 3,
    BRN_EXIT_BURNING = 4,
    BRN_EXIT_VERIFYING = 5,
    BRN_EXIT_SPLIT_FAILED = 6,
    BRN_EXIT_ISO_FAILED = 7,
};

// One optical drive: its letter, the burning product's name for it, and which disc types it writes.
struct OddInfo {
    wchar_t DrvLttr = 0;
    std::wstring Name;
    bool CanWrite[kDiscTypeCount] = {};
};

// The interface library's drive-list export: buffer and its size in characters; 0 list, 55 no drive.
using GetOddsListWFunc = DWORD(WINAPI*)(wchar_t* buffer, DWORD* size);

constexpr DWORD kOddsListChars = 5383;
constexpr DWORD kOddsListResultList = 0;
constexpr DWORD kOddsListResultNoDrive = 55;
// Codes of the make step itself, classified beside the engine's.
constexpr DWORD kMkDiscSplitFailedCode = 1000;
constexpr DWORD kMkDiscIsoFailedCode = 1001;
// How long an auxiliary call waits for the one before it to end.
constexpr DWORD kAuxCallWaitMs = 10000;

class CBrnAppCnctor {
  public:
    // Does the whole lookup; the caller tests IsValid().
    CBrnAppCnctor();
    CBrnAppCnctor(const CBrnAppCnctor&) = delete;
    CBrnAppCnctor& operator=(const CBrnAppCnctor&) = delete;

    bool IsValid() const { return Valid; }
    const std::wstring& GetCorePath() const { return CorePath; }
    const std::wstring& GetAuxAppPath() const { return AuxAppPath; }

    // The install folder as stored in the registry.
    static bool GetInstFolderPath(std::wstring* out);
    // On entry *count is the array's capacity; on return the number of drives stored from drives[0].
    bool GetOddsInfo(OddInfo* drives, DWORD* count) const;
    // Starts the engine for one disc; on success *process owns both handles.
    bool ExecuteBrnApp(const std::wstring& jobFilePath, handles::ProcessHandles* process) const;
    static BrnExitClass ClassifyExitCode(DWORD code);
    // Queue a start of the auxiliary program and return at once. The program's calls, through whichever
    // connector, are made in order on one thread: each first waits, at most kAuxCallWaitMs, for the
    // previous call to end, since the backup product must see an end and the next start in the order they
    // were made. The start's ticket lets it be taken back from g_AuxCalls until it has begun.
    DWORD StartRestSus(DWORD processId) const;
    void EndRestSus(DWORD processId) const;
    // A shorter wait, for this connector's calls, for a previous call that hangs; for tests.
    void SetAuxCallWaitLimit(DWORD milliseconds) { AuxCallWaitMs = milliseconds; }

    // The drive-list text as the export left it in its buffer: up to the first 0, or the buffer's end when
    // no 0 comes. Drives that cannot write DVD1 are dropped.
    static bool ParseOddsList(const wchar_t* buffer, size_t bufferChars, OddInfo* drives, DWORD* count);

  private:
    void Invalidate(bool clearAuxAppPath);
    DWORD StartAuxApp(const wchar_t* functionName, const wchar_t* action, DWORD processId) const;

    bool Valid = false;
    std::wstring InstFolder;
    std::wstring CorePath;
    std::wstring AuxAppPath;
    handles::UniqueModule IfLib;
    GetOddsListWFunc pfnGetOddsListW = nullptr;
    DWORD AuxCallWaitMs = kAuxCallWaitMs;
};
