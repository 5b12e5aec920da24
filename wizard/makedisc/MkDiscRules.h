// The make page's decisions and file work, apart from its window: what follows each preparation result and
// each engine exit, the AC power prompt, the description text, the flag file of a written disc and the
// deletion of the image files a preparation made.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/discset/TamselSet.h"
#include "core/services/PowerStatus.h"

namespace MkDiscDlg {

// The names the make page's log entries go under.
constexpr wchar_t kDlgProc[] = L"MkDiscDlg::DlgProc";
constexpr wchar_t kShowDescription[] = L"MkDiscDlg::ShowDescriptionOfBrningDisc";

// Which box follows a failed preparation.
enum class PrepareBox { None, SplitFailed, IsoFailed, PrepareFailed };

// What the page does after the progress dialog returned a preparation result.
struct PrepareDecision {
    bool startEngine = false;
    // The image files of the attempt are deleted (read-only cleared) with their piece folder.
    bool deleteMadeFiles = false;
    bool deleteWorkFolder = false;
    // Result 1 and the detail are stored before the box, so they stay while a Retry runs.
    bool storeBeforeBox = false;
    PrepareBox box = PrepareBox::None;
    // MkDiscDetail stored with result 1 when the user cancels.
    int cancelDetail = 0;
};
PrepareDecision DecidePrepareResult(int prepareResult);

enum class RunVerdict { Written, Aborted, Failed };
struct RunDecision {
    RunVerdict verdict = RunVerdict::Failed;
    // MkDiscDetail stored with result 1 on Cancel: the exit code when one was read, else 0.
    int failureDetail = 0;
};
// Judges an ended engine run; exitCodeRead is false when the wait or the exit-code read failed.
RunDecision JudgeEngineRun(bool exitCodeRead, DWORD exitCode);

// Asks until the AC line is online. askAgain shows the power box and returns true for OK. False when the
// user cancelled.
bool WaitForAcPower(PowerStatus& power, const std::function<bool()>& askAgain);

// A description file larger than this is not read.
constexpr ULONGLONG kMaxDescriptionBytes = 4ull * 1024 * 1024;
// The description text of a disc: the file after its first two bytes (the byte-order mark, not checked),
// whole UTF-16LE units up to the first NUL, with every "%DiscName%" replaced. False (logged) for a missing,
// empty, too large or unreadable file.
bool LoadDescriptionText(const std::wstring& path, const std::wstring& discName, std::wstring* text);

// The folders CreateFolderTree creates for a file path, outermost first: one per backslash after a drive
// root ("C:\"), or after the server and share of a "\\server\share\" path.
std::vector<std::wstring> FolderTreeLevels(const std::wstring& filePath);
// Creates the folders of a file path; folders that exist already are fine. The file itself is not made.
bool CreateFolderTree(const std::wstring& filePath);

// Records a disc the engine wrote: its state INI row, then its flag file with the folders the flag path
// needs. No flag path is no flag file. False (logged with the path) when the flag file could not be made;
// the state INI row stays written.
bool RecordWrittenDisc(int discType, DWORD setIndex, const DiscData& disc);

// Deletes the first *count files of the list as files the wizard made in its own folders (DeleteOwnFile:
// read-only cleared, only in the folder made, nothing followed, failures logged), empties their entries and
// sets *count to 0. With logEach the count and each path are logged first.
void DeleteMadeFiles(std::wstring* files, DWORD* count, bool logEach);

}  // namespace MkDiscDlg
