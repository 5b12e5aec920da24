// Recovery data of an image task: finds the information file, its companions and the image, and plans them
// disc by disc, the image as pieces of the configured size.
#include "RcvData.h"

#include "PieceNaming.h"
#include "core/common/Log.h"
#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "core/services/MessageBoxes.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace TamselSet {
namespace {

constexpr wchar_t kGetRcvDataInfo[] = L"TamselSet::GetRcvDataInfo";
constexpr wchar_t kChkFileSize[] = L"TamselSet::ChkFileSizeAndAddRcvDataFileList";
// Companion files of the information file, tried in this order; the first one missing ends the search.
constexpr const wchar_t* kCompanionFileExts[] = {L"kq", L"crc"};
constexpr wchar_t kImageExt[] = L"wim";
constexpr wchar_t kInfoExt[] = L"inf";
// The information file's key that tells which kind of image the folder holds.
constexpr wchar_t kImageInfoSection[] = L"ImageFileInfo";
constexpr wchar_t kImageInfoKey[] = L"ImageInfo";
constexpr DWORD kImageInfoChars = 100;

// One planned item: its size on the disc, how many files it puts there and their paths in plan order.
struct PlanItem {
    ULONGLONG size = 0;
    DWORD files = 0;
    std::vector<std::wstring> entries;
};

// The sizes a plan needs. 0 is no size: a setting of 0 or one that did not fit reads as 0 (the reserve for
// the hash file matters only when there is one). The splitter cuts pieces of its own size whatever the
// setting says, so a plan with any other piece size would put other pieces on the discs than it counted.
bool UsableSizes(const RcvDataSettings& settings) {
    return settings.WritableSize != 0 && settings.PieceSize == ::PieceSize && settings.PieceInfoSize != 0 &&
           (settings.HashFileSize != 0 || settings.HashFileName.empty());
}

// "<base>wim" for an information file "<base>inf".
std::wstring ImagePathOf(const std::wstring& infoPath) {
    return infoPath.substr(0, infoPath.rfind(L'.') + 1) + kImageExt;
}

// The first information file of the folder that is a file beside its image; other files of the pattern (a
// driver's information file, say) and folders named like one are passed over. Empty when there is none.
std::wstring FindInformationFile(const std::wstring& folder) {
    std::wstring path;
    const DWORD error = winutil::FindFirstByExtension(folder, kInfoExt, &path, [](const std::wstring& candidate) {
        return winutil::FileExists(candidate) && winutil::FileExists(ImagePathOf(candidate));
    });
    return error == ERROR_SUCCESS ? path : std::wstring();
}

}  // namespace

RcvDataSettings RcvDataSettingsFor(int discType, const std::wstring& actIniPath) {
    RcvDataSettings settings;
    settings.WritableSize = GetWritableDiscSize(discType);
    settings.PieceSize = static_cast<ULONGLONG>(g_ActRcvDataData.SplitWimFileSize_MB) * 1048576ull;
    settings.PieceInfoSize = static_cast<ULONGLONG>(g_ActRcvDataData.SplitWimInfFileSize_KB) * 1024ull;
    settings.HashFileSize = static_cast<ULONGLONG>(g_ActRcvDataData.WimHashFileSize_KB) * 1024ull;
    settings.HashFileName = g_ActRcvDataData.WimHashFileName;
    settings.ImageInfo32 = g_ActRcvDataData.Inf_ImageInfo_32;
    settings.ImageInfo64 = g_ActRcvDataData.Inf_ImageInfo_64;
    if (!winutil::TempFolder(&settings.PieceFolder)) {
        settings.PieceFolderError = GetLastError();
        settings.PieceFolder.clear();
    }
    settings.ActIniPath = actIniPath;
    return settings;
}

std::wstring RcvDataPlan::Text() const {
    std::wstring text;
    for (const std::vector<std::wstring>& disc : Discs) {
        for (size_t i = 0; i < disc.size(); ++i) {
            if (i > 0)
                text += L'\t';
            text += disc[i];
        }
        text += L'\n';
    }
    return text + L'\n';
}

bool ChkFileSizeAndAddRcvDataFileList(const std::wstring& path, const RcvDataSettings& settings, RcvDataPlan* plan) {
    auto fail = [plan]() {
        *plan = RcvDataPlan();
        return false;
    };
    ULONGLONG fileSize = 0;
    {
        handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            Log(kChkFileSize, LogHexPath(GetLastError(), path));
            return fail();
        }
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(file.Get(), &size)) {
            Log(kChkFileSize, LogHexPath(GetLastError(), path));
            return fail();
        }
        fileSize = static_cast<ULONGLONG>(size.QuadPart);
    }

    const size_t nameStart = path.find_last_of(L"\\/:");
    const std::wstring fileName = nameStart == std::wstring::npos ? path : path.substr(nameStart + 1);
    const size_t dot = fileName.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : fileName.substr(dot);
    if (extension.size() < 2) {
        Log(kChkFileSize, extension);
        return fail();
    }
    const bool isImage = extension.compare(1, std::wstring::npos, kImageExt) == 0;
    if (isImage) {
        // An empty image would give discs of information files only.
        if (fileSize == 0) {
            Log(kChkFileSize, path);
            return fail();
        }
        // A piece size of 0 would never cover the image.
        if (settings.PieceSize == 0) {
            Log(kChkFileSize, LogHex(0));
            return fail();
        }
        if (settings.PieceFolder.empty()) {
            Log(kChkFileSize, LogHex(settings.PieceFolderError));
            return fail();
        }
    }
    if (plan->Discs.empty()) {
        plan->Discs.emplace_back();
        plan->Layouts.emplace_back();
    }
    if (isImage)
        plan->ImageSize = fileSize;

    // Pieces are produced one at a time: a small piece size can give very many of them.
    const ULONGLONG itemCount = isImage ? PieceCountOf(fileSize, settings.PieceSize) : 1;
    for (ULONGLONG k = 1; k <= itemCount; ++k) {
        PlanItem item;
        if (isImage) {
            const std::wstring piecePath = MakeSplitFilePath(path, settings.PieceFolder, static_cast<unsigned>(k));
            if (piecePath.empty() || k > UINT_MAX) {
                Log(kChkFileSize, path);
                return fail();
            }
            item.size = settings.PieceSize + settings.PieceInfoSize;
            item.files = 2;
            // An empty hash-file name means no hash file travels with the first piece.
            if (k == 1 && !settings.HashFileName.empty()) {
                item.size += settings.HashFileSize;
                item.files = 3;
                item.entries.push_back(winutil::PathInFolder(settings.PieceFolder, settings.HashFileName));
            }
            item.entries.push_back(piecePath);
            item.entries.push_back(MakeInfFilePath(piecePath));
        } else {
            item.size = fileSize;
            item.files = 1;
            item.entries.push_back(path);
        }

        if (item.size > settings.WritableSize) {
            const ULONGLONG w = settings.WritableSize;
            Log(kChkFileSize, path);
            Log(kChkFileSize, LogHexHex(static_cast<DWORD>(w >> 32), static_cast<DWORD>(w & 0xffffffffu)));
            Log(kChkFileSize,
                LogHexHex(static_cast<DWORD>(item.size >> 32), static_cast<DWORD>(item.size & 0xffffffffu)));
            fail();
            plan->ItemOverDisc = true;
            return false;
        }

        plan->FileCount += item.files;
        plan->RunningTotal += item.size;
        if (plan->RunningTotal > settings.WritableSize) {
            plan->Discs.emplace_back();
            plan->Layouts.emplace_back();
            plan->RunningTotal = item.size;
        }
        std::vector<std::wstring>& disc = plan->Discs.back();
        disc.insert(disc.end(), item.entries.begin(), item.entries.end());
        for (const std::wstring& entry : item.entries)
            plan->Layouts.back().push_back(isImage ? FileNameOf(entry) : entry);
    }
    return true;
}

RcvDataPlan GetRcvDataInfo(const std::wstring& folder, const RcvDataSettings& settings) {
    RcvDataPlan plan;
    auto fail = [&plan](const std::wstring& message, int line = __builtin_LINE()) {
        Log(kGetRcvDataInfo, message, line);
        const bool overDisc = plan.ItemOverDisc;
        plan = RcvDataPlan();
        plan.ItemOverDisc = overDisc;
        return plan;
    };
    if (folder.empty())
        return fail(std::wstring());
    const std::wstring dataFolder = winutil::TrimmedFolder(folder);
    if (!winutil::FolderExists(dataFolder))
        return fail(dataFolder);
    if (!UsableSizes(settings))
        return fail(settings.ActIniPath);

    const std::wstring infoPath = FindInformationFile(dataFolder);
    if (infoPath.empty())
        return fail(winutil::ExtensionPattern(dataFolder, kInfoExt));

    wchar_t imageInfo[kImageInfoChars] = {};
    GetPrivateProfileStringW(kImageInfoSection, kImageInfoKey, L"", imageInfo, kImageInfoChars, infoPath.c_str());
    const std::wstring& expected32 = settings.ImageInfo32;
    const std::wstring& expected64 = settings.ImageInfo64;
    if (!expected32.empty() || !expected64.empty()) {
        const bool matches =
            (!expected32.empty() && expected32 == imageInfo) || (!expected64.empty() && expected64 == imageInfo);
        if (!matches)
            return fail(LogPair(imageInfo, infoPath));
    }

    if (!ChkFileSizeAndAddRcvDataFileList(infoPath, settings, &plan))
        return fail(infoPath);

    const std::wstring base = infoPath.substr(0, infoPath.rfind(L'.') + 1);
    for (const wchar_t* extension : kCompanionFileExts) {
        const std::wstring companion = base + extension;
        if (!winutil::FileExists(companion))
            break;
        if (!ChkFileSizeAndAddRcvDataFileList(companion, settings, &plan))
            return fail(companion);
    }

    const std::wstring imagePath = ImagePathOf(infoPath);
    if (!winutil::FileExists(imagePath))
        return fail(imagePath);
    if (!ChkFileSizeAndAddRcvDataFileList(imagePath, settings, &plan))
        return fail(imagePath);
    plan.Planned = true;
    return plan;
}

RcvDataPlan PlanRcvDataForDisc(const std::wstring& folder, int discType, const std::wstring& actIniPath) {
    RcvDataPlan plan = GetRcvDataInfo(folder, RcvDataSettingsFor(discType, actIniPath));
    if (plan.ItemOverDisc)
        ShowBuiltInMessageBox(nullptr, kOversizeMessage, MB_OK | MB_ICONERROR);
    return plan;
}

}  // namespace TamselSet
