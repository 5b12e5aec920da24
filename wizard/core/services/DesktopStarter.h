// Starts a program as the desktop user: with the shell's token when the wizard runs elevated, else the
// ordinary way.
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Handles.h"

// The answer that chooses the starter's way: true when the system is Vista or later and this process runs
// elevated there.
class ElevationState {
  public:
    virtual ~ElevationState() = default;
    virtual bool IsElevatedOnVistaOrLater() const = 0;
};

// The system's own answer.
const ElevationState& SystemElevationState();

// Longest command line either way of starting takes, without its terminating 0.
constexpr size_t kMaxUserCommandLine = 1023;

class CShellMgr {
  public:
    // True when the program was started; the caller then owns both handles in *process.
    static bool ExecuteAsUser(PROCESS_INFORMATION* process,
                              const std::wstring& programPath,
                              const std::wstring& parameters,
                              const ElevationState& elevation = SystemElevationState());
    // A primary token duplicated from the process that owns the shell's desktop window.
    static bool GetTokenOfShellWindow(handles::UniqueHandle* token);
    static bool CreateProcWithToken(STARTUPINFOW* startup,
                                    PROCESS_INFORMATION* process,
                                    HANDLE token,
                                    const std::wstring& programPath,
                                    const std::wstring& parameters,
                                    const std::wstring& currentFolder);
};
