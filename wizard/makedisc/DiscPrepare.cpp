// The preparation of one disc on the progress dialog's worker thread: the image pieces or the bootable ISO
// first, then the two job files in the disc's own folder under the temporary folder.
#include "MakeDisc.h"

#include "core/common/Log.h"
#include "winutil/Paths.h"

namespace MkDiscDlg {
namespace {

constexpr wchar_t kCapsulated[] = L"MkDiscDlg::PrepareOfBrningDiscCapsulated";
constexpr wchar_t kCapsulatedIso[] = L"MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso";
constexpr wchar_t kPrepare[] = L"MkDiscDlg::PrepareOfBrningDisc";
constexpr wchar_t kPrepareIso[] = L"MkDiscDlg::PrepareOfBrningDisco_FilesBootableToIso";

// A new empty file "QVZ<hex>.tmp" in the disc's own folder. The system makes it under a name that did not
// exist, in a folder only administrators can write to, so no link can have been planted under its name.
bool MakeJobFileName(const wchar_t* caller, const std::wstring& folder, std::wstring* path) {
    wchar_t name[MAX_PATH] = {};
    if (!GetTempFileNameW(folder.c_str(), L"QVZ", 0, name)) {
        Log(caller, LogHex(GetLastError()));
        return false;
    }
    *path = name;
    return true;
}

// Both job files of a disc, made in `folder` and written for `disc` (the current disc, or its ISO-route
// copy).
bool WriteJobFiles(const wchar_t* caller,
                   const MkDiscDlgData& block,
                   const DiscData& disc,
                   DWORD discIndex,
                   const std::wstring& folder,
                   std::wstring* infoFilePath,
                   std::wstring* listFilePath) {
    if (!MakeJobFileName(caller, folder, infoFilePath) || !MakeJobFileName(caller, folder, listFilePath))
        return false;
    const std::wstring driveText = std::wstring(1, block.DriveLetter) + L":\\";
    if (!CreateDiscInfoFile(*infoFilePath, driveText, block.DiscType, *listFilePath, disc)) {
        Log(caller, LogHexPath(discIndex, *infoFilePath));
        return false;
    }
    if (!CreateBrnFileListFile(*listFilePath, block.DiscType, block.ActIniPath, disc)) {
        Log(caller, LogHexPath(discIndex, *listFilePath));
        return false;
    }
    return true;
}

// The folder of the job files of a disc on the ordinary route: an image disc's piece folder, which its split
// made; any other disc gets a folder of its own now, made as the piece folder is and named in its place.
bool OrdinaryJobFolder(const DiscData& disc, std::wstring* folder) {
    if (disc.Type != TaskType_Image) {
        RemovePieceFolder();
        std::wstring temp;
        if (!winutil::TempFolder(&temp)) {
            Log(kPrepare, LogHex(GetLastError()));
            return false;
        }
        if (!CreateOwnFolder(temp, kPrepare, &g_pieceFolder))
            return false;
    }
    if (g_pieceFolder.empty()) {
        Log(kPrepare, disc.Folder);
        return false;
    }
    *folder = g_pieceFolder;
    return true;
}

}  // namespace

const DiscData* CurrentDisc(const MkDiscDlgData& block, const wchar_t* caller) {
    if (!block.Discs || !block.CheckedIndexes || !block.DiscsMade) {
        Log(caller);
        return nullptr;
    }
    const DWORD made = *block.DiscsMade;
    if (made >= block.CheckedCount || block.CheckedIndexes[made] >= block.DiscCount) {
        Log(caller, LogHexHex(block.CheckedCount, made));
        return nullptr;
    }
    return &block.Discs[block.CheckedIndexes[made]];
}

int PrepareOfBrningDiscCapsulated(void* argument) {
    DiscPrepareParam* param = static_cast<DiscPrepareParam*>(argument);
    if (!param || !param->Block || !param->MadeFileCount || !param->MadeFiles) {
        Log(kCapsulated);
        return PrepareResult_JobFilesFailed;
    }
    *param->MadeFileCount = 0;
    const DiscData* disc = CurrentDisc(*param->Block, kCapsulated);
    if (!disc)
        return PrepareResult_JobFilesFailed;
    if (disc->Type == TaskType_Image &&
        !MakeSplitWimFile(param->Block, param->MadeFileCount, param->MadeFiles, param->MadeFileCapacity)) {
        Log(kCapsulated, LogHex(param->Block->CheckedIndexes[*param->Block->DiscsMade]));
        Log(kCapsulated, disc->Folder);
        Log(kCapsulated, LogHex(disc->DiscNumber));
        return PrepareResult_SplitFailed;
    }
    if (!PrepareOfBrningDisc(param->Block, param->InfoFilePath, param->ListFilePath)) {
        Log(kCapsulated);
        return PrepareResult_JobFilesFailed;
    }
    return PrepareResult_Ready;
}

int PrepareOfBrningDiscCapsulated_FilesBootableToIso(void* argument) {
    IsoPrepareParam* param = static_cast<IsoPrepareParam*>(argument);
    if (!param || !param->Block) {
        Log(kCapsulatedIso);
        return PrepareResult_JobFilesFailed;
    }
    const DiscData* current = CurrentDisc(*param->Block, kCapsulatedIso);
    if (!current)
        return PrepareResult_JobFilesFailed;
    const DiscData disc = *current;
    if (!CreateBootableIso(disc.Folder, param->ToolPath, disc.BootImg, param->Block->DiscType)) {
        Log(kCapsulatedIso);
        return PrepareResult_BootIsoFailed;
    }
    if (!PrepareOfBrningDisco_FilesBootableToIso(param->Block, param->InfoFilePath, param->ListFilePath)) {
        Log(kCapsulatedIso);
        return PrepareResult_JobFilesFailed;
    }
    return PrepareResult_Ready;
}

bool PrepareOfBrningDisc(const MkDiscDlgData* block, std::wstring* infoFilePath, std::wstring* listFilePath) {
    if (!block || !infoFilePath || !listFilePath) {
        Log(kPrepare);
        return false;
    }
    const DiscData* disc = CurrentDisc(*block, kPrepare);
    std::wstring folder;
    if (!disc || !OrdinaryJobFolder(*disc, &folder))
        return false;
    return WriteJobFiles(kPrepare, *block, *disc, block->CheckedIndexes[*block->DiscsMade], folder, infoFilePath,
                         listFilePath);
}

bool PrepareOfBrningDisco_FilesBootableToIso(const MkDiscDlgData* block,
                                             std::wstring* infoFilePath,
                                             std::wstring* listFilePath) {
    if (!block || !infoFilePath || !listFilePath) {
        Log(kPrepareIso);
        return false;
    }
    const DiscData* current = CurrentDisc(*block, kPrepareIso);
    if (!current)
        return false;
    // The engine writes the ISO as the disc image: kind ISO, the work folder as data, no boot image lines.
    DiscData disc = *current;
    disc.Type = TaskType_ISO;
    disc.Folder = winutil::FolderOf(g_bootIsoPath);
    disc.BootImg.clear();
    // The job files lie beside the ISO, in the work folder.
    if (disc.Folder.empty()) {
        Log(kPrepareIso, g_bootIsoPath);
        return false;
    }
    return WriteJobFiles(kPrepareIso, *block, disc, block->CheckedIndexes[*block->DiscsMade], disc.Folder, infoFilePath,
                         listFilePath);
}

}  // namespace MkDiscDlg
