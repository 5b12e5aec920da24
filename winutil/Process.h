// Starting a program: its path in double quotes, and CreateProcessW on a command line it may write into.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "winutil/Handles.h"

namespace winutil {

// The path in double quotes, each added only where missing, so a path with blanks stays one argument.
std::wstring QuoteProgramPath(const std::wstring& path);
// The quoted program path, then a blank and the arguments when there are any.
std::wstring ProgramCommandLine(const std::wstring& programPath, const std::wstring& arguments);
// A 0-terminated copy for the start functions, which may write into their command line.
std::vector<wchar_t> WritableCommandLine(const std::wstring& commandLine);

struct StartOptions {
    bool inheritHandles = false;
    DWORD creationFlags = 0;
    std::wstring currentFolder;       // empty: the caller's
    STARTUPINFOW* startup = nullptr;  // null: an empty one
};
// Starts a command line. On failure *process is zeroed and the last error tells why.
bool StartProcess(const std::wstring& commandLine, const StartOptions& options, PROCESS_INFORMATION* process);
// The same, with the two handles given to their owners.
bool StartProcess(const std::wstring& commandLine, const StartOptions& options, handles::ProcessHandles* process);

}  // namespace winutil
