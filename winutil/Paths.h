// Paths as the file system resolves them: one full path, one long path, one identity of a file or folder,
// one join of folder and name, one trim of trailing separators, one comparison of names and the extension test
// of a name a search found.
#pragma once
#include <windows.h>

#include <string>

namespace winutil {

// The path made full against the current folder (and a drive's own current folder for "X:name"), at any
// length; the path as given when the system cannot make it full. A relative folder is made full once,
// before any name is joined to it, so that every user of it means the same folder.
std::wstring FullPath(const std::wstring& path);

// A full path with its 8.3 short names expanded as far as the path exists; the rest is still to be made,
// so it has no short names, and is kept as given.
std::wstring LongPath(const std::wstring& fullPath);
// The long form of a path that exists as a whole; false when it does not, or a folder on its way cannot be
// read.
bool ExistingLongPath(const std::wstring& path, std::wstring* longPath);

// The same path without the "\\?\" or "\\.\" prefix that only skips the system's normalisation or names
// it as a device ("\\?\UNC\server\share" becomes "\\server\share"), with "/" read as "\".
std::wstring WithoutPrefix(std::wstring path);

// Identity of an existing file or folder: its volume and its index on that volume. Every spelling of a
// file, and every link to it, has the same identity.
struct FileIdentity {
    bool known = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
};

// The identity of what the path names; not known when it does not exist or cannot be opened.
FileIdentity IdentityOf(const std::wstring& path);
// The identity of what a handle was opened on, from what the handle reports; for a caller that opens it
// its own way (as itself, say, without following a link) and reads its attributes too.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);
// True when both identities are known and name the same file or folder.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);

// The folder and the name with one separator between them; none is added after a separator or to a bare
// drive "X:", which names that drive's current folder.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The folder part of a path; empty when the path names no folder (the current one). A drive's root keeps
// its separator, since "X:" alone is the drive's current folder and "\\?\X:" its volume.
std::wstring FolderOf(const std::wstring& path);

// True when the name is one plain file name: no separator, no ":" (a stream or a drive), and not made of dots
// and spaces alone, which the system trims to the folder itself or its parent.
bool IsPlainFileName(const std::wstring& name);
// True when the path is a plain file name directly in the folder, as the folder is spelt.
bool IsFileDirectlyIn(const std::wstring& path, const std::wstring& folder);

// The path without trailing "\" or "/", but a root ("X:\", "\\?\X:\", "\") keeps its separator: without it
// "X:" would be the drive's current folder and "\\?\X:" the volume itself.
std::wstring WithoutTrailingSeparators(std::wstring path);

// True when two names or paths are the same text but for case, as the file system compares names.
bool SamePathText(const std::wstring& a, const std::wstring& b);

// The text in upper case, the same in every locale: one key for names that differ only in case, for sets
// and maps of names.
std::wstring CaseKey(const std::wstring& text);

// True when a name that a search for "*.<extension>" found is a file of that extension by its long name
// (cFileName), ignoring case in every locale alike. The search also matches 8.3 short names, so
// "recovery.info" answers "*.inf" as "RECOVE~1.INF"; every search by extension passes what it finds
// through this.
bool HasExtension(const std::wstring& longName, const std::wstring& extension);

}  // namespace winutil
