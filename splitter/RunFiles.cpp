// A run's files compared by where their paths lead, not by how they are spelt.
#include "RunFiles.h"

#include <cwchar>

#include "CmdParams.h"
#include "PieceNaming.h"
#include "winutil/Handles.h"

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

bool StartsWithText(const std::wstring& text, const wchar_t* prefix) {
    const size_t length = std::wcslen(prefix);
    return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// The same path without the prefix that only skips the system's normalisation or names it as a device.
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

std::wstring FullPath(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

bool LongPathOf(const std::wstring& path, std::wstring* result) {
    DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0)
        return false;
    std::wstring buffer(size, L'\0');
    DWORD length = GetLongPathNameW(path.c_str(), &buffer[0], size);
    if (length == 0 || length >= size)
        return false;
    buffer.resize(length);
    *result = buffer;
    return true;
}

// Short names expanded as far as the path exists; the rest is still to be made, so it has none.
std::wstring LongPath(const std::wstring& full) {
    std::wstring head = full;
    std::wstring tail;
    while (head.size() > 3) {
        std::wstring expanded;
        if (LongPathOf(head, &expanded))
            return expanded + tail;
        size_t cut = head.find_last_of(L'\\');
        if (cut == std::wstring::npos || cut < 2)
            break;
        tail = head.substr(cut) + tail;
        head.resize(cut);
    }
    return full;
}

// The folder part of a path; a drive's root keeps its backslash, since "X:" alone is the drive's current
// folder and "\\?\X:" its volume.
std::wstring FolderOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos)
        return std::wstring();
    std::wstring folder = path.substr(0, cut);
    if (!folder.empty() && folder.back() == L':')
        folder += L'\\';
    return folder;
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
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    id.indexHigh = info.nFileIndexHigh;
    id.indexLow = info.nFileIndexLow;
    return id;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

bool InFolder(const PathLocation& path, const FileIdentity& folder, const std::wstring& folderLongPath) {
    if (path.folder.known && folder.known)
        return SameIdentity(path.folder, folder);
    return SameText(path.folderPath, folderLongPath);
}

bool SameFile(const PathLocation& a, const PathLocation& b) {
    if (a.file.known && b.file.known)
        return SameIdentity(a.file, b.file);
    return InFolder(a, b.folder, b.folderPath) && SameText(a.name, b.name);
}

// A piece's name up to and with the dot before its number: "install." for install.wim or install.002.
std::wstring PieceStem(const std::wstring& name) {
    std::wstring first = RenameExtension(name, L".tzr");
    return first.empty() ? std::wstring() : first.substr(0, first.size() - 3);
}

bool IsPieceName(std::wstring name, const std::vector<std::wstring>& stems) {
    if (name.size() > 4 && SameText(name.substr(name.size() - 4), L".inf"))
        name.resize(name.size() - 4);
    for (const std::wstring& stem : stems) {
        if (name.size() <= stem.size() || !SameText(name.substr(0, stem.size()), stem))
            continue;
        const std::wstring number = name.substr(stem.size());
        if (SameText(number, L"tzr") ||
            (number.size() >= 3 && number.find_first_not_of(L"0123456789") == std::wstring::npos))
            return true;
    }
    return false;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/')
        return folder + L"\\" + name;
    return folder + name;
}

}  // namespace

PathLocation LocatePath(const std::wstring& path) {
    PathLocation at;
    at.longPath = LongPath(FullPath(WithoutPrefix(path)));
    at.folderPath = FolderOf(at.longPath);
    size_t cut = at.longPath.find_last_of(L'\\');
    at.name = cut == std::wstring::npos ? at.longPath : at.longPath.substr(cut + 1);
    // The identities come from the path as given, so they are what the system makes of that spelling.
    at.file = IdentityOf(path);
    at.folder = IdentityOf(FolderOf(FullPath(path)));
    return at;
}

void CRunFiles::AddFile(const std::wstring& path) {
    if (!path.empty())
        files_.push_back(LocatePath(path));
}

void CRunFiles::AddPieces(const std::wstring& named, const std::wstring& folder) {
    if (named.empty() || folder.empty())
        return;
    PieceSet set;
    set.folder = LocatePath(folder);
    for (const std::wstring& name : {FileNameOf(named), LocatePath(named).name}) {
        std::wstring stem = PieceStem(name);
        if (!stem.empty() && (set.stems.empty() || !SameText(set.stems[0], stem)))
            set.stems.push_back(stem);
    }
    // The pieces that exist already are compared by identity too, so that another link to one is found.
    for (const std::wstring& stem : set.stems) {
        WIN32_FIND_DATAW found;
        handles::UniqueFind find(FindFirstFileW(Join(folder, stem + L"*").c_str(), &found));
        if (!find)
            continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPieceName(found.cFileName, set.stems))
                AddFile(Join(folder, found.cFileName));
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
        files.AddPieces(piece, FolderOf(FullPath(piece)));
        if (!mergeFolder.empty()) {
            const std::wstring work = MakeMergeFilePath(piece, mergeFolder, true);
            files.AddFile(work);
            files.AddFile(MakeInfFilePath(work));
            files.AddFile(MakeMergeFilePath(piece, mergeFolder, false));
        }
    }
    return files;
}
