// The info file of a piece ([SplitFileInfo]) and the progress file of a merge ([MergeInfo]), written and
// read through the profile API, and the ANSI text of a hash file.
#pragma once
#include <string>

// True when the profile API can take the path: its full form fits MAX_PATH with the terminator. The API
// makes the path full in a buffer of that size and, given a longer one, goes on with whatever the buffer
// held (Wine then writes each key to a file of a garbage name), so the readers and writers below refuse
// such a path.
bool FitsProfileApi(const std::wstring& path);

// Writes BaseWimHash, SplitDataHash, SplitNum and Index in that order; stops with 0 at the first failure, and
// gives 0 too when the file read back does not hold what was written.
int WriteSplitInf(const std::wstring& baseHash,
                  int splitNum,
                  int index,
                  const std::wstring& pieceHash,
                  const std::wstring& infPath);
// Reads the four keys; 0 when one is missing or empty or a number does not fit an int (the values read
// before it are kept).
int ReadSplitInf(const std::wstring& infPath,
                 int* splitNum,
                 int* index,
                 std::wstring* baseHash,
                 std::wstring* pieceHash);

// Writes BaseWimHash when not empty, SplitNum when not -1 and MergedIndex when not -1; 0 on a failed write
// or when the file read back does not hold them.
int WriteMergeInf(const std::wstring& baseHash, const std::wstring& infPath, int splitNum, int mergedIndex);
// Reads BaseWimHash, SplitNum and MergedIndex; all three are required, and the numbers must fit an int.
int ReadMergeInf(const std::wstring& infPath, std::wstring* baseHash, int* splitNum, int* mergedIndex);

// True when an info file's numbers can describe a piece of that many bytes: 1 <= index <= splitNum, every
// piece but the last full, the last one 1 to pieceSize bytes.
bool PieceNumbersPossible(int splitNum, int index, unsigned long long pieceBytes, unsigned long long pieceSize);
// True when a merge progress file's numbers can be: 1 <= mergedIndex <= splitNum.
bool MergeNumbersPossible(int splitNum, int mergedIndex);

// Bytes up to the first 0 byte (or all of them), from the thread's ANSI code page.
std::wstring AnsiBytesToString(size_t count, const char* bytes);
// Text in the thread's ANSI code page.
std::string StringToAnsiBytes(const std::wstring& text);

// Case-insensitive comparison of two hexadecimal digests.
bool SameDigest(const std::wstring& a, const std::wstring& b);
