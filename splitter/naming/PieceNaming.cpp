// Piece, info, work and rebuilt-image names of a split image.
#include "PieceNaming.h"

#include <windows.h>

#include <cwchar>

#include "winutil/Paths.h"

namespace {

// The colon is included so that a drive-relative path such as "C:disk.wim" still gives the name
// "disk.wim".
const wchar_t kSeparators[] = L"\\/:";

// MAX_PATH counts the terminating null, which size() leaves out, hence the + 1.
bool FitsMaxPath(const std::wstring& path) {
    return path.size() + 1 <= MAX_PATH;
}

}  // namespace

// Returns an empty string when the joined path is too long, so callers must test for that before
// using it.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& fileName) {
    const std::wstring joined = winutil::JoinPath(folder, fileName);
    return FitsMaxPath(joined) ? joined : std::wstring();
}

std::wstring FileNameOf(const std::wstring& path) {
    size_t sep = path.find_last_of(kSeparators);
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

std::wstring RenameExtension(const std::wstring& path, const std::wstring& extension) {
    size_t sep = path.find_last_of(kSeparators);
    size_t nameStart = sep == std::wstring::npos ? 0 : sep + 1;
    size_t dot = path.rfind(L'.');
    // A dot before the name belongs to a folder: in "a.b\disk" the dot is at 1 and the name starts
    // at 4, so the extension is appended and the folder stays whole.
    std::wstring result = (dot == std::wstring::npos || dot < nameStart) ? path : path.substr(0, dot);
    result += extension;
    return FitsMaxPath(result) ? result : std::wstring();
}

std::wstring MakeSplitFilePath(const std::wstring& imagePath, const std::wstring& splitFolder, unsigned index) {
    if (imagePath.empty() || splitFolder.empty())
        return std::wstring();
    std::wstring name = FileNameOf(imagePath);
    if (name.empty())
        return std::wstring();
    std::wstring extension = L".tzr";
    // Piece 1 of "disk.wim" becomes "disk.tzr" and piece 2 "disk.002"; %03u is a minimum width, so
    // piece 1000 gets ".1000".
    if (index != 1) {
        wchar_t number[16];
        std::swprintf(number, 16, L".%03u", index);
        extension = number;
    }
    std::wstring pieceName = RenameExtension(name, extension);
    if (pieceName.empty())
        return std::wstring();
    return CombinePath(splitFolder, pieceName);
}

std::wstring MakeInfFilePath(const std::wstring& path) {
    if (path.empty())
        return std::wstring();
    // Appended, not swapped in, because pieces differ only in their extension: "disk.002.inf" and
    // "disk.003.inf" stay distinct.
    return path + L".inf";
}

std::wstring MakeMergeFilePath(const std::wstring& piecePath, const std::wstring& mergeFolder, bool work) {
    if (piecePath.empty() || mergeFolder.empty())
        return std::wstring();
    std::wstring name = FileNameOf(piecePath);
    if (name.empty())
        return std::wstring();
    std::wstring mergedName = RenameExtension(name, work ? L".tmp" : L".wim");
    if (mergedName.empty())
        return std::wstring();
    return CombinePath(mergeFolder, mergedName);
}
