// The preparation of one disc on the progress dialog's worker thread: the image pieces or the bootable ISO
// first, then the two job files in the temporary folder.
#include "MakeDisc.h"

#include "core/common/Log.h"

namespace MkDiscDlg {
namespace {

constexpr wchar_t kCapsulated[] = L"MkDiscDlg::PrepareOfBrningDiscCapsulated";
constexpr wchar_t kCapsulatedIso[] = L"MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso";
constexpr wchar_t kPrepare[] = L"MkDiscDlg::PrepareOfBrningDisc";
constexpr wchar_t kPrepareIso[] = L"MkDiscDlg::PrepareOfBrningDisco_FilesBootableToIso";

// A new empty file "QVZ<hex>.tmp" in the temporary folder.
bool MakeTempFileName(const wchar_t* caller, std::wstring* path) {
    std::wstring folder;
    wchar_t name[MAX_PATH] = {};
    if (!TempFolderPath(&folder) || !GetTempFileNameW(folder.c_str(), L"QVZ", 0, name)) {
        Log(caller, LogHex(GetLastError()));
        return false;
    }
    *path = name;
    return true;
}

// Both job files of a disc, written for `disc` (the current disc, or its ISO-route copy).
bool WriteJobFiles(const wchar_t* caller,
                   const MkDiscDlgData& block,
                   const DiscData& disc,
                   DWORD discIndex,
                   std::wstring* infoFilePath,
                   std::wstring* listFilePath) {
    if (!MakeTempFileName(caller, infoFilePath) || !MakeTempFileName(caller, listFilePath))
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
    if (!disc)
        return false;
    return WriteJobFiles(kPrepare, *block, *disc, block->CheckedIndexes[*block->DiscsMade], infoFilePath, listFilePath);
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
    const size_t slash = g_bootIsoPath.rfind(L'\\');
    disc.Folder = slash == std::wstring::npos ? std::wstring() : g_bootIsoPath.substr(0, slash);
    disc.BootImg.clear();
    return WriteJobFiles(kPrepareIso, *block, disc, block->CheckedIndexes[*block->DiscsMade], infoFilePath,
                         listFilePath);
}

}  // namespace MkDiscDlg
