// Appends time-stamped lines to the log file named on the command line, rotating it at its size limit.
#include "Log.h"
#include "winutil/Handles.h"
#include "winutil/Text.h"

#include <cstdarg>
#include <cwchar>
#include <utility>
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
std::function<bool(const winutil::FileIdentity&)> g_logTargetRefused;
winutil::FileIdentity g_logTargetAccepted;  // the file the last line went to, already asked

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

handles::UniqueFile OpenLogAs(DWORD disposition) {
    return handles::UniqueFile(CreateFileW(g_logFilePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool TargetAccepted(HANDLE opened) {
    if (!g_logTargetRefused)
        return true;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(opened, &info))
        return false;
    const winutil::FileIdentity file = winutil::IdentityOf(info);
    if (winutil::SameIdentity(file, g_logTargetAccepted))
        return true;
    if (g_logTargetRefused(file))
        return false;
    g_logTargetAccepted = file;
    return true;
}

// An existing log is opened, a missing one is made new, so no file is ever created through a link: a link
// whose target does not exist yet is neither, and takes no line. What an open reaches must be accepted.
handles::UniqueFile OpenLog() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        handles::UniqueFile h = OpenLogAs(OPEN_EXISTING);
        if (!h && GetLastError() == ERROR_FILE_NOT_FOUND) {
            handles::UniqueFile made = OpenLogAs(CREATE_NEW);
            // Made by another writer in between: open it as an existing log.
            if (!made && GetLastError() == ERROR_FILE_EXISTS)
                continue;
            h = std::move(made);
        }
        if (!h || !TargetAccepted(h.Get()))
            return handles::UniqueFile();
        LARGE_INTEGER zero = {};
        SetFilePointerEx(h.Get(), zero, nullptr, FILE_END);
        return h;
    }
    return handles::UniqueFile();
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
    // The old copy is removed and the new one made new: replacing it would write through a link of that
    // name. A name that leads to a file the log may not reach is left alone (Wine deletes a link's target).
    bool copied = false;
    DWORD error = ERROR_ACCESS_DENIED;
    handles::UniqueFile old(CreateFileW(backup.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!old || TargetAccepted(old.Get())) {
        old.Reset();
        DeleteFileW(backup.c_str());
        copied = CopyFileW(g_logFilePath.c_str(), backup.c_str(), TRUE) != FALSE;
        error = GetLastError();
    }
    if (copied)
        return 1;
    char line[96];
    wsprintfA(line, "(Error Backup Log File) PrintLog() ErrorCode=%d\r\n", static_cast<int>(error));
    WriteAll(openLog, line);
    return 0;
}

void SetLogTargetCheck(std::function<bool(const winutil::FileIdentity&)> refused) {
    handles::Lock lock(g_logLock);
    g_logTargetRefused = std::move(refused);
    g_logTargetAccepted = winutil::FileIdentity();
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
