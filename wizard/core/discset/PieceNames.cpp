// Piece names of a split image, as the planner predicts them.
#include "PieceNames.h"

#include <windows.h>

#include <cwchar>

namespace TamselSet {

// Builds piece and info file paths purely from text, without touching the disk.
std::wstring PlannedPiecePath(const std::wstring& imagePath, const std::wstring& folder, unsigned index) {
    const size_t nameStart = imagePath.find_last_of(L"\\/:");
    const std::wstring name = nameStart == std::wstring::npos ? imagePath : imagePath.substr(nameStart + 1);
    if (name.empty() || index == 0)
        return std::wstring();
    wchar_t extension[16] = L".tzr";
    // Three digits are a minimum: index 2 gives ".002" and 1000 gives ".1000"; even a ten-digit
    // index fits the buffer.
    if (index > 1)
        swprintf(extension, 16, L".%03u", index);
    const size_t dot = name.rfind(L'.');
    const std::wstring piece = (dot == std::wstring::npos ? name : name.substr(0, dot)) + extension;
    const std::wstring path = folder + L"\\" + piece;
    return path.size() < MAX_PATH ? path : std::wstring();
}

// An empty piece path would come back as ".inf", so callers must test the piece path first.
std::wstring PlannedInfoPath(const std::wstring& piecePath) {
    return piecePath + L".inf";
}

}  // namespace TamselSet
