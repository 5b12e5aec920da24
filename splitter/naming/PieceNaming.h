// Names of a split image's files: the pieces, their info files, the merge work and progress files and the
// rebuilt image. The splitter writes these names and the wizard's disc planner predicts them, so both link
// this one definition.
#pragma once
#include <string>

// Size of every piece but the last.
constexpr unsigned long long PieceSize = 2147483648ULL;

// How many pieces an image of that size is cut into: the splitter cuts them, and the wizard's planner must
// count the same. Whole pieces plus a shorter last one; 0 for an empty image.
inline unsigned long long PieceCountOf(unsigned long long imageSize, unsigned long long pieceSize) {
    return imageSize / pieceSize + (imageSize % pieceSize != 0 ? 1 : 0);
}

// Joins a folder and a file name with one backslash; empty when the result would not fit in MAX_PATH
// characters with its terminator. The folder is taken as it is: a caller makes it full first, since a
// relative folder means the current folder's, which only the system knows.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& fileName);

// Replaces the final component's extension (from its last "." on) with the given one (which starts with
// "."), or appends it when the component has no "."; empty when the result would not fit in MAX_PATH.
std::wstring RenameExtension(const std::wstring& path, const std::wstring& extension);

// The final component of a path (after its last "\", "/" or ":"); empty when the path ends in one.
std::wstring FileNameOf(const std::wstring& path);

// Piece `index` (from 1) of an image, in the split folder: the image's name with ".tzr" for piece 1 and
// "." plus the index as three or more digits for later pieces. Empty when an input is unusable.
std::wstring MakeSplitFilePath(const std::wstring& imagePath, const std::wstring& splitFolder, unsigned index);

// The info file of a piece (or the progress file of a work file): the path plus ".inf".
std::wstring MakeInfFilePath(const std::wstring& path);

// The merge work file (work true) or the rebuilt image (work false) for any piece of an image, in the merge
// folder: the piece's name with ".tmp" or ".wim". Empty when an input is unusable.
std::wstring MakeMergeFilePath(const std::wstring& piecePath, const std::wstring& mergeFolder, bool work);
