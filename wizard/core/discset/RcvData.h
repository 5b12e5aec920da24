// The recovery data of an image task and its plan: which files, image pieces included, go on which disc.
#pragma once
#include <windows.h>

#include <string>

namespace TamselSet {

// Checks the recovery data in a folder and plans it for a disc type. The plan text, when a buffer is given,
// holds one line per disc (LF between lines, TAB between paths) and ends with two LFs. The action INI path
// only names the settings in a log line.
bool GetRcvDataInfo(const wchar_t* folder,
                    int discType,
                    DWORD* discCount,
                    DWORD* fileCount,
                    wchar_t* planText,
                    DWORD capacity,
                    const std::wstring& actIniPath);

// Plans one file, or the pieces of the image (extension "wim"), on top of a plan begun by the caller.
bool ChkFileSizeAndAddRcvDataFileList(DWORD* discCount,
                                      DWORD* fileCount,
                                      const std::wstring& path,
                                      ULONGLONG writableSize,
                                      ULONGLONG* runningTotal,
                                      wchar_t* planText,
                                      DWORD capacity);

// Shown when a single planned item is larger than the disc.
constexpr wchar_t kOversizeMessage[] =
    L"The size of one file in the specified folder is over the writable size of the disc.";

}  // namespace TamselSet
