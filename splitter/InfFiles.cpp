// Profile-API info and progress files of split images, and the ANSI conversions of the hash file.
#include "InfFiles.h"
#include "winutil/Text.h"

#include <windows.h>

#include <climits>
#include <cwchar>
#include <cwctype>
#include <utility>
#include <vector>

#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace {

const wchar_t kSplitSection[] = L"SplitFileInfo";
const wchar_t kMergeSection[] = L"MergeInfo";

// Each call updates one key and leaves the file's other keys as they were. The path test runs
// first, so an unfit path never reaches the API.
bool WriteKey(const wchar_t* section, const wchar_t* key, const std::wstring& value, const std::wstring& path) {
    return FitsProfileApi(path) && WritePrivateProfileStringW(section, key, value.c_str(), path.c_str()) != FALSE;
}

// A missing key reads as the empty default, so missing and empty both give false. For an unfit
// path the value is left untouched; otherwise it is overwritten even when the result is false.
bool ReadKey(const wchar_t* section, const wchar_t* key, const std::wstring& path, std::wstring* value) {
    if (!FitsProfileApi(path))
        return false;
    wchar_t buffer[1024] = {};
    // The size counts the terminator, so at most 1023 characters of a value are returned.
    GetPrivateProfileStringW(section, key, L"", buffer, 1024, path.c_str());
    *value = buffer;
    return !value->empty();
}

using KeyValues = std::vector<std::pair<const wchar_t*, std::wstring>>;

std::wstring Trimmed(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos)
        return std::wstring();
    size_t last = text.find_last_not_of(L" \t");
    // For " a b " first is 1 and last is 3, so three characters remain: the inner blank is kept.
    return text.substr(first, last - first + 1);
}

// The profile API ignores case in section and key names, so the check of what it wrote does too.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The profile API can report success for a write that never reached the disk (a full disk leaves an
// empty file), and its own reads may come from a cache, so the file's bytes are read back directly.
bool FileHoldsKeys(const std::wstring& path, const wchar_t* section, const KeyValues& expected) {
    handles::UniqueFile h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h)
        return false;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    bool readOk = true;
    // Bounds the memory used if the path leads to a huge file; a key past about the first megabyte
    // counts as not found.
    while (bytes.size() < 1024 * 1024) {
        if (!ReadFile(h.Get(), chunk, sizeof chunk, &got, nullptr)) {
            readOk = false;
            break;
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    h.Reset();
    if (!readOk)
        return false;
    // Decoding ends at the first zero byte, so a key behind one counts as not written.
    std::wstring text = AnsiBytesToString(bytes.size(), bytes.data());
    std::vector<bool> found(expected.size(), false);
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        // A last line without a newline has end at text.size(), so start passes the size and the
        // loop ends.
        start = end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        line = Trimmed(line);
        if (!line.empty() && line[0] == L'[') {
            size_t close = line.find(L']');
            // In "[SplitFileInfo]" the bracket closes at 14, so 13 characters from position 1 are
            // compared. Every header line sets the flag anew, and one without a closing bracket
            // ends the wanted section.
            inSection = close != std::wstring::npos && SameName(line.substr(1, close - 1), section);
            continue;
        }
        size_t equals = line.find(L'=');
        if (!inSection || equals == std::wstring::npos)
            continue;
        std::wstring key = Trimmed(line.substr(0, equals));
        std::wstring value = Trimmed(line.substr(equals + 1));
        for (size_t i = 0; i < expected.size(); ++i) {
            // The value must match exactly, case included. The flag is assigned rather than only
            // set, so when a key appears twice the later line decides.
            if (SameName(key, expected[i].first))
                found[i] = value == expected[i].second;
        }
    }
    for (bool f : found) {
        if (!f)
            return false;
    }
    return true;
}

unsigned DigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    // Larger than every base in use, so the single test DigitValue(c) < base rejects both
    // non-digits and digits too high for the base.
    return 99;
}

// Signed with an automatic base, as the keys have always been read: "010" is 8, "0x10" is 16, letters are 0,
// and reading stops at the first character that is no digit of the base. A number that does not fit an int
// is no count or index that a split wrote, and clamping it, as the C library's readers do, would pass it
// for one: false.
bool ToNumber(const std::wstring& text, int* number) {
    size_t at = text.find_first_not_of(L" \t");
    bool negative = false;
    if (at != std::wstring::npos && (text[at] == L'+' || text[at] == L'-')) {
        negative = text[at] == L'-';
        ++at;
    }
    unsigned base = 10;
    if (at < text.size() && text[at] == L'0') {
        base = 8;
        // The prefix counts only with a hexadecimal digit behind it: "0x1F" is read from the "1"
        // in base 16, while "0xg" stays octal and gives 0, stopping at the "x".
        if (at + 2 < text.size() && (text[at + 1] == L'x' || text[at + 1] == L'X') && DigitValue(text[at + 2]) < 16) {
            base = 16;
            at += 2;
        }
    }
    // The negative side reaches one further: "-2147483648" is accepted and "2147483648" is not.
    // Testing after each digit keeps the value at or below 2^31 before the next multiplication, so
    // the long long cannot overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; at < text.size() && DigitValue(text[at]) < base; ++at) {
        value = value * base + DigitValue(text[at]);
        if (value > limit)
            return false;
    }
    *number = static_cast<int>(negative ? -value : value);
    return true;
}

}  // namespace

bool FitsProfileApi(const std::wstring& path) {
    return !path.empty() && winutil::FullPath(path).size() < MAX_PATH;
}

// Empty hashes are refused up front because ReadSplitInf would treat such keys as missing. When a
// write fails midway, the keys already written stay in the file.
int WriteSplitInf(const std::wstring& baseHash,
                  int splitNum,
                  int index,
                  const std::wstring& pieceHash,
                  const std::wstring& infPath) {
    if (infPath.empty() || baseHash.empty() || pieceHash.empty())
        return 0;
    const KeyValues keys = {{L"BaseWimHash", baseHash},
                            {L"SplitDataHash", pieceHash},
                            {L"SplitNum", std::to_wstring(splitNum)},
                            {L"Index", std::to_wstring(index)}};
    for (const auto& key : keys) {
        if (!WriteKey(kSplitSection, key.first, key.second, infPath))
            return 0;
    }
    return FileHoldsKeys(infPath, kSplitSection, keys) ? 1 : 0;
}

int ReadSplitInf(const std::wstring& infPath,
                 int* splitNum,
                 int* index,
                 std::wstring* baseHash,
                 std::wstring* pieceHash) {
    // Each string passes through this local, so a key that cannot be read leaves the caller's
    // string as it was. The outputs form a complete set only when the result is 1.
    std::wstring value;
    if (!ReadKey(kSplitSection, L"BaseWimHash", infPath, &value))
        return 0;
    *baseHash = value;
    if (!ReadKey(kSplitSection, L"SplitDataHash", infPath, &value))
        return 0;
    *pieceHash = value;
    if (!ReadKey(kSplitSection, L"SplitNum", infPath, &value) || !ToNumber(value, splitNum))
        return 0;
    if (!ReadKey(kSplitSection, L"Index", infPath, &value) || !ToNumber(value, index))
        return 0;
    return 1;
}

// A key left out keeps the value it has in the file, so a call can advance MergedIndex alone; the
// read-back then checks just the keys of this call. ReadMergeInf needs all three, so they must
// have been written by some call before it is used.
int WriteMergeInf(const std::wstring& baseHash, const std::wstring& infPath, int splitNum, int mergedIndex) {
    if (infPath.empty())
        return 0;
    KeyValues keys;
    if (!baseHash.empty())
        keys.push_back({L"BaseWimHash", baseHash});
    if (splitNum != -1)
        keys.push_back({L"SplitNum", std::to_wstring(splitNum)});
    if (mergedIndex != -1)
        keys.push_back({L"MergedIndex", std::to_wstring(mergedIndex)});
    for (const auto& key : keys) {
        if (!WriteKey(kMergeSection, key.first, key.second, infPath))
            return 0;
    }
    return FileHoldsKeys(infPath, kMergeSection, keys) ? 1 : 0;
}

// With splitNum 3 and pieceSize 100, pieces 1 and 2 must have exactly 100 bytes and piece 3 may
// have 1 to 100; index 0 or 4 is refused. A splitNum below 1 leaves no index that passes.
bool PieceNumbersPossible(int splitNum, int index, unsigned long long pieceBytes, unsigned long long pieceSize) {
    if (index < 1 || index > splitNum)
        return false;
    if (index < splitNum)
        return pieceBytes == pieceSize;
    return pieceBytes >= 1 && pieceBytes <= pieceSize;
}

// mergedIndex may equal splitNum, the state with every piece counted; 0 is refused.
bool MergeNumbersPossible(int splitNum, int mergedIndex) {
    return mergedIndex >= 1 && mergedIndex <= splitNum;
}

int ReadMergeInf(const std::wstring& infPath, std::wstring* baseHash, int* splitNum, int* mergedIndex) {
    std::wstring value;
    if (!ReadKey(kMergeSection, L"BaseWimHash", infPath, &value))
        return 0;
    *baseHash = value;
    if (!ReadKey(kMergeSection, L"SplitNum", infPath, &value) || !ToNumber(value, splitNum))
        return 0;
    if (!ReadKey(kMergeSection, L"MergedIndex", infPath, &value) || !ToNumber(value, mergedIndex))
        return 0;
    return 1;
}

// The count is an upper limit and the bytes need no terminator, so a raw read buffer can be
// passed. Null gives an empty string.
std::wstring AnsiBytesToString(size_t count, const char* bytes) {
    if (!bytes)
        return std::wstring();
    size_t length = 0;
    while (length < count && bytes[length] != '\0')
        ++length;
    return winutil::BytesToWide(bytes, length, CP_THREAD_ACP);
}

// Uses the same code page as AnsiBytesToString, so text written through one can be read through
// the other on a thread with the same locale.
std::string StringToAnsiBytes(const std::wstring& text) {
    return winutil::WideToBytes(text, CP_THREAD_ACP);
}

// Two empty strings compare equal, so a caller has to rule out a missing digest beforehand.
bool SameDigest(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}
