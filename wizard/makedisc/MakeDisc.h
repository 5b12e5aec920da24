// Making one disc's data: the image pieces through the splitter, the bootable ISO through the mastering tool,
// and the two job files the burning engine reads. Runs on the progress dialog's worker thread, except the
// bootable-ISO route's choice, naming, free-space check and clean-up, which the make page runs itself.
#pragma once
#include <windows.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "PageProtocol.h"
#include "core/discset/TamselSet.h"
#include "winutil/Handles.h"

// The mastering tool, looked for beside the program.
extern const std::wstring g_oscdimgFileName;
// The current disc's bootable ISO; its folder is the work folder. Set by CreateBootableIsoPath, emptied by
// the make page.
extern std::wstring g_bootIsoPath;
// The current disc's piece folder, by its final path: made afresh under the temporary folder by each split of
// an image disc, which makes the disc's pieces and hash file in it, and removed with them by the make page.
// It also holds the disc's job files; a disc of another kind on the ordinary route gets one for them alone.
// While none is named, plans put the pieces in the temporary folder itself.
extern std::wstring g_pieceFolder;

namespace MkDiscDlg {

// Room of the made-file list: a disc holds at most 500 plan entries, a run makes at most two files each.
constexpr DWORD kMadeFileCapacity = 1000;
constexpr DWORD kMaxDiscEntries = 500;

// The ordinary route's argument.
struct DiscPrepareParam {
    MkDiscDlgData* Block = nullptr;
    std::wstring* InfoFilePath = nullptr;
    std::wstring* ListFilePath = nullptr;
    DWORD* MadeFileCount = nullptr;
    std::wstring* MadeFiles = nullptr;
    DWORD MadeFileCapacity = kMadeFileCapacity;
};

// The bootable-ISO route's argument.
struct IsoPrepareParam {
    MkDiscDlgData* Block = nullptr;
    std::wstring* InfoFilePath = nullptr;
    std::wstring* ListFilePath = nullptr;
    std::wstring ToolPath;
};

// One piece the splitter is to make for the disc.
struct SplitPiece {
    std::wstring Path;
    DWORD Index = 0;
};

// A piece as the plan has it: its number, the image's piece count and its size, all as the splitter must
// record them in the piece and its info file.
struct PlannedPiece {
    DWORD Index = 0;
    ULONGLONG PieceCount = 0;
    ULONGLONG Size = 0;
};

// The disc at checked[made], or null (logged under `caller`) when the block does not name one.
const DiscData* CurrentDisc(const MkDiscDlgData& block, const wchar_t* caller);

// --- The wizard's own folders under the temporary folder ---
// The security the wizard's own folders are made with: owned by Administrators, full control for
// Administrators and SYSTEM alone, passed on to everything made inside, nothing taken from the parent. Empty
// (GetLastError tells) when it cannot be built.
handles::UniqueLocal OwnFolderSecurity();
// Makes a folder "QVZ" and four hexadecimal digits in parent under a name that does not exist yet, with that
// security, made and held open in one call, and records which folder it is. *folder receives the final path
// the held folder's handle leads to (logged when it differs from the path as made), which every later use
// takes. False (logged under `caller`) when none can be made, also when the security cannot be built.
bool CreateOwnFolder(const std::wstring& parent, const wchar_t* caller, std::wstring* folder);
// The same under `name`, or when that is taken under name_1, name_2, ...
bool CreateOwnFolderAt(const std::wstring& parent,
                       const std::wstring& name,
                       const wchar_t* caller,
                       std::wstring* folder);
// Deletes a file the wizard made directly in one of its own folders, once that folder is checked to be the
// one made. The file is opened as itself: a link or a folder under its name is left. Read-only is cleared; a
// missing file is fine. False when the file stays; every reason is logged under `caller`.
bool DeleteOwnFile(const std::wstring& path, const wchar_t* caller);
// Deletes the files the wizard made in a folder of its own (as DeleteOwnFile), then the folder. Nothing is
// deleted when the folder is not the one made; anything else in it keeps the folder (logged).
void DeleteOwnFolder(const std::wstring& folder, const std::vector<std::wstring>& madeFiles, const wchar_t* caller);

// --- Disc preparation ---
// The two workers, run by the progress dialog (MkDiscDlg::PrepareFunc).
int PrepareOfBrningDiscCapsulated(void* argument);
int PrepareOfBrningDiscCapsulated_FilesBootableToIso(void* argument);
bool PrepareOfBrningDisc(const MkDiscDlgData* block, std::wstring* infoFilePath, std::wstring* listFilePath);
bool PrepareOfBrningDisco_FilesBootableToIso(const MkDiscDlgData* block,
                                             std::wstring* infoFilePath,
                                             std::wstring* listFilePath);

// --- Image split runs ---
bool MakeSplitWimFile(const MkDiscDlgData* block, DWORD* madeFileCount, std::wstring* madeFiles, DWORD capacity);
// The entries of an image disc: its line (its number within its task) of a fresh plan of its data folder.
// That plan must still be the one the set was chosen with: as many discs, and the disc's entries those
// planned for it.
bool GetImageFilePathsInTargetDisc(std::vector<std::wstring>* entries,
                                   const DiscData& disc,
                                   int discType,
                                   const std::wstring& logText);
// The pieces among a disc's entries: files directly in the piece folder with a piece's extension. The hash
// file's entry is never one, nor is a file of the recovery data.
bool GetTargetSplitWimFileData(const std::vector<std::wstring>& entries,
                               const std::wstring& pieceFolder,
                               const std::wstring& hashFilePath,
                               std::vector<SplitPiece>* pieces);
// The hash file: the entry the plan put in the piece folder under the configured name; untouched when the
// disc has none. False (logged) for a configured name that is not a plain file name, which could name a
// file outside the piece folder.
bool FindWimHashFile(const std::vector<std::wstring>& entries,
                     const std::wstring& pieceFolder,
                     std::wstring* hashFilePath);
// Piece `index` (from 1) of an image of `imageSize` bytes cut at the splitter's piece size; a piece past the
// image's end has size 0.
PlannedPiece PlannedPieceOf(ULONGLONG imageSize, DWORD index);
// True when a piece the splitter made and its info file are the planned piece: its size, the info file's
// Index and SplitNum exactly as the splitter writes them, both hashes well formed, and the whole-image hash
// the given one unless that is empty. *pieceImageHash receives that hash of a matching piece. Every
// difference is logged with what was expected and what was found.
bool MadePieceMatchesPlan(const std::wstring& piecePath,
                          const PlannedPiece& planned,
                          const std::wstring& imageHash,
                          std::wstring* pieceImageHash);
// True when the hash file a run made holds exactly what the splitter writes for that whole-image hash: its
// 64 digits and one 0 byte. A difference is logged with what was expected and what was found.
bool MadeHashFileMatches(const std::wstring& hashFilePath, const std::wstring& imageHash);
// Makes a fresh piece folder under the temporary folder and names it in g_pieceFolder; an earlier one is
// removed first.
bool CreatePieceFolder();
// Removes the piece folder, once the page has deleted the files made in it, and empties g_pieceFolder.
void RemovePieceFolder();
// The splitter's arguments for one piece, every path value quoted.
std::wstring SplitArguments(const std::wstring& imagePath,
                            const std::wstring& splitFolder,
                            DWORD index,
                            const std::wstring& hashFilePath,
                            const std::wstring& logPath);
// Where the splitter logs: an absolute path under the common application-data folder.
std::wstring SplitToolLogPath();

// --- Bootable ISO route ---
bool IsBootableIsoNeeded(const MkDiscDlgData& block, std::wstring* toolPath);
bool CreateBootableIsoPath();
// The same, for a given moment (the work folder is named after it).
bool CreateBootableIsoPathAt(const SYSTEMTIME& now);
bool CheckFreeSizeToCreateBootableIso();
bool IsFreeSizeEnough(ULONGLONG freeBytes, DWORD requiredGiB);
// The mastering tool's arguments from the configured format, which must hold exactly three "%s" (a
// percent sign as "%%"); false for any other format.
bool FormatOscdimgArguments(const std::wstring& format,
                            const std::wstring& bootImage,
                            const std::wstring& sourceFolder,
                            const std::wstring& isoPath,
                            std::wstring* arguments);
bool CreateBootableIso(const std::wstring& sourceFolder,
                       const std::wstring& toolPath,
                       const std::wstring& bootImage,
                       int discType);
void DeleteWorkFolderToMakeBootableIso();

// --- Job files for the burning engine ---
bool CreateDiscInfoFile(const std::wstring& infoFilePath,
                        const std::wstring& driveText,
                        int discType,
                        const std::wstring& listFilePath,
                        DiscData disc);
bool CreateBrnFileListFile(const std::wstring& listFilePath,
                           int discType,
                           const std::wstring& actIniPath,
                           DiscData disc);

// A job file being written: UTF-16LE text after the byte-order mark, buffered. Failures are logged under
// the writer's name with the error and the text concerned.
class CJobFile {
  public:
    explicit CJobFile(const wchar_t* writer) : writer_(writer) {}
    ~CJobFile() { Close(); }
    CJobFile(const CJobFile&) = delete;
    CJobFile& operator=(const CJobFile&) = delete;

    // Creates the file anew (read sharing) and writes the byte-order mark.
    bool Create(const std::wstring& path);
    bool Write(const std::wstring& text);
    // Writes what is buffered and closes; false when the buffered text could not be written.
    bool Close();

  private:
    bool Flush(const std::wstring& text);

    const wchar_t* writer_;
    handles::UniqueFile file_;
    std::wstring buffer_;
    std::wstring lastText_;  // named in the log when the write of the buffer fails
};
bool WriteBrnFilesInfo_ISO(const std::wstring& dataFolder, CJobFile* listFile, int discType);
bool WriteBrnFilesInfo_Image(const DiscData& disc,
                             const std::wstring& dataFolder,
                             CJobFile* listFile,
                             int discType,
                             const std::wstring& actIniPath);

// The exclusion entries of one disc, matched as whole paths without regard to case.
class CExclusionSet {
  public:
    void Add(const std::vector<std::wstring>& entries);
    bool Contains(const std::wstring& path) const;

  private:
    std::unordered_set<std::wstring> upper_;
    std::vector<bool> lengths_;  // lengths_[n]: some entry is n characters long
};

// The spelling by which the walk of `folder` reaches `path`, when both are full long paths and `root` is the
// folder's: the folder as given, then the names below it; empty when the path is not below the folder.
std::wstring WalkedPath(const std::wstring& folder, const std::wstring& root, const std::wstring& path);

bool WriteBrnFilesInfo_Files(CJobFile* listFile,
                             const std::wstring& rootFolder,
                             const std::wstring& currentFolder,
                             int discType,
                             const CExclusionSet& exclusions,
                             ULONGLONG* total,
                             DWORD* entryCount);

// The two built-in English size messages.
constexpr wchar_t kFolderOverSizeMessage[] =
    L"The total size of files in the specified folder is over the writable size of the disc.";
constexpr wchar_t kFileOverSizeMessage[] =
    L"The size of one file in the specified folder is over the writable size of the disc.";
// A size in the log: "0x%08x, 0x%08x", high and low half.
std::wstring LogSize(ULONGLONG size);
// Shown from the worker thread, without an owner.
void ShowSizeBox(const wchar_t* text);

}  // namespace MkDiscDlg
