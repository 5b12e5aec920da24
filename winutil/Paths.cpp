// Full and long paths, file identities, joins and comparisons of paths, extensions of found names and the
// search by extension.
#include "winutil/Paths.h"

#include <cwchar>

#include "winutil/Handles.h"

namespace winutil {

namespace {

bool StartsWithText(const std::wstring& text, const wchar_t* prefix) {
    const size_t length = std::wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Characters of a "\\?\" or "\\.\" prefix at the start of the path: 4 or 0.
size_t PrefixLength(const std::wstring& path) {
    return (StartsWithText(path, L"\\\\?\\") || StartsWithText(path, L"\\\\.\\")) ? 4 : 0;
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "X:" alone, with or without a prefix: as a path, that drive's current folder (or its volume).
bool IsBareDrive(const std::wstring& path) {
    const size_t drive = PrefixLength(path);
    return path.size() == drive + 2 && IsDriveLetter(path[drive]) && path[drive + 1] == L':';
}

// Characters of a drive's root that a trim must keep: "X:\", "\\?\X:\" or "\\.\X:\"; else 1, so that a
// path of separators alone keeps one.
size_t RootLength(const std::wstring& path) {
    const size_t drive = PrefixLength(path);
    if (path.size() >= drive + 3 && path[drive + 1] == L':' && IsSeparator(path[drive + 2]))
        return drive + 3;
    return 1;
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return path;
    // One call with room for the longest path there is, never a call that asks for the size: Wine 8's
    // GetFullPathNameW, asked for the size of a drive-relative path ("X:name" with an "=X:" folder of some
    // lengths), faults while it holds the process lock, and the process hangs. The buffer is 32,767
    // characters, not 32,768: its size in bytes must fit the 16 bits of a counted string, and Wine 8 reads
    // 65,536 bytes as none at all, which is asking for the size again.
    const DWORD size = 32767;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

bool ExistingLongPath(const std::wstring& path, std::wstring* longPath) {
    DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return false;
    std::wstring buffer(size, L'\0');
    DWORD length = GetLongPathNameW(path.c_str(), &buffer[0], size);
    if (length == 0 || length >= size)
        return false;
    buffer.resize(length);
    *longPath = buffer;
    return true;
}

std::wstring LongPath(const std::wstring& fullPath) {
    std::wstring head = fullPath;
    std::wstring tail;
    while (head.size() > 3) {
        std::wstring expanded;
        if (ExistingLongPath(head, &expanded))
            return expanded + tail;
        const size_t cut = head.find_last_of(L'\\');
        if (cut == std::wstring::npos || cut < 2)
            break;
        tail = head.substr(cut) + tail;
        head.resize(cut);
    }
    return fullPath;
}

std::wstring WithoutPrefix(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    if (StartsWithText(path, L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (StartsWithText(path, L"\\\\?\\") || StartsWithText(path, L"\\\\.\\"))
        return path.substr(4);
    return path;
}

std::wstring PlainPath(const std::wstring& path) {
    if (StartsWithText(path, L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (StartsWithText(path, L"\\\\?\\") && path.size() >= 6 && IsDriveLetter(path[4]) && path[5] == L':')
        return path.substr(4);
    return path;
}

FileIdentity IdentityOf(const std::wstring& path) {
    FileIdentity id;
    if (path.empty())
        return id;
    // Attributes only, every sharing mode: a file that is open elsewhere is still identified, and nothing
    // of it is read. Backup semantics opens folders too.
    handles::UniqueFile h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!h || !GetFileInformationByHandle(h.Get(), &info))
        return id;
    return IdentityOf(info);
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    FileIdentity id;
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    id.indexHigh = info.nFileIndexHigh;
    id.indexLow = info.nFileIndexLow;
    return id;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    const bool bareDrive = folder.size() == 2 && folder[1] == L':';
    if (folder.empty() || IsSeparator(folder.back()) || bareDrive)
        return folder + name;
    return folder + L"\\" + name;
}

std::wstring TrimmedFolder(const std::wstring& folder) {
    std::wstring trimmed = WithoutTrailingSeparators(folder);
    if (IsBareDrive(trimmed))
        trimmed += L'\\';
    return trimmed;
}

std::wstring PathInFolder(const std::wstring& folder, const std::wstring& name) {
    return JoinPath(TrimmedFolder(folder), name);
}

bool TempFolder(std::wstring* folder) {
    // MAX_PATH + 1 is the most the call ever asks for; a longer answer is the size it would need.
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) {
        if (length != 0)
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    *folder = TrimmedFolder(std::wstring(buffer, length));
    return true;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':' ? path.substr(0, 2) : std::wstring();
    return WithoutTrailingSeparators(path.substr(0, cut + 1));
}

std::wstring NameOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':' ? path.substr(2) : path;
    return path.substr(cut + 1);
}

bool IsPlainFileName(const std::wstring& name) {
    return name.find_first_of(L"\\/:") == std::wstring::npos && name.find_first_not_of(L". ") != std::wstring::npos;
}

bool IsFileDirectlyIn(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty())
        return false;
    // The folder without the separator a root keeps; the path must have one right after it.
    std::wstring base = TrimmedFolder(folder);
    if (IsSeparator(base.back()))
        base.pop_back();
    return path.size() > base.size() + 1 && IsSeparator(path[base.size()]) &&
           SamePathText(path.substr(0, base.size()), base) && IsPlainFileName(path.substr(base.size() + 1));
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    const size_t root = RootLength(path);
    while (path.size() > root && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

std::wstring CaseKey(const std::wstring& text) {
    std::wstring upper = text;
    if (!upper.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()), &upper[0],
                     static_cast<int>(upper.size()));
    return upper;
}

// The file system compares names by one upper-case table whatever the user's locale, so a locale's own case
// rules (Turkish dotted and dotless i) must not make two spellings of one name differ.
bool SamePathText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && CaseKey(a) == CaseKey(b);
}

bool HasExtension(const std::wstring& longName, const std::wstring& extension) {
    if (extension.empty() || longName.size() <= extension.size())
        return false;
    const size_t dot = longName.size() - extension.size() - 1;
    return longName[dot] == L'.' && CaseKey(longName.substr(dot + 1)) == CaseKey(extension);
}

std::wstring ExtensionPattern(const std::wstring& folder, const std::wstring& extension) {
    return PathInFolder(folder, L"*." + extension);
}

DWORD FindFirstByExtension(const std::wstring& folder,
                           const std::wstring& extension,
                           std::wstring* path,
                           const std::function<bool(const std::wstring& path)>& accept) {
    path->clear();
    WIN32_FIND_DATAW found = {};
    const handles::UniqueFind search(FindFirstFileW(ExtensionPattern(folder, extension).c_str(), &found));
    if (!search) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND;
    }
    do {
        // The pattern also matches 8.3 short names: only the long name's extension counts.
        if (!HasExtension(found.cFileName, extension))
            continue;
        const std::wstring match = PathInFolder(folder, found.cFileName);
        if (!accept || accept(match)) {
            *path = match;
            return ERROR_SUCCESS;
        }
    } while (FindNextFileW(search.Get(), &found));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES || error == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : error;
}

}  // namespace winutil
