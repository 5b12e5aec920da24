// Harlune's optional text log: one ANSI line per event, appended only when a log file was named, kept
// under a size limit by a ".BAK" copy. Problems of the log itself never reach the caller.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "winutil/Paths.h"

enum LogType : int { kLogInfo = 1, kLogWarning = 2, kLogError = 4 };

// Numbered lines report the run at level 1; detail lines trace blocks and system calls at level 8.
constexpr unsigned kLogNormal = 1;
constexpr unsigned kLogDetail = 8;

extern std::wstring g_logFilePath;     // empty: nothing is logged
extern std::wstring g_logProgramName;  // written in every line
extern int g_logMaxSizeKB;             // -1: no limit
extern int g_logBackup;                // copy to ".BAK" before starting afresh
extern unsigned g_logLevel;            // lines of a higher level are dropped

// A line without a result code. Formats use %ls for strings and %lld/%llu for 64-bit numbers.
void PrintLogMessage(unsigned level, int type, const wchar_t* format, ...);
// A line with the result code in parentheses; a negative code gives the form without one.
void PrintLogWithCode(int code, unsigned level, int type, const wchar_t* format, ...);
// Appends the local time and the text as one line.
void PrintLog(const std::wstring& text);
// Keeps back the lines that the calling thread logs from now on, until ReleaseHeldLog writes them (stamped
// then): work done ahead on a second thread is reported where a reader of the log expects it.
void HoldLogOfThisThread();
void ReleaseHeldLog();
// Copies the log to its ".BAK" file; on failure writes an error line into the open log.
int BackupLogFile(HANDLE openLog);
// Files that no line may reach: the log's name can be a link that leads to one of them, even to one made
// after the log was accepted, so what each open reaches is asked before a line is written to it. Empty:
// every file takes the log.
void SetLogTargetCheck(std::function<bool(const winutil::FileIdentity&)> refused);
