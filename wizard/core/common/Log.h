// The log ring: numbered entries kept in an INI file under the common application-data folder.
#pragma once
#include <windows.h>

#include <string>

// Where every entry of this program goes and the program name it carries.
constexpr wchar_t kLogRelativePath[] = L"Orvelle\\Zarvik\\Brenlow\\Brenlow.log";
constexpr wchar_t kLogProgramName[] = L"Brenlow.exe";
constexpr UINT kLogRingSize = 1000;

// Stores one entry; a failure to store it is silent by design (logging must never change behaviour).
void WriteLog(std::wstring relativeLogPath,
              std::wstring programFileName,
              std::wstring functionName,
              int sourceLine,
              std::wstring message);

// The short form every caller uses: the fixed log path and program name, and the caller's source line.
void Log(const wchar_t* functionName, const std::wstring& message = std::wstring(), int line = __builtin_LINE());

// Message texts of the log's conventions.
std::wstring LogHex(DWORD value);                                    // "0x%08x"
std::wstring LogHexPath(DWORD value, const std::wstring& path);      // "0x%08x, %s"
std::wstring LogHexHex(DWORD first, DWORD second);                   // "0x%08x, 0x%08x"
std::wstring LogPair(const std::wstring& a, const std::wstring& b);  // "%s, %s"

// Internal step of WriteLog, exposed for tests: stores one finished line in the ring.
void AppendLogLine(std::wstring relativeLogPath, std::wstring entryLine);
