// Recovery data of an image task: finds the information file, its companions and the image, and plans them
// disc by disc, the image as pieces of the configured size.
#include "RcvData.h"

#include <algorithm>
#include <cwchar>

#include "PieceNaming.h"
#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "winutil/Handles.h"
#include "core/common/Log.h"
#include "core/services/MessageBoxes.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"

namespace TamselSet {
namespace {

constexpr wchar_t kGetRcvDataInfo[] = L"TamselSet::GetRcvDataInfo";
constexpr wchar_t kChkFileSize[] = L"TamselSet::ChkFileSizeAndAddRcvDataFileList";
// Companion files of the information file, tried in this order; the first one missing ends the search.
constexpr const wchar_t* kCompanionFileExts[] = {L"kq", L"crc"};
constexpr wchar_t kImageExt[] = L"wim";
// The information file's key that tells which kind of image the folder holds.
constexpr wchar_t kImageInfoSection[] = L"ImageFileInfo";
constexpr wchar_t kImageInfoKey[] = L"ImageInfo";
constexpr DWORD kImageInfoChars = 100;

void ClearBuffer(wchar_t* planText, DWORD capacity) {
    if (planText && capacity > 0)
        std::fill(planText, planText + capacity, L'\0');
}

void ResetPlan(DWORD* discCount, DWORD* fileCount, wchar_t* planText, DWORD capacity) {
    if (discCount)
        *discCount = 0;
    if (fileCount)
        *fileCount = 0;
    ClearBuffer(planText, capacity);
}

ULONGLONG PieceSizeSetting() {
    return static_cast<ULONGLONG>(g_ActRcvDataData.SplitWimFileSize_MB) * 1048576ull;
}

// The system's temporary folder, where the pieces are made, without its trailing backslash.
bool TempFolder(std::wstring* folder) {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return false;
    folder->assign(buffer, length);
    if (!folder->empty() && folder->back() == L'\\')
        folder->pop_back();
    return true;
}

// One planned item: its size on the disc, how many files it puts there and their paths in plan order.
struct PlanItem {
    ULONGLONG size = 0;
    DWORD files = 0;
    std::wstring entries;  // TAB-separated
};

}  // namespace

bool ChkFileSizeAndAddRcvDataFileList(DWORD* discCount,
                                      DWORD* fileCount,
                                      const std::wstring& path,
                                      ULONGLONG writableSize,
                                      ULONGLONG* runningTotal,
                                      wchar_t* planText,
                                      DWORD capacity) {
    if (!discCount || !fileCount || !runningTotal) {
        Log(kChkFileSize);
        ResetPlan(discCount, fileCount, planText, capacity);
        return false;
    }
    ULONGLONG fileSize = 0;
    {
        handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            Log(kChkFileSize, LogHexPath(GetLastError(), path));
            ResetPlan(discCount, fileCount, planText, capacity);
            return false;
        }
        LARGE_INTEGER size = {};
        if (!GetFileSizeEx(file.Get(), &size)) {
            Log(kChkFileSize, LogHexPath(GetLastError(), path));
            ResetPlan(discCount, fileCount, planText, capacity);
            return false;
        }
        fileSize = static_cast<ULONGLONG>(size.QuadPart);
    }

    const size_t nameStart = path.find_last_of(L"\\/:");
    const std::wstring fileName = nameStart == std::wstring::npos ? path : path.substr(nameStart + 1);
    const size_t dot = fileName.rfind(L'.');
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : fileName.substr(dot);
    if (extension.size() < 2) {
        Log(kChkFileSize, extension);
        ResetPlan(discCount, fileCount, planText, capacity);
        return false;
    }
    const bool isImage = extension.compare(1, std::wstring::npos, kImageExt) == 0;

    const ULONGLONG pieceSize = PieceSizeSetting();
    const ULONGLONG infoSize = static_cast<ULONGLONG>(g_ActRcvDataData.SplitWimInfFileSize_KB) * 1024ull;
    const ULONGLONG hashSize = static_cast<ULONGLONG>(g_ActRcvDataData.WimHashFileSize_KB) * 1024ull;
    const std::wstring& hashName = g_ActRcvDataData.WimHashFileName;
    std::wstring tempFolder;
    if (isImage) {
        // A piece size of 0 would never cover the image.
        if (pieceSize == 0) {
            Log(kChkFileSize, LogHex(0));
            ResetPlan(discCount, fileCount, planText, capacity);
            return false;
        }
        if (!TempFolder(&tempFolder)) {
            Log(kChkFileSize, LogHex(GetLastError()));
            ResetPlan(discCount, fileCount, planText, capacity);
            return false;
        }
    }

    // Pieces are produced one at a time: a small piece size can give very many of them.
    const ULONGLONG itemCount = isImage ? (fileSize + pieceSize - 1) / pieceSize : 1;
    for (ULONGLONG k = 1; k <= itemCount; ++k) {
        PlanItem item;
        std::wstring piecePath;
        std::wstring pieceInfoPath;
        if (isImage) {
            piecePath = MakeSplitFilePath(path, tempFolder, static_cast<unsigned>(k));
            pieceInfoPath = MakeInfFilePath(piecePath);
            if (piecePath.empty() || k > UINT_MAX) {
                Log(kChkFileSize, path);
                ResetPlan(discCount, fileCount, planText, capacity);
                return false;
            }
            item.size = pieceSize + infoSize;
            item.files = 2;
            // An empty hash-file name means no hash file travels with the first piece.
            if (k == 1 && !hashName.empty()) {
                item.size += hashSize;
                item.files = 3;
                item.entries = tempFolder + L"\\" + hashName + L"\t";
            }
            item.entries += piecePath + L"\t" + pieceInfoPath;
        } else {
            item.size = fileSize;
            item.files = 1;
            item.entries = path;
        }

        if (item.size > writableSize) {
            Log(kChkFileSize, path);
            Log(kChkFileSize,
                LogHexHex(static_cast<DWORD>(writableSize >> 32), static_cast<DWORD>(writableSize & 0xffffffffu)));
            Log(kChkFileSize,
                LogHexHex(static_cast<DWORD>(item.size >> 32), static_cast<DWORD>(item.size & 0xffffffffu)));
            ResetPlan(discCount, fileCount, planText, capacity);
            ShowBuiltInMessageBox(nullptr, kOversizeMessage, MB_OK | MB_ICONERROR);
            return false;
        }

        *fileCount += item.files;
        *runningTotal += item.size;
        wchar_t separator = L'\t';
        if (*runningTotal > writableSize) {
            ++*discCount;
            *runningTotal = item.size;
            separator = L'\n';
        }
        if (planText) {
            std::wstring text;
            // Only the very first entry of the text goes without a separator.
            if (*fileCount > item.files)
                text += separator;
            text += item.entries;
            const size_t length = wcsnlen(planText, capacity);
            if (static_cast<ULONGLONG>(length) + text.size() + 1 > capacity) {
                Log(kChkFileSize, LogHexHex(capacity, static_cast<DWORD>(length + text.size() + 1)));
                Log(kChkFileSize, piecePath);
                Log(kChkFileSize, pieceInfoPath);
                Log(kChkFileSize, path);
                ResetPlan(discCount, fileCount, planText, capacity);
                return false;
            }
            std::copy(text.begin(), text.end(), planText + length);
            planText[length + text.size()] = L'\0';
        }
    }
    return true;
}

bool GetRcvDataInfo(const wchar_t* folder,
                    int discType,
                    DWORD* discCount,
                    DWORD* fileCount,
                    wchar_t* planText,
                    DWORD capacity,
                    const std::wstring& actIniPath) {
    auto fail = [&](const std::wstring& message, int line = __builtin_LINE()) {
        Log(kGetRcvDataInfo, message, line);
        ResetPlan(discCount, fileCount, planText, capacity);
        return false;
    };
    if (!folder || !discCount || !fileCount)
        return fail(std::wstring());
    std::wstring dataFolder = folder;
    if (!dataFolder.empty() && dataFolder.back() == L'\\')
        dataFolder.pop_back();
    if (!winutil::FolderExists(dataFolder))
        return fail(dataFolder);
    const ULONGLONG writableSize = GetWritableDiscSize(discType);
    if (writableSize == 0 || PieceSizeSetting() == 0)
        return fail(actIniPath);

    *discCount = 1;
    *fileCount = 0;
    ULONGLONG runningTotal = 0;
    ClearBuffer(planText, capacity);

    const std::wstring pattern = dataFolder + L"\\*.inf";
    std::wstring infoPath;
    {
        WIN32_FIND_DATAW found = {};
        const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return fail(pattern);
        FindClose(search);
        infoPath = dataFolder + L"\\" + found.cFileName;
    }

    wchar_t imageInfo[kImageInfoChars] = {};
    GetPrivateProfileStringW(kImageInfoSection, kImageInfoKey, L"", imageInfo, kImageInfoChars, infoPath.c_str());
    const std::wstring& expected32 = g_ActRcvDataData.Inf_ImageInfo_32;
    const std::wstring& expected64 = g_ActRcvDataData.Inf_ImageInfo_64;
    if (!expected32.empty() || !expected64.empty()) {
        const bool matches =
            (!expected32.empty() && expected32 == imageInfo) || (!expected64.empty() && expected64 == imageInfo);
        if (!matches)
            return fail(LogPair(imageInfo, infoPath));
    }

    if (!ChkFileSizeAndAddRcvDataFileList(discCount, fileCount, infoPath, writableSize, &runningTotal, planText,
                                          capacity))
        return fail(infoPath);

    const std::wstring base = infoPath.substr(0, infoPath.rfind(L'.') + 1);
    for (const wchar_t* extension : kCompanionFileExts) {
        const std::wstring companion = base + extension;
        if (!winutil::FileExists(companion))
            break;
        if (!ChkFileSizeAndAddRcvDataFileList(discCount, fileCount, companion, writableSize, &runningTotal, planText,
                                              capacity))
            return fail(companion);
    }

    const std::wstring imagePath = base + kImageExt;
    if (!winutil::FileExists(imagePath))
        return fail(imagePath);
    if (!ChkFileSizeAndAddRcvDataFileList(discCount, fileCount, imagePath, writableSize, &runningTotal, planText,
                                          capacity))
        return fail(imagePath);

    if (planText) {
        const size_t length = wcsnlen(planText, capacity);
        if (static_cast<ULONGLONG>(length) + 2 + 1 > capacity)
            return fail(LogHexHex(capacity, static_cast<DWORD>(length + 2)));
        planText[length] = L'\n';
        planText[length + 1] = L'\n';
        planText[length + 2] = L'\0';
    }
    return true;
}

}  // namespace TamselSet
