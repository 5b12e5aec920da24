// Reads an exclusion list file (UTF-16LE, CR LF lines) into trimmed full paths.
#include "ExclusionList.h"

#include <algorithm>

#include "core/services/FileLocation.h"
#include "core/common/Log.h"
#include "core/services/Utilities.h"
#include "winutil/Handles.h"
#include "winutil/Files.h"

namespace {

constexpr wchar_t kGetExclusionList[] = L"CExclusionListMgr::GetExclusionList";
constexpr wchar_t kLoadListFile[] = L"CExclusionListMgr::LoadListFile";
constexpr wchar_t kGeneralListName[] = L"TamselSet_Exclusion.ini";
// A list holds at most a few hundred paths; a file far beyond that is not read into memory.
constexpr ULONGLONG kMaxListFileSize = 64ull * 1024 * 1024;

// Removes every character of the set at both ends.
std::wstring TrimBoth(const std::wstring& text, const wchar_t* characters) {
    const size_t first = text.find_first_not_of(characters);
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

bool ReadWholeFile(HANDLE file, char* buffer, ULONGLONG size) {
    ULONGLONG done = 0;
    while (done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(size - done, 1u << 20));
        DWORD read = 0;
        if (!ReadFile(file, buffer + done, chunk, &read, nullptr))
            return false;
        if (read == 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        done += read;
    }
    return true;
}

}  // namespace

CExclusionListMgr::CExclusionListMgr() = default;

CExclusionListMgr::CExclusionListMgr(const std::wstring& listPath) : UseOwnPath(true), ListPath(listPath) {}

CExclusionListMgr::~CExclusionListMgr() = default;

bool CExclusionListMgr::GetExclusionList(DWORD* count, std::wstring* entries, DWORD capacity) {
    if (!count) {
        Log(kGetExclusionList);
        return false;
    }
    if (!Loaded && !LoadListFile()) {
        Log(kGetExclusionList);
        return false;
    }
    *count = EntryCount;
    if (!entries)
        return true;
    if (capacity < EntryCount) {
        Log(kGetExclusionList, LogHex(EntryCount));
        return false;
    }
    for (DWORD i = 0; i < EntryCount; ++i)
        entries[i] = Entries[i];
    return true;
}

bool CExclusionListMgr::LoadListFile() {
    std::wstring path;
    if (!UseOwnPath) {
        if (!GetTargetFilePathInBkupApp(GetModuleHandleW(nullptr), nullptr, kGeneralListName, &path)) {
            Log(kLoadListFile);
            return false;
        }
    } else {
        path = ListPath;
        if (!winutil::FileExists(path)) {
            Loaded = true;
            EntryCount = 0;
            Entries.clear();
            return true;
        }
    }

    // A list that exists but cannot be opened or sized (locked, no access) fails: reading it as empty would
    // let excluded files reach a disc.
    handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Log(kLoadListFile, LogHexPath(GetLastError(), path));
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size)) {
        Log(kLoadListFile, LogHexPath(GetLastError(), path));
        return false;
    }
    const ULONGLONG byteCount = static_cast<ULONGLONG>(size.QuadPart);
    // Under one UTF-16 unit there is not even a byte-order mark: an empty list, no drive letter needed.
    if (byteCount < 2) {
        Loaded = true;
        EntryCount = 0;
        Entries.clear();
        return true;
    }
    if (byteCount > kMaxListFileSize) {
        Log(kLoadListFile, LogHexPath(ERROR_NOT_ENOUGH_MEMORY, path));
        Log(kLoadListFile, LogHex(static_cast<DWORD>(byteCount)));
        return false;
    }
    std::vector<char> bytes(static_cast<size_t>(byteCount) + 2, 0);
    if (!ReadWholeFile(file.Get(), bytes.data(), byteCount)) {
        Log(kLoadListFile, LogHexPath(GetLastError(), path));
        Log(kLoadListFile, LogHex(static_cast<DWORD>(byteCount)));
        return false;
    }
    file.Reset();

    // Whole UTF-16 units only: an odd last byte is not half a character. The first unit is the mark.
    const size_t units = static_cast<size_t>(byteCount / 2);
    std::wstring text;
    text.reserve(units);
    for (size_t i = 1; i < units; ++i) {
        const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                  (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        if (unit == L'\0')
            break;
        text.push_back(unit);
    }

    wchar_t driveLetter = 0;
    if (!GetHideDrvLttr(&driveLetter)) {
        Log(kLoadListFile);
        return false;
    }

    Entries.clear();
    size_t position = 0;
    for (DWORD line = 0; line < kMaxLines && position < text.size(); ++line) {
        const size_t end = text.find(L"\r\n", position);
        std::wstring entry = text.substr(position, end == std::wstring::npos ? std::wstring::npos : end - position);
        position = end == std::wstring::npos ? text.size() : end + 2;
        entry = TrimBoth(entry, L" \t");
        entry = TrimBoth(entry, L"\\");
        entry = TrimBoth(entry, L"\"");
        if (entry.empty())
            continue;
        if (entry[0] == L'?')
            entry[0] = driveLetter;
        Entries.push_back(entry);
    }
    EntryCount = static_cast<DWORD>(Entries.size());
    Loaded = true;
    return true;
}
