// The make page's decisions and file work that need no window.
#include "MkDiscRules.h"

#include <vector>

#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/services/BrnAppCnctor.h"
#include "makedisc/MakeDisc.h"
#include "pages/PageCommon.h"
#include "state/StateIni.h"
#include "winutil/Handles.h"

namespace MkDiscDlg {

namespace {

// These three are the worker results that get their own handling. Any other value, 1 included,
// takes the default branch of DecidePrepareResult.
constexpr int kPrepareReady = 0;
constexpr int kPrepareSplitFailed = 2;
constexpr int kPrepareIsoFailed = 3;

// Reads exactly size bytes; a short read is a failure.
bool ReadWhole(HANDLE file, BYTE* buffer, DWORD size, DWORD* error) {
    // ReadFile may succeed with fewer bytes than asked for, so the loop goes on behind what has
    // already arrived until size is reached.
    DWORD done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + done, size - done, &got, nullptr)) {
            *error = GetLastError();
            return false;
        }
        // A successful read of 0 bytes is the end of the file. Without this exit the loop would
        // never finish, and as ReadFile reports no error here, one is chosen for the caller's log.
        if (got == 0) {
            *error = ERROR_HANDLE_EOF;
            return false;
        }
        done += got;
    }
    return true;
}

bool IsPathSeparator(wchar_t c) {
    return c == L'\\';
}

}  // namespace

PrepareDecision DecidePrepareResult(int prepareResult) {
    PrepareDecision decision;
    switch (prepareResult) {
        case kPrepareReady:
            decision.startEngine = true;
            break;
        case kPrepareSplitFailed:
            decision.deleteMadeFiles = true;
            decision.box = PrepareBox::SplitFailed;
            decision.cancelDetail = static_cast<int>(kMkDiscSplitFailedCode);
            break;
        case kPrepareIsoFailed:
            decision.deleteWorkFolder = true;
            // The failure is stored even when the user then picks Retry, so an attempt that stops
            // at the free-space check leaves it standing.
            decision.storeBeforeBox = true;
            decision.box = PrepareBox::IsoFailed;
            decision.cancelDetail = static_cast<int>(kMkDiscIsoFailedCode);
            break;
        default:
            // Job files failed, or the worker did not run: pieces already split would make a Retry's split
            // fail on files that exist, so they go as after a failed split.
            decision.deleteMadeFiles = true;
            // Both routes can end here, so the clean-up of both is asked for.
            decision.deleteWorkFolder = true;
            decision.box = PrepareBox::PrepareFailed;
            decision.cancelDetail = 0;
            break;
    }
    return decision;
}

RunDecision JudgeEngineRun(bool exitCodeRead, DWORD exitCode) {
    RunDecision decision;
    if (!exitCodeRead)
        return decision;
    switch (CBrnAppCnctor::ClassifyExitCode(exitCode)) {
        case BRN_EXIT_SUCCESS:
            decision.verdict = RunVerdict::Written;
            break;
        case BRN_EXIT_ABORTED:
            decision.verdict = RunVerdict::Aborted;
            break;
        default:
            decision.verdict = RunVerdict::Failed;
            // The engine's own code becomes the stored detail if the user declines a Retry.
            decision.failureDetail = static_cast<int>(exitCode);
            break;
    }
    return decision;
}

// The line is tested before the first question, so no box appears when AC power is already on, and
// again after each OK.
bool WaitForAcPower(PowerStatus& power, const std::function<bool()>& askAgain) {
    while (!IsAcLineOnline(power)) {
        if (!askAgain())
            return false;
    }
    return true;
}

bool LoadDescriptionText(const std::wstring& path, const std::wstring& discName, std::wstring* text) {
    const ULONGLONG size = Orvelle::Vessa::Common::MyGetFileSizeEx(path);
    if (size == 0) {
        Log(kShowDescription, path);
        return false;
    }
    // Checked before the size is narrowed to a DWORD and a buffer of that size is allocated.
    if (size > kMaxDescriptionBytes) {
        Log(kShowDescription, LogHexPath(ERROR_FILE_TOO_LARGE, path));
        return false;
    }
    // The size was taken before this open. A file that has shrunk since then fails in ReadWhole
    // with ERROR_HANDLE_EOF; one that has grown is read only up to the earlier size.
    handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Log(kShowDescription, LogHexPath(GetLastError(), path));
        return false;
    }
    const DWORD bytes = static_cast<DWORD>(size);
    std::vector<BYTE> buffer(bytes);
    DWORD error = 0;
    if (!ReadWhole(file.Get(), buffer.data(), bytes, &error)) {
        Log(kShowDescription, LogHexPath(error, path));
        return false;
    }
    // The first two bytes are the byte-order mark; an odd last byte is not half a character.
    std::wstring content;
    // With 7 bytes the units at 2 and 4 are read and byte 6 is dropped. A file of 1 to 3 bytes
    // gives an empty text and still succeeds.
    for (DWORD at = 2; at + 1 < bytes; at += 2) {
        // The low byte comes first: 0x41 0x00 becomes 0x0041.
        const wchar_t unit = static_cast<wchar_t>(buffer[at] | (buffer[at + 1] << 8));
        if (unit == L'\0')
            break;
        content.push_back(unit);
    }
    *text = Pages::ReplaceAll(content, L"%DiscName%", discName);
    return true;
}

// Returns the folders above the file, outermost first; the part behind the last backslash counts
// as the file name. "C:\a\b\f.txt" gives "C:\a" and "C:\a\b".
std::vector<std::wstring> FolderTreeLevels(const std::wstring& filePath) {
    std::vector<std::wstring> levels;
    size_t start = 3;  // behind "C:\"
    if (filePath.size() >= 2 && IsPathSeparator(filePath[0]) && IsPathSeparator(filePath[1])) {
        // "\\server\share\": neither the server nor the share can be created, so scanning starts behind them.
        const size_t serverEnd = filePath.find(L'\\', 2);
        // A "\\?\C:\a\f.txt" path also works: "?" and "C:" are passed over as server and share,
        // leaving "\\?\C:\a".
        const size_t shareEnd =
            serverEnd == std::wstring::npos ? std::wstring::npos : filePath.find(L'\\', serverEnd + 1);
        if (shareEnd == std::wstring::npos)
            return levels;
        start = shareEnd + 1;
    }
    for (size_t at = start; at < filePath.size(); ++at) {
        if (IsPathSeparator(filePath[at]))
            levels.push_back(filePath.substr(0, at));
    }
    return levels;
}

// CreateDirectoryW makes one level only, so the parents must come first. A level that already
// exists is no failure.
bool CreateFolderTree(const std::wstring& filePath) {
    for (const std::wstring& folder : FolderTreeLevels(filePath)) {
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

bool RecordWrittenDisc(int discType, DWORD setIndex, const DiscData& disc) {
    // The state entry is written before the flag file and stays when the flag fails; the page then
    // stores a failure and does not advance its count of made discs.
    StateIni::SetDiscWritten(discType, setIndex, disc.SetDiscIndex);
    if (disc.Flag.empty())
        return true;
    if (!CreateFolderTree(disc.Flag)) {
        Log(kDlgProc, LogHexPath(GetLastError(), disc.Flag));
        return false;
    }
    // Only the file's existence matters: nothing is written, and a flag left from before is
    // emptied.
    handles::UniqueFile flag(CreateFileW(disc.Flag.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!flag) {
        Log(kDlgProc, LogHexPath(GetLastError(), disc.Flag));
        return false;
    }
    return true;
}

// Each slot is cleared and the count reset even when a file could not be deleted, so the next
// attempt starts with an empty list and the closing page does not try these again. Call it before
// RemovePieceFolder, which keeps a folder that still holds files.
void DeleteMadeFiles(std::wstring* files, DWORD* count, bool logEach) {
    if (logEach)
        Log(kDlgProc, LogHex(*count));
    for (DWORD i = 0; i < *count; ++i) {
        std::wstring& file = files[i];
        if (logEach)
            Log(kDlgProc, file);
        DeleteOwnFile(file, kDlgProc);
        file.clear();
    }
    *count = 0;
}

}  // namespace MkDiscDlg
