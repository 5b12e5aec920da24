// A run's files compared by where their paths lead, not by how they are spelt.
#include "RunFiles.h"

#include <cwchar>
#include <cwctype>

#include "CmdParams.h"
#include "PieceNaming.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace {

using winutil::FileIdentity;
using winutil::FullPath;
using winutil::JoinPath;
using winutil::SameIdentity;
using winutil::SamePathText;

bool InFolder(const PathLocation& path, const FileIdentity& folder, const std::wstring& folderLongPath) {
    if (path.folder.known && folder.known)
        return SameIdentity(path.folder, folder);
    return SamePathText(path.folderPath, folderLongPath);
}

bool SameFile(const PathLocation& a, const PathLocation& b) {
    if (a.file.known && b.file.known)
        return SameIdentity(a.file, b.file);
    return InFolder(a, b.folder, b.folderPath) && SamePathText(a.name, b.name);
}

// A piece's name up to and with the dot before its number: "install." for install.wim or install.002.
std::wstring PieceStem(const std::wstring& name) {
    std::wstring first = RenameExtension(name, L".tzr");
    return first.empty() ? std::wstring() : first.substr(0, first.size() - 3);
}

bool IsPieceName(std::wstring name, const std::vector<std::wstring>& stems) {
    if (name.size() > 4 && SamePathText(name.substr(name.size() - 4), L".inf"))
        name.resize(name.size() - 4);
    for (const std::wstring& stem : stems) {
        if (name.size() <= stem.size() || !SamePathText(name.substr(0, stem.size()), stem))
            continue;
        const std::wstring number = name.substr(stem.size());
        if (SamePathText(number, L"tzr") ||
            (number.size() >= 3 && number.find_first_not_of(L"0123456789") == std::wstring::npos))
            return true;
    }
    return false;
}

// The names the system gives its devices in every folder, alone or before an extension.
bool IsReservedDeviceName(std::wstring name) {
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ')
        name.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (SamePathText(name, device))
            return true;
    }
    if (name.size() != 4 || !(SamePathText(name.substr(0, 3), L"COM") || SamePathText(name.substr(0, 3), L"LPT")))
        return false;
    const wchar_t digit = name[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
}

}  // namespace

bool NamesDevice(const std::wstring& path) {
    std::wstring plain = path;
    for (wchar_t& c : plain) {
        if (c == L'/')
            c = L'\\';
    }
    const bool deviceNamespace = plain.compare(0, 4, L"\\\\.\\") == 0 || plain.compare(0, 4, L"\\\\?\\") == 0;
    if (deviceNamespace) {
        // Only a drive letter's folders and a share's lead to files here, and their names are taken as they
        // stand ("nul" there is a file of that name); the rest are devices.
        const std::wstring rest = plain.substr(4);
        const bool driveFile = rest.size() > 3 && std::iswalpha(rest[0]) && rest[1] == L':' && rest[2] == L'\\';
        const bool shareFile = rest.size() > 4 && SamePathText(rest.substr(0, 4), L"UNC\\");
        return !driveFile && !shareFile;
    }
    // A share's names are the server's; elsewhere the system takes these names for its devices.
    if (plain.compare(0, 2, L"\\\\") == 0)
        return false;
    const size_t cut = plain.find_last_of(L'\\');
    return IsReservedDeviceName(cut == std::wstring::npos ? plain : plain.substr(cut + 1));
}

bool IsNtOrStreamPath(const std::wstring& path) {
    if (winutil::WithoutPrefix(path).compare(0, 4, L"\\??\\") == 0)
        return true;
    // Without its "\\?\" or "\\.\" prefix a full path starts with its drive "X:" or its share
    // "\\server\share", which holds no colon; any other colon names a stream.
    const std::wstring plain = winutil::WithoutPrefix(FullPath(path));
    const size_t driveEnd = plain.size() >= 2 && plain[1] == L':' ? 2 : 0;
    return plain.find(L':', driveEnd) != std::wstring::npos;
}

PathLocation LocatePath(const std::wstring& path) {
    PathLocation at;
    // Wine's GetLongPathNameW builds the long path in a buffer of 1,024 characters and overruns it for a
    // longer path: the process dies and reports success. A path that long is kept as it is spelt.
    const std::wstring full = FullPath(winutil::WithoutPrefix(path));
    at.longPath = full.size() < 1024 ? winutil::LongPath(full) : full;
    at.folderPath = winutil::FolderOf(at.longPath);
    at.name = winutil::NameOf(at.longPath);
    // The identities come from the path as given, so they are what the system makes of that spelling.
    at.file = winutil::IdentityOf(path);
    at.folder = winutil::IdentityOf(winutil::FolderOf(FullPath(path)));
    return at;
}

void CRunFiles::AddFile(const std::wstring& path) {
    if (path.empty())
        return;
    givenFiles_.push_back(path);
    files_.push_back(LocatePath(path));
}

void CRunFiles::AddPieces(const std::wstring& named, const std::wstring& folder) {
    if (named.empty() || folder.empty())
        return;
    PieceSet set;
    set.folderAsGiven = folder;
    // Without a trailing separator, so that its long path compares with the folder part of another path.
    set.folder = LocatePath(winutil::WithoutTrailingSeparators(folder));
    for (const std::wstring& name : {FileNameOf(named), LocatePath(named).name}) {
        std::wstring stem = PieceStem(name);
        if (!stem.empty() && (set.stems.empty() || !SamePathText(set.stems[0], stem)))
            set.stems.push_back(stem);
    }
    // The pieces that exist already are compared by identity too, so that another link to one is found.
    for (const std::wstring& stem : set.stems) {
        WIN32_FIND_DATAW found;
        handles::UniqueFind find(FindFirstFileW(JoinPath(folder, stem + L"*").c_str(), &found));
        if (!find)
            continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPieceName(found.cFileName, set.stems))
                AddFile(JoinPath(folder, found.cFileName));
        } while (FindNextFileW(find.Get(), &found));
    }
    pieceSets_.push_back(set);
}

bool CRunFiles::Names(const std::wstring& path) const {
    const PathLocation target = LocatePath(path);
    for (const PathLocation& file : files_) {
        if (SameFile(target, file))
            return true;
    }
    for (const PieceSet& set : pieceSets_) {
        if (InFolder(target, set.folder.file, set.folder.longPath) && IsPieceName(target.name, set.stems))
            return true;
    }
    return false;
}

bool CRunFiles::Holds(const FileIdentity& file) const {
    for (const std::wstring& path : givenFiles_) {
        if (SameIdentity(winutil::IdentityOf(path), file))
            return true;
    }
    for (const PieceSet& set : pieceSets_) {
        for (const std::wstring& stem : set.stems) {
            WIN32_FIND_DATAW found;
            handles::UniqueFind find(FindFirstFileW(JoinPath(set.folderAsGiven, stem + L"*").c_str(), &found));
            if (!find)
                continue;
            do {
                if (IsPieceName(found.cFileName, set.stems) &&
                    SameIdentity(winutil::IdentityOf(JoinPath(set.folderAsGiven, found.cFileName)), file))
                    return true;
            } while (FindNextFileW(find.Get(), &found));
        }
    }
    return false;
}

CRunFiles RunFilesOf(const CCmdParams& params) {
    CRunFiles files;
    const std::wstring image = params.GetWimFile();
    const std::wstring piece = params.GetSplitFile();
    const std::wstring mergeFolder = params.GetWimDir();
    files.AddFile(image);
    files.AddFile(params.GetHashFile());
    if (!image.empty())
        files.AddPieces(image, params.GetSplitDir());
    if (!piece.empty()) {
        // Check and merge take a piece of any name, so it is a file of the run whether or not it looks
        // like a piece; the rest of its set lies beside it.
        files.AddFile(piece);
        files.AddFile(MakeInfFilePath(piece));
        files.AddPieces(piece, winutil::FolderOf(FullPath(piece)));
        if (!mergeFolder.empty()) {
            const std::wstring work = MakeMergeFilePath(piece, mergeFolder, true);
            files.AddFile(work);
            files.AddFile(MakeInfFilePath(work));
            files.AddFile(MakeMergeFilePath(piece, mergeFolder, false));
        }
    }
    return files;
}
