// Appends time-stamped lines to the log file named on the command line, rotating it at its size limit.
#include "Log.h"
#include "winutil/Handles.h"
#include "winutil/Text.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

std::wstring g_logFilePath;
std::wstring g_logProgramName;
int g_logMaxSizeKB = 1024;
int g_logBackup = 1;
unsigned g_logLevel = 0;

namespace {

// The split's piece writer runs on a second thread and may log a failure while the reader logs its
// blocks; one line at a time keeps the appends from overwriting each other.
handles::CriticalSection g_logLock;
DWORD g_heldThread = 0;  // its lines wait in g_heldLines
std::vector<std::wstring> g_heldLines;

std::wstring FormatV(const wchar_t* format, va_list args) {
    std::vector<wchar_t> buffer(512);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size())
            return std::wstring(buffer.data(), n);
        if (buffer.size() >= (1u << 20))
            return std::wstring(format);
        buffer.resize(buffer.size() * 2);
    }
}

const wchar_t* TypeLetter(int type) {
    switch (type) {
        case kLogWarning:
            return L"W";
        case kLogError:
            return L"E";
        default:
            return L"I";
    }
}

handles::UniqueFile OpenLog() {
    handles::UniqueFile h(CreateFileW(g_logFilePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
    if (!h)
        return h;
    LARGE_INTEGER zero = {};
    SetFilePointerEx(h.Get(), zero, nullptr, FILE_END);
    return h;
}

void WriteAll(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    if (!bytes.empty())
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void PrintLogV(int code, unsigned level, int type, const wchar_t* format, va_list args) {
    if (!format || level > g_logLevel || g_logFilePath.empty())
        return;
    std::wstring message = FormatV(format, args);
    std::wstring line = g_logProgramName + L" " + TypeLetter(type);
    if (code >= 0)
        line += L"(" + std::to_wstring(code) + L")";
    line += L" : " + message;
    PrintLog(line);
}

}  // namespace

void PrintLogMessage(unsigned level, int type, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLogV(-1, level, type, format, args);
    va_end(args);
}

void PrintLogWithCode(int code, unsigned level, int type, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLogV(code, level, type, format, args);
    va_end(args);
}

int BackupLogFile(HANDLE openLog) {
    std::wstring backup = g_logFilePath + L".BAK";
    if (CopyFileW(g_logFilePath.c_str(), backup.c_str(), FALSE))
        return 1;
    DWORD error = GetLastError();
    char line[96];
    wsprintfA(line, "(Error Backup Log File) PrintLog() ErrorCode=%d\r\n", static_cast<int>(error));
    WriteAll(openLog, line);
    return 0;
}

void HoldLogOfThisThread() {
    g_logLock.Enter();
    g_heldThread = GetCurrentThreadId();
    g_logLock.Leave();
}

void ReleaseHeldLog() {
    g_logLock.Enter();
    g_heldThread = 0;
    std::vector<std::wstring> lines;
    lines.swap(g_heldLines);
    g_logLock.Leave();
    for (const auto& line : lines)
        PrintLog(line);
}

void PrintLog(const std::wstring& text) {
    if (g_logFilePath.empty() || text.empty())
        return;
    g_logLock.Enter();
    const bool held = g_heldThread != 0 && g_heldThread == GetCurrentThreadId();
    if (held)
        g_heldLines.push_back(text);
    g_logLock.Leave();
    if (held)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"%02d/%02d/%02d %02d:%02d:%02d : ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    std::string bytes = winutil::WideToBytes(stamp + text, CP_ACP) + "\r\n";

    handles::Lock lock(g_logLock);
    handles::UniqueFile h = OpenLog();
    if (h) {
        bool appendHere = true;
        if (g_logMaxSizeKB != -1) {
            if (g_logMaxSizeKB == 0)
                g_logMaxSizeKB = 1024;
            if (g_logMaxSizeKB > 5120)
                g_logMaxSizeKB = 5120;
            long long limitKB = g_logMaxSizeKB;
            LARGE_INTEGER size = {};
            if (!GetFileSizeEx(h.Get(), &size)) {
                size.QuadPart = 0;
                limitKB = 0;
            }
            if (size.QuadPart + static_cast<long long>(bytes.size()) > limitKB * 1024) {
                // Without a good copy the old lines are kept and this line goes on the end.
                if (!g_logBackup || BackupLogFile(h.Get())) {
                    h.Reset();
                    DeleteFileW(g_logFilePath.c_str());
                    h = OpenLog();
                    if (h)
                        WriteAll(h.Get(), bytes);
                    appendHere = false;
                }
            }
        }
        if (appendHere)
            WriteAll(h.Get(), bytes);
    }
}
