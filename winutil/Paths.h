// Paths as the file system resolves them: one full path, one long path, one identity of a file or folder,
// one join of folder and name, one trim of trailing separators, one comparison of names, the extension test
// of a name a search found and the search for the first entry by its extension; and the plain spelling of a
// path for programs that take no "\\?\" paths.
#pragma once
#include <windows.h>

#include <functional>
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
// it as a device ("\\?\UNC\server\share" becomes "\\server\share"), with "/" read as "\". For reading a
// spelling someone gave, to judge what it names.
std::wstring WithoutPrefix(std::wstring path);
// The path as a program that knows no "\\?\" spelling takes it: "\\?\X:\..." as "X:\...",
// "\\?\UNC\server\share\..." as "\\server\share\..."; any other path as it is, since no plain path
// says what a volume's or a device's path says. For handing a path of ours to another program.
std::wstring PlainPath(const std::wstring& path);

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
// drive "X:", which names that drive's current folder. For folders made full first (a command line's); a
// folder that stands for itself (a setting, the temporary folder) is joined by PathInFolder.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// A folder that stands for itself, to which names are joined: without trailing separators, but a drive's
// root keeps its separator, and a bare drive "X:" (or "\\?\X:") is taken for its root "X:\", never for the
// drive's current folder. "C:", "C:\" and "C:\\" all give "C:\"; "C:\out\" gives "C:\out".
std::wstring TrimmedFolder(const std::wstring& folder);
// The name in that folder: TrimmedFolder(folder) and the name with one separator between them, so that a
// folder at a drive's root gives "X:\name" however it is spelt. An empty folder gives the name alone.
std::wstring PathInFolder(const std::wstring& folder, const std::wstring& name);

// The system's temporary folder as TrimmedFolder gives it: "C:\" when it is a drive's root. False, with
// GetLastError set, when it cannot be read or is longer than MAX_PATH.
bool TempFolder(std::wstring* folder);

// The folder part of a path: the text before its last name, without trailing separators. A root keeps its
// separator ("C:\a" gives "C:\", "\a" gives "\"), and "C:a" gives "C:", that drive's current folder; empty
// when the path names no folder (the current one).
std::wstring FolderOf(const std::wstring& path);
// The last name of a path, what FolderOf leaves: the text after its last separator, or after the drive of
// "C:a"; empty when the path ends in a separator.
std::wstring NameOf(const std::wstring& path);

// True when the name is one plain file name: no separator, no ":" (a stream or a drive), and not made of dots
// and spaces alone, which the system trims to the folder itself or its parent.
bool IsPlainFileName(const std::wstring& name);
// True when the path is PathInFolder(folder, name) for a plain file name, as the folder is spelt but for
// case, the slant of the separator and trailing separators: "C:\a.tzr" is directly in "C:\".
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

// The search pattern for names of that extension in the folder: PathInFolder(folder, "*.<extension>").
std::wstring ExtensionPattern(const std::wstring& folder, const std::wstring& extension);
// Searches ExtensionPattern(folder, extension) and gives the first entry found whose long name has the
// extension (HasExtension) and that `accept` takes, as PathInFolder(folder, name). Without `accept` the first
// such entry is the answer, file or folder, and the caller judges it; with it, entries it refuses (a folder,
// a file without its companion) are passed over. ERROR_SUCCESS; else the search's error, or
// ERROR_FILE_NOT_FOUND when no entry qualifies.
DWORD FindFirstByExtension(const std::wstring& folder,
                           const std::wstring& extension,
                           std::wstring* path,
                           const std::function<bool(const std::wstring& path)>& accept = nullptr);

}  // namespace winutil
