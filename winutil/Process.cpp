// Starting a program with its path quoted, on a writable copy of its command line.
#include "winutil/Process.h"

namespace winutil {

// Only the first and last characters are tested, so C:\a b.exe gains both quotes and a path
// already quoted comes back unchanged.
std::wstring QuoteProgramPath(const std::wstring& path) {
    std::wstring quoted = path;
    if (quoted.empty() || quoted.front() != L'"')
        quoted.insert(quoted.begin(), L'"');
    // The size test is for an empty path: after the step above it is a single quote, which is also
    // its own last character, and it still needs the closing one.
    if (quoted.size() < 2 || quoted.back() != L'"')
        quoted.push_back(L'"');
    return quoted;
}

std::wstring ProgramCommandLine(const std::wstring& programPath, const std::wstring& arguments) {
    std::wstring line = QuoteProgramPath(programPath);
    if (!arguments.empty())
        line += L" " + arguments;
    return line;
}

std::vector<wchar_t> WritableCommandLine(const std::wstring& commandLine) {
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    // The range copied above leaves out the string's terminator, so it is added here.
    buffer.push_back(L'\0');
    return buffer;
}

bool StartProcess(const std::wstring& commandLine, const StartOptions& options, PROCESS_INFORMATION* process) {
    std::vector<wchar_t> buffer = WritableCommandLine(commandLine);
    STARTUPINFOW empty = {};
    empty.cb = sizeof empty;
    *process = PROCESS_INFORMATION{};
    // With no application name given, the system takes the program from the start of the command
    // line, so a path with blanks must come in quoted.
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, options.inheritHandles ? TRUE : FALSE,
                        options.creationFlags, nullptr,
                        options.currentFolder.empty() ? nullptr : options.currentFolder.c_str(),
                        options.startup ? options.startup : &empty, process)) {
        // Read before anything else can change it and set again below, so the caller sees the
        // error of CreateProcessW itself.
        const DWORD error = GetLastError();
        *process = PROCESS_INFORMATION{};
        SetLastError(error);
        return false;
    }
    return true;
}

bool StartProcess(const std::wstring& commandLine, const StartOptions& options, handles::ProcessHandles* process) {
    PROCESS_INFORMATION info = {};
    if (!StartProcess(commandLine, options, &info))
        return false;
    // Reached only after a successful start; on failure the caller's owners are left untouched.
    process->Adopt(&info);
    return true;
}

}  // namespace winutil
