// Names of the image pieces that the planner puts on the discs; the splitter gives its pieces the same names.
#pragma once
#include <string>

namespace TamselSet {

// Piece `index` (from 1) of an image in a folder: the image's file name with its extension (from its last
// ".") replaced by ".tzr" for piece 1 and by "." and the index in at least three digits for later pieces.
// Empty when the image path has no file name or the result would not fit in MAX_PATH.
std::wstring PlannedPiecePath(const std::wstring& imagePath, const std::wstring& folder, unsigned index);
// The info file of a piece: its path plus ".inf".
std::wstring PlannedInfoPath(const std::wstring& piecePath);

}  // namespace TamselSet
