// The pieces of an image disc: the disc's line of the recovery-data plan, and one run of the splitter for
// each piece on it.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <unordered_set>

#include "MakeDisc.h"
#include "PieceNaming.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/discset/RcvData.h"
#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "core/services/MessageBoxes.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"

std::wstring g_pieceFolder;

namespace MkDiscDlg {
namespace {

constexpr wchar_t kMakeSplitWimFile[] = L"MkDiscDlg::MakeSplitWimFile";
constexpr wchar_t kGetImageFilePaths[] = L"MkDiscDlg::GetImageFilePathsInTargetDisc";
constexpr wchar_t kGetTargetSplitWimFileData[] = L"MkDiscDlg::GetTargetSplitWimFileData";
constexpr wchar_t kFindWimHashFile[] = L"MkDiscDlg::FindWimHashFile";
constexpr wchar_t kRemovePieceFolder[] = L"MkDiscDlg::RemovePieceFolder";
constexpr wchar_t kSplitToolLog[] = L"Orvelle\\Zarvik\\Brenlow\\Harlune.log";
// Room of one plan entry, terminator included.
constexpr size_t kEntryChars = 260;
constexpr size_t kMaxEntryChars = kEntryChars - 1;

// The plan of an image task's data folder for a disc type, its pieces in the current piece folder. The one
// place the planner is asked.
bool PlanOf(const std::wstring& dataFolder, int discType, const std::wstring& logText, TamselSet::RcvDataPlan* plan) {
    TamselSet::RcvDataSettings settings = TamselSet::RcvDataSettingsFor(discType, logText);
    if (!g_pieceFolder.empty())
        settings.PieceFolder = g_pieceFolder;
    *plan = TamselSet::GetRcvDataInfo(dataFolder, settings);
    if (plan->ItemOverDisc)
        ShowBuiltInMessageBox(nullptr, TamselSet::kOversizeMessage, MB_OK | MB_ICONERROR);
    if (!plan->Planned) {
        Log(kGetImageFilePaths, dataFolder);
        return false;
    }
    return true;
}

std::wstring UpperCase(const std::wstring& text) {
    std::wstring upper = text;
    if (!upper.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), &upper[0],
                     static_cast<int>(upper.size()));
    return upper;
}

// The entries of one disc of the plan, counted from 0.
bool PlanLine(const TamselSet::RcvDataPlan& plan, DWORD line, std::vector<std::wstring>* entries) {
    entries->clear();
    // A disc the plan does not have would be written empty.
    if (line >= plan.DiscCount()) {
        Log(kGetImageFilePaths, LogHexHex(line, plan.DiscCount()));
        return false;
    }
    // Every entry goes to the disc's root under its own name: two of one name (a hash file named like a
    // file of the recovery data) would leave the disc without one of them.
    std::unordered_set<std::wstring> names;
    // The image stays off the discs, but a hash file of its name beside the pieces would be taken for it.
    // The plan's first entry is the information file, named like the image.
    if (!plan.Discs.front().empty())
        names.insert(UpperCase(FileNameOf(RenameExtension(plan.Discs.front().front(), L".wim"))));
    for (const std::wstring& entry : plan.Discs[line]) {
        if (entries->size() >= kMaxDiscEntries) {
            Log(kGetImageFilePaths, LogHex(kMaxDiscEntries));
            Log(kGetImageFilePaths, entry);
            return false;
        }
        // Longer than a path may be: the splitter could not make it, nor the engine read it.
        if (entry.size() > kMaxEntryChars || !names.insert(UpperCase(FileNameOf(entry))).second) {
            Log(kGetImageFilePaths, entry);
            return false;
        }
        entries->push_back(entry);
    }
    return true;
}

bool IsSameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

// A name that stays in the folder it is joined to: no separator, no drive or stream colon, and not only dots
// and blanks, which the system would take for the folder itself or its parent.
bool IsPlainFileName(const std::wstring& name) {
    if (name.find_first_of(L"\\/:") != std::wstring::npos)
        return false;
    return name.find_first_not_of(L". ") != std::wstring::npos;
}

// A file directly in the folder, named as the planner names what it puts there.
bool IsFileDirectlyIn(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\')
        return false;
    return IsSameText(path.substr(0, folder.size()), folder) && IsPlainFileName(path.substr(folder.size() + 1));
}

// A value of the splitter's command line in double quotes; a final backslash is doubled so that it does not
// escape the closing quote.
std::wstring Quoted(const std::wstring& value) {
    std::wstring quoted = L"\"" + value;
    if (!value.empty() && value.back() == L'\\')
        quoted += L'\\';
    return quoted + L"\"";
}

// The splitter's log folder: made like the log ring's, only its last level, so a clean machine keeps the log.
void CreateSplitToolLogFolder(const std::wstring& logPath) {
    const size_t cut = logPath.find_last_of(L'\\');
    if (cut != std::wstring::npos)
        CreateDirectoryW(logPath.substr(0, cut).c_str(), nullptr);
}

}  // namespace

std::wstring SplitToolLogPath() {
    wchar_t folder[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, TRUE))
        return std::wstring();
    std::wstring base = folder;
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    return base + L"\\" + kSplitToolLog;
}

std::wstring SplitArguments(const std::wstring& imagePath,
                            const std::wstring& splitFolder,
                            DWORD index,
                            const std::wstring& hashFilePath,
                            const std::wstring& logPath) {
    // A drive root alone ("X:") would be relative to that drive's current folder.
    std::wstring folder = splitFolder;
    if (folder.size() == 2 && folder[1] == L':')
        folder += L'\\';
    std::wstring arguments = L"/Split /WimFile:" + Quoted(imagePath) + L" /SplitDir:" + Quoted(folder) + L" /index:" +
                             std::to_wstring(index);
    if (!hashFilePath.empty())
        arguments += L" /HashFile:" + Quoted(hashFilePath);
    return arguments + L" /log:" + Quoted(logPath);
}

bool GetImageFilePathsInTargetDisc(std::vector<std::wstring>* entries,
                                   const std::wstring& dataFolder,
                                   int discType,
                                   const std::wstring& logText,
                                   DWORD line) {
    if (!entries) {
        Log(kGetImageFilePaths);
        return false;
    }
    TamselSet::RcvDataPlan plan;
    return PlanOf(dataFolder, discType, logText, &plan) && PlanLine(plan, line, entries);
}

bool GetTargetSplitWimFileData(const std::vector<std::wstring>& entries,
                               const std::wstring& pieceFolder,
                               const std::wstring& hashFilePath,
                               std::vector<SplitPiece>* pieces) {
    if (!pieces) {
        Log(kGetTargetSplitWimFileData);
        return false;
    }
    pieces->clear();
    bool hashSeen = false;
    for (const std::wstring& entry : entries) {
        if (!hashSeen && !hashFilePath.empty() && entry == hashFilePath) {
            hashSeen = true;
            continue;
        }
        // The recovery data is never split: only what the plan puts in the piece folder is made.
        if (!IsFileDirectlyIn(entry, pieceFolder))
            continue;
        // Only the last component's extension counts: a dot in a folder name is not one.
        const std::wstring name = FileNameOf(entry);
        const size_t dot = name.rfind(L'.');
        if (dot == std::wstring::npos)
            continue;
        const std::wstring extension = name.substr(dot + 1);
        DWORD index = 0;
        if (IsSameText(extension, L"tzr")) {
            index = 1;
        } else {
            const unsigned long number = wcstoul(extension.c_str(), nullptr, 10);
            if (!extension.empty() && iswdigit(extension[0]) && number > 0 && number <= MAXDWORD)
                index = static_cast<DWORD>(number);
        }
        if (index > 0)
            pieces->push_back(SplitPiece{entry, index});
    }
    return true;
}

bool FindWimHashFile(const std::vector<std::wstring>& entries,
                     const std::wstring& pieceFolder,
                     std::wstring* hashFilePath) {
    const std::wstring& hashName = g_ActRcvDataData.WimHashFileName;
    if (!hashFilePath) {
        Log(kFindWimHashFile);
        return false;
    }
    if (hashName.empty())
        return true;
    if (!IsPlainFileName(hashName)) {
        Log(kFindWimHashFile, hashName);
        return false;
    }
    // A file of the recovery data may bear the same name; it is never the splitter's to write.
    for (const std::wstring& entry : entries) {
        if (IsFileDirectlyIn(entry, pieceFolder) && IsSameText(FileNameOf(entry), hashName)) {
            *hashFilePath = entry;
            return true;
        }
    }
    return true;
}

bool CreatePieceFolder() {
    RemovePieceFolder();
    std::wstring temp;
    if (!TempFolderPath(&temp)) {
        Log(kMakeSplitWimFile, LogHex(GetLastError()));
        return false;
    }
    return CreateOwnFolder(temp, kMakeSplitWimFile, &g_pieceFolder);
}

void RemovePieceFolder() {
    if (g_pieceFolder.empty())
        return;
    DeleteOwnFolder(g_pieceFolder, {}, kRemovePieceFolder);
    g_pieceFolder.clear();
}

bool MakeSplitWimFile(const MkDiscDlgData* block, DWORD* madeFileCount, std::wstring* madeFiles, DWORD capacity) {
    if (!block || !madeFileCount || !madeFiles) {
        Log(kMakeSplitWimFile);
        return false;
    }
    *madeFileCount = 0;
    const DiscData* disc = CurrentDisc(*block, kMakeSplitWimFile);
    // The pieces of this attempt go into a folder nothing else is in, so files of an earlier run (or of
    // anybody else) of the same names are never met, overwritten or deleted.
    if (!disc || !CreatePieceFolder())
        return false;
    std::wstring folder = disc->Folder;
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();

    // The image the plan was made from: the information file's name with "wim".
    TamselSet::RcvDataPlan plan;
    std::vector<std::wstring> firstLine;
    if (!PlanOf(folder, block->DiscType, block->ActIniPath, &plan) || !PlanLine(plan, 0, &firstLine) ||
        firstLine.empty()) {
        Log(kMakeSplitWimFile, LogPair(folder, LogHex(0)));
        return false;
    }
    const std::wstring imagePath = RenameExtension(firstLine.front(), L".wim");
    if (imagePath.empty() || !winutil::FileExists(imagePath)) {
        Log(kMakeSplitWimFile, imagePath.empty() ? firstLine.front() : imagePath);
        return false;
    }

    const std::wstring& toolPath = g_ActAppData.SplitWimToolPath;
    if (toolPath.empty() || !winutil::PathExists(toolPath)) {
        Log(kMakeSplitWimFile, toolPath);
        return false;
    }

    const std::wstring& codeList = g_ActAppData.SplitWimToolSccssExitCodeList;
    DWORD codeCount = 0;
    if (!Orvelle::Vessa::Common::ParseNumberList(nullptr, codeList.c_str(), &codeCount) || codeCount == 0) {
        Log(kMakeSplitWimFile, codeList);
        return false;
    }
    std::vector<int> codes(codeCount);
    if (!Orvelle::Vessa::Common::ParseNumberList(codes.data(), codeList.c_str(), &codeCount) || codeCount == 0) {
        Log(kMakeSplitWimFile, codeList);
        return false;
    }
    codes.resize(codeCount);

    std::vector<std::wstring> entries;
    if (!PlanLine(plan, disc->DiscNumber, &entries)) {
        Log(kMakeSplitWimFile, LogPair(folder, LogHex(disc->DiscNumber)));
        return false;
    }
    std::wstring hashFilePath;
    if (!FindWimHashFile(entries, g_pieceFolder, &hashFilePath))
        return false;
    std::vector<SplitPiece> pieces;
    if (!GetTargetSplitWimFileData(entries, g_pieceFolder, hashFilePath, &pieces)) {
        Log(kMakeSplitWimFile, entries.empty() ? std::wstring() : entries.front());
        return false;
    }

    const std::wstring logPath = SplitToolLogPath();
    if (!pieces.empty())
        CreateSplitToolLogFolder(logPath);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SplitPiece& piece = pieces[i];
        const size_t slash = piece.Path.rfind(L'\\');
        const std::wstring splitFolder = slash == std::wstring::npos ? std::wstring() : piece.Path.substr(0, slash);
        const bool withHash = i == 0 && !hashFilePath.empty();
        const std::wstring arguments =
            SplitArguments(imagePath, splitFolder, piece.Index, withHash ? hashFilePath : std::wstring(), logPath);

        // Entered before the run, so a failed run's partial files are deleted with the others.
        const std::wstring infoPath = piece.Path + L".inf";
        std::vector<std::wstring> made;
        if (withHash)
            made.push_back(hashFilePath);
        made.push_back(piece.Path);
        made.push_back(infoPath);
        for (const std::wstring& path : made) {
            if (*madeFileCount >= capacity) {
                Log(kMakeSplitWimFile, LogHexPath(capacity, path));
                return false;
            }
            madeFiles[(*madeFileCount)++] = path;
        }

        handles::ProcessHandles process;
        DWORD exitCode = 0;
        if (!ExecuteFile(toolPath, arguments, true, &process, &exitCode)) {
            Log(kMakeSplitWimFile, LogPair(toolPath, arguments));
            return false;
        }
        if (std::find(codes.begin(), codes.end(), static_cast<int>(exitCode)) == codes.end()) {
            Log(kMakeSplitWimFile, LogPair(toolPath, arguments));
            Log(kMakeSplitWimFile, LogHex(exitCode));
            return false;
        }
        for (const std::wstring* path : {&piece.Path, &infoPath}) {
            if (!winutil::FileExists(*path)) {
                Log(kMakeSplitWimFile, *path);
                return false;
            }
        }
    }
    return true;
}

}  // namespace MkDiscDlg
