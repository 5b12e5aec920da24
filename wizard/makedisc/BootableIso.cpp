// The bootable-ISO route of a Blu-ray files disc: the mastering tool makes one bootable image of the data
// folder in a work folder of its own, and the engine writes that image as an ISO disc.
#include "MakeDisc.h"

#include "PieceNaming.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

const std::wstring g_oscdimgFileName = L"oscdimg.exe";
std::wstring g_bootIsoPath;

namespace MkDiscDlg {
namespace {

constexpr wchar_t kIsBootableIsoNeeded[] = L"MkDiscDlg::IsBootableIsoNeeded";
constexpr wchar_t kCreateBootableIsoPath[] = L"MkDiscDlg::CreateBootableIsoPath";
constexpr wchar_t kCheckFreeSize[] = L"MkDiscDlg::CheckFreeSizeToCreateBootableIso";
constexpr wchar_t kCreateBootableIso[] = L"MkDiscDlg::CreateBootableIso";
constexpr wchar_t kDeleteWorkFolder[] = L"MkDiscDlg::DeleteWorkFolderToMakeBootableIso";
constexpr int kOscdimgFields = 3;

}  // namespace

bool IsBootableIsoNeeded(const MkDiscDlgData& block, std::wstring* toolPath) {
    if (!toolPath) {
        Log(kIsBootableIsoNeeded);
        return false;
    }
    std::wstring programFolder;
    const DWORD error = Orvelle::Vessa::Common::GetModuleFolderPath(GetModuleHandleW(nullptr), &programFolder);
    if (error != 0) {
        Log(kIsBootableIsoNeeded, LogHex(error));
        toolPath->clear();
        return false;
    }
    *toolPath = winutil::PathInFolder(programFolder, g_oscdimgFileName);
    const DiscData* disc = CurrentDisc(block, kIsBootableIsoNeeded);
    return disc && winutil::FileExists(*toolPath) && disc->Type == TaskType_Files_Bootable && block.DiscType >= BD1 &&
           block.DiscType <= BD4;
}

bool CreateBootableIsoPath() {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    return CreateBootableIsoPathAt(now);
}

bool CreateBootableIsoPathAt(const SYSTEMTIME& now) {
    std::wstring temp;
    if (!winutil::TempFolder(&temp)) {
        Log(kCreateBootableIsoPath, LogHexPath(GetLastError(), temp));
        return false;
    }
    const std::wstring name = L"QVZ" + std::to_wstring(now.wYear) + std::to_wstring(now.wMonth) +
                              std::to_wstring(now.wDay) + std::to_wstring(now.wHour) + std::to_wstring(now.wMinute) +
                              std::to_wstring(now.wSecond) + std::to_wstring(now.wMilliseconds);
    // The name can be foretold from the clock: one that exists is someone else's (or an earlier attempt's),
    // never worked in, and the folder takes the next free name instead.
    std::wstring folder;
    if (!CreateOwnFolderAt(temp, name, kCreateBootableIsoPath, &folder))
        return false;
    // Named inside the folder held, by its final path.
    wchar_t isoName[MAX_PATH] = {};
    if (!GetTempFileNameW(folder.c_str(), L"QVZ", 0, isoName)) {
        Log(kCreateBootableIsoPath, LogHexPath(GetLastError(), folder));
        // Nothing names the folder now, so nothing else would remove it.
        DeleteOwnFolder(folder, {}, kCreateBootableIsoPath);
        return false;
    }
    g_bootIsoPath = isoName;
    g_bootIsoPath = g_bootIsoPath.substr(0, g_bootIsoPath.rfind(L'.') + 1) + L"iso";
    return true;
}

bool IsFreeSizeEnough(ULONGLONG freeBytes, DWORD requiredGiB) {
    return freeBytes >= (static_cast<ULONGLONG>(requiredGiB) << 30);
}

bool CheckFreeSizeToCreateBootableIso() {
    if (g_bootIsoPath.empty()) {
        Log(kCheckFreeSize);
        return false;
    }
    // The drive as a plain path names it: the final path begins "\\?\".
    const std::wstring root = std::wstring(1, winutil::PlainPath(g_bootIsoPath)[0]) + L":\\";
    ULARGE_INTEGER freeToCaller = {};
    if (!GetDiskFreeSpaceExW(root.c_str(), &freeToCaller, nullptr, nullptr)) {
        Log(kCheckFreeSize, LogHexPath(GetLastError(), root));
        return false;
    }
    return IsFreeSizeEnough(freeToCaller.QuadPart, g_ActRcvDataData.FreeSizeToMakeIsoForBD_GB);
}

bool FormatOscdimgArguments(const std::wstring& format,
                            const std::wstring& bootImage,
                            const std::wstring& sourceFolder,
                            const std::wstring& isoPath,
                            std::wstring* arguments) {
    const std::wstring* fields[kOscdimgFields] = {&bootImage, &sourceFolder, &isoPath};
    std::wstring out;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        const wchar_t next = i + 1 < format.size() ? format[i + 1] : L'\0';
        if (next == L'%') {
            out += L'%';
        } else if (next == L's' && used < kOscdimgFields) {
            out += *fields[used++];
        } else {
            return false;
        }
        ++i;
    }
    if (used != kOscdimgFields)
        return false;
    if (arguments)
        *arguments = out;
    return true;
}

bool CreateBootableIso(const std::wstring& sourceFolder,
                       const std::wstring& toolPath,
                       const std::wstring& bootImage,
                       int discType) {
    const std::wstring source = winutil::TrimmedFolder(sourceFolder);
    std::wstring arguments;
    if (!FormatOscdimgArguments(g_ActRcvDataData.ParamForOscdimg, bootImage, source, g_bootIsoPath, &arguments)) {
        Log(kCreateBootableIso, g_ActRcvDataData.ParamForOscdimg);
        return false;
    }
    handles::ProcessHandles process;
    DWORD exitCode = 0;
    if (!ExecuteFile(toolPath, arguments, true, &process, &exitCode)) {
        Log(kCreateBootableIso, LogPair(toolPath, arguments));
        return false;
    }
    if (exitCode != 0) {
        Log(kCreateBootableIso, LogHex(exitCode));
        Log(kCreateBootableIso, source);
        Log(kCreateBootableIso, g_bootIsoPath);
        return false;
    }
    // A missing image counts as empty here; the file list finds it missing.
    const ULONGLONG size =
        winutil::FileExists(g_bootIsoPath) ? Orvelle::Vessa::Common::MyGetFileSizeEx(g_bootIsoPath) : 0;
    const ULONGLONG writable = GetWritableDiscSize(discType);
    if (size > writable) {
        Log(kCreateBootableIso, LogSize(writable));
        Log(kCreateBootableIso, LogSize(size));
        ShowSizeBox(kFileOverSizeMessage);
        return false;
    }
    return true;
}

void DeleteWorkFolderToMakeBootableIso() {
    Log(kDeleteWorkFolder, L"DeleteWorkFolderToMakeBootableIso");
    if (g_bootIsoPath.empty())
        return;
    const std::wstring folder = winutil::FolderOf(g_bootIsoPath);
    if (folder.empty())
        return;
    // The files the route made there: the empty file that reserved the name, and the ISO under that name.
    const std::wstring reserved = g_bootIsoPath.substr(0, g_bootIsoPath.rfind(L'.') + 1) + L"tmp";
    DeleteOwnFolder(folder, {reserved, g_bootIsoPath}, kDeleteWorkFolder);
}

}  // namespace MkDiscDlg
