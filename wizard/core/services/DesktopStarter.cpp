// The desktop-user program starter.
#include "DesktopStarter.h"

#include <vector>

#include "core/common/Common.h"
#include "core/common/Log.h"
#include "winutil/Process.h"

namespace {

// Starts a program with the desktop user's rights even when the wizard itself runs elevated.
// ExecuteAsUser asks the given ElevationState which way to go: when elevated, it takes a copy of
// the shell process's token and starts the program with that, otherwise it makes an ordinary start
// with the wizard's own rights. The token must be obtained before the start, and a failure in
// either step ends the call. On success the caller's PROCESS_INFORMATION holds the open handles,
// which the caller must close.
constexpr wchar_t kExecuteAsUserName[] = L"CShellMgr::ExecuteAsUser";
constexpr wchar_t kGetTokenName[] = L"CShellMgr::GetTokenOfShellWindow";
constexpr wchar_t kCreateWithTokenName[] = L"CShellMgr::CreateProcWithToken";

using CreateProcessWithTokenWFunc = BOOL(WINAPI*)(HANDLE token,
                                                  DWORD logonFlags,
                                                  LPCWSTR applicationName,
                                                  LPWSTR commandLine,
                                                  DWORD creationFlags,
                                                  LPVOID environment,
                                                  LPCWSTR currentDirectory,
                                                  LPSTARTUPINFOW startupInfo,
                                                  LPPROCESS_INFORMATION processInformation);

DWORD LastFailure() {
    // Call this directly after the failed step, since a later system call can overwrite the error.
    // A failure that left no error is reported as ERROR_INVALID_FUNCTION, so the log never shows 0
    // for it.
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION;
}

class SystemElevation : public ElevationState {
  public:
    bool IsElevatedOnVistaOrLater() const override {
        // The order matters: the administrator test is meant for Vista or later and is not reached
        // on older systems.
        return Orvelle::Vessa::Common::IsWindowsVistaOrLater() &&
               Orvelle::Vessa::Common::IsRunningAsAdministratorOnVistaOrLater();
    }
};

}  // namespace

const ElevationState& SystemElevationState() {
    // Built at the first call and kept until the program ends, so the returned reference can be
    // held.
    static const SystemElevation state;
    return state;
}

bool CShellMgr::ExecuteAsUser(PROCESS_INFORMATION* process,
                              const std::wstring& programPath,
                              const std::wstring& parameters,
                              const ElevationState& elevation) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    *process = PROCESS_INFORMATION{};

    if (elevation.IsElevatedOnVistaOrLater()) {
        // Never fall back to the ordinary start here: the program would run with the wizard's rights.
        handles::UniqueHandle token;
        if (!GetTokenOfShellWindow(&token)) {
            Log(kExecuteAsUserName);
            return false;
        }
        // The empty folder means that no current directory is given for the new process.
        if (!CreateProcWithToken(&startup, process, token.Get(), programPath, parameters, std::wstring())) {
            Log(kExecuteAsUserName, programPath);
            Log(kExecuteAsUserName, parameters);
            return false;
        }
        return true;
    }

    // The program path is quoted so that a space in it does not split it; the separating space is
    // added even when parameters is empty. A line of exactly kMaxUserCommandLine characters still
    // passes the test below.
    const std::wstring commandLine = winutil::QuoteProgramPath(programPath) + L" " + parameters;
    if (commandLine.size() > kMaxUserCommandLine) {
        Log(kExecuteAsUserName, LogHexPath(ERROR_INSUFFICIENT_BUFFER, commandLine));
        return false;
    }
    winutil::StartOptions options;
    options.startup = &startup;
    if (!winutil::StartProcess(commandLine, options, process)) {
        Log(kExecuteAsUserName, LogHexPath(LastFailure(), commandLine));
        return false;
    }
    return true;
}

bool CShellMgr::GetTokenOfShellWindow(handles::UniqueHandle* token) {
    if (!token) {
        Log(kGetTokenName);
        return false;
    }
    // The shell window belongs to the process that runs the desktop, normally Explorer under the
    // logged-on user, so its token carries that user's rights. Without a shell there is no such
    // token and the elevated start fails; ExecuteAsUser logs it.
    HWND shell = GetShellWindow();
    if (!shell)
        return false;
    DWORD processId = 0;
    GetWindowThreadProcessId(shell, &processId);
    handles::UniqueHandle shellProcess(OpenProcess(MAXIMUM_ALLOWED, FALSE, processId));
    if (!shellProcess) {
        Log(kGetTokenName, LogHex(LastFailure()));
        return false;
    }
    handles::UniqueHandle shellToken;
    if (!OpenProcessToken(shellProcess.Get(), MAXIMUM_ALLOWED, shellToken.Receive())) {
        Log(kGetTokenName, LogHex(LastFailure()));
        return false;
    }
    handles::UniqueHandle duplicate;
    // Starting a process takes a primary token, hence TokenPrimary. The caller's handle is set
    // only after this succeeds, so a failure leaves *token as it was, and the local owners close
    // the shell's process and token handles on return.
    if (!DuplicateTokenEx(shellToken.Get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary,
                          duplicate.Receive())) {
        Log(kGetTokenName, LogHex(LastFailure()));
        return false;
    }
    *token = std::move(duplicate);
    return true;
}

bool CShellMgr::CreateProcWithToken(STARTUPINFOW* startup,
                                    PROCESS_INFORMATION* process,
                                    HANDLE token,
                                    const std::wstring& programPath,
                                    const std::wstring& parameters,
                                    const std::wstring& currentFolder) {
    // Not there before Vista, so looked up when needed.
    handles::UniqueModule advapi(LoadLibraryW(L"Advapi32.dll"));
    if (!advapi) {
        Log(kCreateWithTokenName, LogHex(LastFailure()));
        return false;
    }
    const auto createWithToken =
        reinterpret_cast<CreateProcessWithTokenWFunc>(GetProcAddress(advapi.Get(), "CreateProcessWithTokenW"));
    if (!createWithToken) {
        Log(kCreateWithTokenName, LogHex(LastFailure()));
        return false;
    }
    const std::wstring commandLine = winutil::ProgramCommandLine(programPath, parameters);
    // Nothing is logged here; ExecuteAsUser logs the program and its parameters for any false
    // result.
    if (commandLine.size() > kMaxUserCommandLine)
        return false;
    // The system call may write into the command line, so it gets a modifiable copy that must live
    // until the call returns.
    std::vector<wchar_t> buffer = winutil::WritableCommandLine(commandLine);
    // With no application name given, the system takes the program from the start of the command
    // line. Logon flags of 0 leave the user's profile unloaded, and a null folder makes the new
    // process start in the wizard's current directory.
    if (!createWithToken(token, 0, nullptr, buffer.data(), 0, nullptr,
                         currentFolder.empty() ? nullptr : currentFolder.c_str(), startup, process)) {
        Log(kCreateWithTokenName, LogHexPath(LastFailure(), commandLine));
        Log(kCreateWithTokenName, currentFolder);
        *process = PROCESS_INFORMATION{};
        return false;
    }
    return true;
}
