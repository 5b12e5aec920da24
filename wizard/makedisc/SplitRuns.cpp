// The pieces of an image disc: the disc's line of the recovery-data plan, and one run of the splitter for
// each piece on it.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <unordered_set>

#include "MakeDisc.h"
#include "PieceNaming.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/discset/RcvData.h"
#include "core/ini/BaseIniMgr.h"
#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "core/services/MessageBoxes.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"
#include "winutil/Paths.h"

std::wstring g_pieceFolder;

namespace MkDiscDlg {
namespace {

constexpr wchar_t kMakeSplitWimFile[] = L"MkDiscDlg::MakeSplitWimFile";
constexpr wchar_t kGetImageFilePaths[] = L"MkDiscDlg::GetImageFilePathsInTargetDisc";
constexpr wchar_t kGetTargetSplitWimFileData[] = L"MkDiscDlg::GetTargetSplitWimFileData";
constexpr wchar_t kFindWimHashFile[] = L"MkDiscDlg::FindWimHashFile";
constexpr wchar_t kRemovePieceFolder[] = L"MkDiscDlg::RemovePieceFolder";
constexpr wchar_t kSplitToolLog[] = L"Orvelle\\Zarvik\\Brenlow\\Harlune.log";
// The splitter's info file of a piece.
constexpr wchar_t kSplitFileInfoSection[] = L"SplitFileInfo";
constexpr wchar_t kBaseWimHashKey[] = L"BaseWimHash";
constexpr wchar_t kSplitDataHashKey[] = L"SplitDataHash";
constexpr wchar_t kSplitNumKey[] = L"SplitNum";
constexpr wchar_t kIndexKey[] = L"Index";
// What the log names as expected of a hash that only has to be well formed.
constexpr wchar_t kAnyHash[] = L"SHA-256";
// Room of one plan entry, terminator included.
constexpr size_t kEntryChars = 260;
constexpr size_t kMaxEntryChars = kEntryChars - 1;

// The plan of an image task's data folder for a disc type, its pieces in the given folder (none named: the
// temporary folder itself). The one place the planner is asked.
bool PlanOf(const std::wstring& dataFolder,
            int discType,
            const std::wstring& logText,
            const std::wstring& pieceFolder,
            TamselSet::RcvDataPlan* plan) {
    TamselSet::RcvDataSettings settings = TamselSet::RcvDataSettingsFor(discType, logText);
    if (!pieceFolder.empty())
        settings.PieceFolder = pieceFolder;
    *plan = TamselSet::GetRcvDataInfo(dataFolder, settings);
    if (plan->ItemOverDisc)
        ShowBuiltInMessageBox(nullptr, TamselSet::kOversizeMessage, MB_OK | MB_ICONERROR);
    if (!plan->Planned) {
        Log(kGetImageFilePaths, dataFolder);
        return false;
    }
    return true;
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
        names.insert(winutil::CaseKey(FileNameOf(RenameExtension(plan.Discs.front().front(), L".wim"))));
    for (const std::wstring& entry : plan.Discs[line]) {
        if (entries->size() >= kMaxDiscEntries) {
            Log(kGetImageFilePaths, LogHex(kMaxDiscEntries));
            Log(kGetImageFilePaths, entry);
            return false;
        }
        // Longer than a path may be: the splitter could not make it, nor the engine read it. A name ending in a
        // dot or a blank is made without them, so it would be another entry's name, or another name than
        // the disc lists.
        const std::wstring name = FileNameOf(entry);
        if (entry.size() > kMaxEntryChars || name.empty() || name.back() == L'.' || name.back() == L' ' ||
            !names.insert(winutil::CaseKey(name)).second) {
            Log(kGetImageFilePaths, entry);
            return false;
        }
        entries->push_back(entry);
    }
    return true;
}

// The plan must still be the one the set was chosen with: as many discs for the task, and the disc's entries
// those planned for it. A file of the recovery data that grew since can push the pieces onto a disc the set
// does not have, and the disc would be made without them. The first difference is logged under `caller`.
bool IsPlanAsChosen(const TamselSet::RcvDataPlan& plan, const DiscData& disc, const wchar_t* caller) {
    auto differs = [&](const std::wstring& what, const std::wstring& planned, const std::wstring& found) {
        Log(caller, disc.Folder);
        Log(caller, LogPair(what, LogPair(planned, found.empty() ? L"(none)" : found)));
        return false;
    };
    if (plan.DiscCount() != disc.TaskDiscCount)
        return differs(L"disc count", std::to_wstring(disc.TaskDiscCount), std::to_wstring(plan.DiscCount()));
    if (disc.DiscNumber >= plan.DiscCount())
        return differs(L"disc", std::to_wstring(disc.DiscNumber + 1), std::wstring());
    const std::vector<std::wstring>& found = plan.Layouts[disc.DiscNumber];
    const std::vector<std::wstring>& planned = disc.PlannedEntries;
    for (size_t i = 0; i < planned.size() || i < found.size(); ++i) {
        const std::wstring plannedEntry = i < planned.size() ? planned[i] : L"(none)";
        const std::wstring foundEntry = i < found.size() ? found[i] : std::wstring();
        if (plannedEntry != foundEntry)
            return differs(L"entry " + std::to_wstring(i + 1), plannedEntry, foundEntry);
    }
    return true;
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
    const std::wstring folder = winutil::FolderOf(logPath);
    if (!folder.empty())
        CreateDirectoryW(folder.c_str(), nullptr);
}

// The whole-image hash that the first piece made in this run recorded, by the image's path in upper case.
// Pieces of one set that carry another hash were cut from another image and cannot be merged with the
// others, so they must never reach a disc. Only the preparation's worker thread uses it, one at a time.
std::map<std::wstring, std::wstring> s_imageHashes;

// The splitter and the exit codes that mean it made its piece.
struct SplitTool {
    std::wstring Path;
    std::vector<int> SuccessCodes;
};

// The made-file list of the page, filled as the runs are asked for.
struct MadeFileList {
    DWORD* Count;
    std::wstring* Files;
    DWORD Capacity;
};

bool FileSizeOf(const std::wstring& path, ULONGLONG* size) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    *size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// A SHA-256 as the splitter writes it: 64 lower-case hexadecimal digits.
bool IsHashText(const std::wstring& text) {
    return text.size() == 64 && text.find_first_not_of(L"0123456789abcdef") == std::wstring::npos;
}

// The disc's data folder as the planner is asked for it: a drive's root keeps its backslash.
std::wstring DataFolderOf(const DiscData& disc) {
    return winutil::TrimmedFolder(disc.Folder);
}

// The disc's plan, its pieces in the piece folder, and the image it was made from: the information file's
// name with "wim". The image must still be the size it had when the disc set was planned, or the set's discs
// would hold other pieces than their count was made for.
bool PlanTheImage(const MkDiscDlgData& block,
                  const DiscData& disc,
                  const std::wstring& folder,
                  TamselSet::RcvDataPlan* plan,
                  std::wstring* imagePath) {
    std::vector<std::wstring> firstLine;
    if (!PlanOf(folder, block.DiscType, block.ActIniPath, g_pieceFolder, plan) ||
        !IsPlanAsChosen(*plan, disc, kMakeSplitWimFile) || !PlanLine(*plan, 0, &firstLine) || firstLine.empty()) {
        Log(kMakeSplitWimFile, LogPair(folder, LogHex(0)));
        return false;
    }
    *imagePath = RenameExtension(firstLine.front(), L".wim");
    if (imagePath->empty() || !winutil::FileExists(*imagePath)) {
        Log(kMakeSplitWimFile, imagePath->empty() ? firstLine.front() : *imagePath);
        return false;
    }
    if (plan->ImageSize != disc.ImageSize) {
        Log(kMakeSplitWimFile, *imagePath);
        Log(kMakeSplitWimFile,
            LogPair(L"image size", LogPair(std::to_wstring(disc.ImageSize), std::to_wstring(plan->ImageSize))));
        return false;
    }
    return true;
}

// The configured splitter, which must exist, and its success codes, of which there must be one at least.
bool ReadSplitTool(SplitTool* tool) {
    tool->Path = g_ActAppData.SplitWimToolPath;
    if (tool->Path.empty() || !winutil::PathExists(tool->Path)) {
        Log(kMakeSplitWimFile, tool->Path);
        return false;
    }
    const std::wstring& codeList = g_ActAppData.SplitWimToolSccssExitCodeList;
    DWORD codeCount = 0;
    if (!Orvelle::Vessa::Common::ParseNumberList(nullptr, codeList.c_str(), &codeCount) || codeCount == 0) {
        Log(kMakeSplitWimFile, codeList);
        return false;
    }
    tool->SuccessCodes.assign(codeCount, 0);
    if (!Orvelle::Vessa::Common::ParseNumberList(tool->SuccessCodes.data(), codeList.c_str(), &codeCount) ||
        codeCount == 0) {
        Log(kMakeSplitWimFile, codeList);
        return false;
    }
    tool->SuccessCodes.resize(codeCount);
    return true;
}

// The disc's line of the plan: its pieces, and the hash file when the disc carries it.
bool DiscPieces(const TamselSet::RcvDataPlan& plan,
                const DiscData& disc,
                const std::wstring& folder,
                std::wstring* hashFilePath,
                std::vector<SplitPiece>* pieces) {
    std::vector<std::wstring> entries;
    if (!PlanLine(plan, disc.DiscNumber, &entries)) {
        Log(kMakeSplitWimFile, LogPair(folder, LogHex(disc.DiscNumber)));
        return false;
    }
    if (!FindWimHashFile(entries, g_pieceFolder, hashFilePath))
        return false;
    if (!GetTargetSplitWimFileData(entries, g_pieceFolder, *hashFilePath, pieces)) {
        Log(kMakeSplitWimFile, entries.empty() ? std::wstring() : entries.front());
        return false;
    }
    return true;
}

// Entered before the run, so a failed run's partial files are deleted with the others.
bool EnterMadeFiles(const std::vector<std::wstring>& paths, MadeFileList* made) {
    for (const std::wstring& path : paths) {
        if (*made->Count >= made->Capacity) {
            Log(kMakeSplitWimFile, LogHexPath(made->Capacity, path));
            return false;
        }
        made->Files[(*made->Count)++] = path;
    }
    return true;
}

// One run of the splitter for one piece (with the hash file when given): it must end with a success code
// and leave the piece and its info file.
bool MakePiece(const SplitTool& tool,
               const std::wstring& imagePath,
               const SplitPiece& piece,
               const std::wstring& hashFilePath,
               const std::wstring& logPath,
               MadeFileList* made) {
    const std::wstring splitFolder = winutil::FolderOf(piece.Path);
    const std::wstring arguments = SplitArguments(imagePath, splitFolder, piece.Index, hashFilePath, logPath);
    const std::wstring infoPath = MakeInfFilePath(piece.Path);
    std::vector<std::wstring> files;
    if (!hashFilePath.empty())
        files.push_back(hashFilePath);
    files.push_back(piece.Path);
    files.push_back(infoPath);
    if (!EnterMadeFiles(files, made))
        return false;

    handles::ProcessHandles process;
    DWORD exitCode = 0;
    if (!ExecuteFile(tool.Path, arguments, true, &process, &exitCode)) {
        Log(kMakeSplitWimFile, LogPair(tool.Path, arguments));
        return false;
    }
    if (std::find(tool.SuccessCodes.begin(), tool.SuccessCodes.end(), static_cast<int>(exitCode)) ==
        tool.SuccessCodes.end()) {
        Log(kMakeSplitWimFile, LogPair(tool.Path, arguments));
        Log(kMakeSplitWimFile, LogHex(exitCode));
        return false;
    }
    for (const std::wstring* path : {&piece.Path, &infoPath}) {
        if (!winutil::FileExists(*path)) {
            Log(kMakeSplitWimFile, *path);
            return false;
        }
    }
    return true;
}

// The piece just made must be the planned piece of the image planned for the set, and carry the whole-image
// hash of the pieces made before it in this run; the first one sets that hash. *imageHash receives it.
bool PieceOfPlannedImage(const std::wstring& imagePath,
                         const SplitPiece& piece,
                         ULONGLONG plannedImageSize,
                         std::wstring* imageHash) {
    const std::wstring key = winutil::CaseKey(imagePath);
    const auto recorded = s_imageHashes.find(key);
    const std::wstring expectedHash = recorded == s_imageHashes.end() ? std::wstring() : recorded->second;
    if (!MadePieceMatchesPlan(piece.Path, PlannedPieceOf(plannedImageSize, piece.Index), expectedHash, imageHash))
        return false;
    if (recorded == s_imageHashes.end())
        s_imageHashes.emplace(key, *imageHash);
    return true;
}

// Bytes as a log line can hold them: printable ASCII as it stands, any other byte as "\xNN".
std::wstring Printable(const std::string& bytes) {
    std::wstring text;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            text += static_cast<wchar_t>(byte);
        } else {
            wchar_t escaped[8];
            swprintf(escaped, 8, L"\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

// The first `limit` bytes of a file at most; false when it cannot be opened or read.
bool ReadHead(const std::wstring& path, size_t limit, std::string* bytes) {
    bytes->clear();
    handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    bytes->resize(limit);
    size_t got = 0;
    while (got < limit) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), &(*bytes)[got], static_cast<DWORD>(limit - got), &read, nullptr))
            return false;
        if (read == 0)
            break;
        got += read;
    }
    bytes->resize(got);
    return true;
}

}  // namespace

std::wstring SplitToolLogPath() {
    wchar_t folder[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, TRUE))
        return std::wstring();
    return winutil::PathInFolder(folder, kSplitToolLog);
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
                                   const DiscData& disc,
                                   int discType,
                                   const std::wstring& logText) {
    if (!entries) {
        Log(kGetImageFilePaths);
        return false;
    }
    TamselSet::RcvDataPlan plan;
    if (PlanOf(DataFolderOf(disc), discType, logText, g_pieceFolder, &plan) &&
        PlanLine(plan, disc.DiscNumber, entries) && IsPlanAsChosen(plan, disc, kGetImageFilePaths))
        return true;
    entries->clear();
    return false;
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
        if (!winutil::IsFileDirectlyIn(entry, pieceFolder))
            continue;
        // Only the last component's extension counts: a dot in a folder name is not one.
        const std::wstring name = FileNameOf(entry);
        const size_t dot = name.rfind(L'.');
        if (dot == std::wstring::npos)
            continue;
        const std::wstring extension = name.substr(dot + 1);
        DWORD index = 0;
        if (winutil::SamePathText(extension, L"tzr")) {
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
    if (!winutil::IsPlainFileName(hashName)) {
        Log(kFindWimHashFile, hashName);
        return false;
    }
    // A file of the recovery data may bear the same name; it is never the splitter's to write.
    for (const std::wstring& entry : entries) {
        if (winutil::IsFileDirectlyIn(entry, pieceFolder) && winutil::SamePathText(FileNameOf(entry), hashName)) {
            *hashFilePath = entry;
            return true;
        }
    }
    return true;
}

bool CreatePieceFolder() {
    RemovePieceFolder();
    std::wstring temp;
    if (!winutil::TempFolder(&temp)) {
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

PlannedPiece PlannedPieceOf(ULONGLONG imageSize, DWORD index) {
    PlannedPiece piece;
    piece.Index = index;
    piece.PieceCount = PieceCountOf(imageSize, PieceSize);
    const ULONGLONG start = index > 0 ? (static_cast<ULONGLONG>(index) - 1) * PieceSize : imageSize;
    if (index > 0 && start < imageSize)
        piece.Size = std::min<ULONGLONG>(PieceSize, imageSize - start);
    return piece;
}

bool MadePieceMatchesPlan(const std::wstring& piecePath,
                          const PlannedPiece& planned,
                          const std::wstring& imageHash,
                          std::wstring* pieceImageHash) {
    pieceImageHash->clear();
    const std::wstring infoPath = MakeInfFilePath(piecePath);
    bool matches = true;
    auto mismatch = [&](const wchar_t* what, const std::wstring& expected, const std::wstring& found) {
        if (matches)
            Log(kMakeSplitWimFile, infoPath);
        Log(kMakeSplitWimFile, LogPair(what, LogPair(expected, found.empty() ? L"(none)" : found)));
        matches = false;
    };

    ULONGLONG size = 0;
    const bool sized = FileSizeOf(piecePath, &size);
    if (!sized || size != planned.Size)
        mismatch(L"size", std::to_wstring(planned.Size), sized ? std::to_wstring(size) : L"?");

    // An info file that cannot be read gives empty values, which match nothing.
    const CIniSections info(infoPath);
    std::wstring baseHash, pieceHash, pieceCount, index;
    info.GetValue(kSplitFileInfoSection, kBaseWimHashKey, &baseHash);
    info.GetValue(kSplitFileInfoSection, kSplitDataHashKey, &pieceHash);
    info.GetValue(kSplitFileInfoSection, kSplitNumKey, &pieceCount);
    info.GetValue(kSplitFileInfoSection, kIndexKey, &index);
    // The numbers as the splitter writes them ("%d"): any other text (a sign, a leading zero, a value past
    // the int range) is not the planned number, whatever a lenient reading would make of it.
    const std::wstring plannedCount = std::to_wstring(planned.PieceCount);
    const std::wstring plannedIndex = std::to_wstring(planned.Index);
    if (pieceCount != plannedCount)
        mismatch(kSplitNumKey, plannedCount, pieceCount);
    if (index != plannedIndex)
        mismatch(kIndexKey, plannedIndex, index);
    if (!IsHashText(pieceHash))
        mismatch(kSplitDataHashKey, kAnyHash, pieceHash);
    if (!IsHashText(baseHash) || (!imageHash.empty() && baseHash != imageHash))
        mismatch(kBaseWimHashKey, imageHash.empty() ? kAnyHash : imageHash, baseHash);
    if (matches)
        *pieceImageHash = baseHash;
    return matches;
}

bool MadeHashFileMatches(const std::wstring& hashFilePath, const std::wstring& imageHash) {
    // The splitter writes the 64 digits in the ANSI code page, where they are one byte each, and one 0 byte.
    const std::string expected = std::string(imageHash.begin(), imageHash.end()) + '\0';
    std::string found;
    const bool read = ReadHead(hashFilePath, expected.size() + 1, &found);
    if (read && IsHashText(imageHash) && found == expected)
        return true;
    std::wstring shown = L"(none)";
    if (read) {
        const std::wstring size = found.size() > expected.size() ? L"over " + std::to_wstring(expected.size())
                                                                 : std::to_wstring(found.size());
        shown = Printable(found.substr(0, found.find('\0'))) + L" (" + size + L" bytes)";
    }
    Log(kMakeSplitWimFile, hashFilePath);
    Log(kMakeSplitWimFile, LogPair(L"hash file", LogPair(imageHash, shown)));
    return false;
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
    const std::wstring folder = DataFolderOf(*disc);

    TamselSet::RcvDataPlan plan;
    std::wstring imagePath;
    SplitTool tool;
    std::wstring hashFilePath;
    std::vector<SplitPiece> pieces;
    if (!PlanTheImage(*block, *disc, folder, &plan, &imagePath) || !ReadSplitTool(&tool) ||
        !DiscPieces(plan, *disc, folder, &hashFilePath, &pieces))
        return false;

    const std::wstring logPath = SplitToolLogPath();
    if (!pieces.empty())
        CreateSplitToolLogFolder(logPath);
    MadeFileList made{madeFileCount, madeFiles, capacity};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool withHash = i == 0 && !hashFilePath.empty();
        std::wstring imageHash;
        // The hash file goes on the disc beside the pieces, so it must hold the hash they were cut with.
        if (!MakePiece(tool, imagePath, pieces[i], withHash ? hashFilePath : std::wstring(), logPath, &made) ||
            !PieceOfPlannedImage(imagePath, pieces[i], disc->ImageSize, &imageHash) ||
            (withHash && !MadeHashFileMatches(hashFilePath, imageHash)))
            return false;
    }
    return true;
}

}  // namespace MkDiscDlg
