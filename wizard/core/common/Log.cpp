// The log ring writer. The ring's state is the file alone; one lock keeps two threads from taking the
// same entry number.
#include "Log.h"

#include <shlobj.h>

#include <cwchar>

#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace {

// Built on first use, so logging works from static constructors too; never destroyed, so it outlives
// every caller.
CRITICAL_SECTION& AppendLock() {
    static CRITICAL_SECTION* lock = [] {
        auto* cs = new CRITICAL_SECTION;
        InitializeCriticalSection(cs);
        return cs;
    }();
    return *lock;
}

std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[128];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, 127, format, args);
    va_end(args);
    buffer[127] = L'\0';
    return n < 0 ? std::wstring(buffer) : std::wstring(buffer, static_cast<size_t>(n));
}

// Next entry number after the stored one; anything outside 1..1000 (missing, garbage, out of range)
// starts the ring again at 1.
UINT NextIndex(UINT stored) {
    return (stored >= 1 && stored < kLogRingSize) ? stored + 1 : 1;
}

}  // namespace

std::wstring LogHex(DWORD value) {
    return Format(L"0x%08x", static_cast<unsigned>(value));
}

std::wstring LogHexPath(DWORD value, const std::wstring& path) {
    return LogHex(value) + L", " + path;
}

std::wstring LogHexHex(DWORD first, DWORD second) {
    return LogHex(first) + L", " + LogHex(second);
}

std::wstring LogPair(const std::wstring& a, const std::wstring& b) {
    return a + L", " + b;
}

void AppendLogLine(std::wstring relativeLogPath, std::wstring entryLine) {
    wchar_t folder[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, TRUE))
        return;
    const std::wstring path = winutil::PathInFolder(folder, relativeLogPath);

    // Only the last folder level is created: without the product's own folders nothing is logged.
    const std::wstring logFolder = winutil::FolderOf(path);
    if (!CreateDirectoryW(logFolder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return;

    // The lock covers the open too: the open shares only reading, so it would fail while another thread's
    // profile write has the file open, and that entry would be lost.
    EnterCriticalSection(&AppendLock());
    {
        handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            LeaveCriticalSection(&AppendLock());
            return;
        }
    }
    const UINT index = NextIndex(GetPrivateProfileIntW(L"Info", L"LastLogIndex", 0, path.c_str()));
    const std::wstring indexText = Format(L"%u", index);
    const std::wstring key = L"Log" + indexText;
    WritePrivateProfileStringW(L"Info", L"LastLogIndex", indexText.c_str(), path.c_str());
    WritePrivateProfileStringW(L"Value", key.c_str(), entryLine.c_str(), path.c_str());
    LeaveCriticalSection(&AppendLock());
}

void WriteLog(std::wstring relativeLogPath,
              std::wstring programFileName,
              std::wstring functionName,
              int sourceLine,
              std::wstring message) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring line = Format(L"%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
                               now.wMinute, now.wSecond, now.wMilliseconds);
    line += L"\t" + programFileName;
    line += Format(L"\t%d\t%d\t", static_cast<int>(GetCurrentProcessId()), static_cast<int>(GetCurrentThreadId()));
    line += functionName;
    line += Format(L"\t%u\t", static_cast<unsigned>(sourceLine));
    line += message;
    AppendLogLine(std::move(relativeLogPath), std::move(line));
}

void Log(const wchar_t* functionName, const std::wstring& message, int line) {
    WriteLog(kLogRelativePath, kLogProgramName, functionName, line, message);
}
