// The two job files of one disc: the disc info file the burning engine is started with, and the list of
// files it writes, each with its place on the disc.
#include "MakeDisc.h"

#include "core/common/Log.h"
#include "core/discset/ExclusionList.h"
#include "core/ini/Settings.h"
#include "core/services/FileLocation.h"
#include "core/services/MessageBoxes.h"
#include "core/services/Utilities.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace MkDiscDlg {
namespace {

// These names tag the log lines. CJobFile takes one as its writer, so a failed write is logged
// under the function that was building the file.
constexpr wchar_t kCreateDiscInfoFile[] = L"MkDiscDlg::CreateDiscInfoFile";
constexpr wchar_t kCreateBrnFileListFile[] = L"MkDiscDlg::CreateBrnFileListFile";
constexpr wchar_t kWriteIso[] = L"MkDiscDlg::WriteBrnFilesInfo_ISO";
constexpr wchar_t kWriteImage[] = L"MkDiscDlg::WriteBrnFilesInfo_Image";
constexpr wchar_t kWriteFiles[] = L"MkDiscDlg::WriteBrnFilesInfo_Files";
// Written as one wchar_t, so the file begins with the bytes FF FE, the mark of little-endian
// UTF-16, which is how the text after it is stored.
constexpr wchar_t kByteOrderMark = 0xFEFF;
// Written in one piece once this many characters are waiting.
constexpr size_t kFlushChars = 32768;

// Indexed by DiscData::Type, so the order must follow the task type values. Two types share one
// word.
constexpr const wchar_t* kWritingTypes[kTaskTypeCount] = {L"ISO", L"Files", L"Files", L"Files_Bootable"};
// Indexed by DiscType. These spellings carry an underscore ("BD_1") and are not interchangeable
// with kDiscTypeNames ("BD1").
constexpr const wchar_t* kDiscNames[kDiscTypeCount] = {L"DVD_1", L"DVD_2", L"BD_1", L"BD_2", L"BD_3", L"BD_4"};
constexpr int kBootImgTypeCount = 6;

std::wstring SectionLine(const wchar_t* section) {
    return std::wstring(L"[") + section + L"]\r\n";
}

std::wstring KeyLine(const wchar_t* key, const std::wstring& value) {
    return std::wstring(key) + L"=" + value + L"\r\n";
}

// Both exclusion lists of a files disc: the general one and, when the task names one, its own.
bool ReadExclusionLists(const DiscData& disc, CExclusionSet* exclusions) {
    CExclusionListMgr general;
    CExclusionListMgr own(disc.ExclusionList);
    // A null slot stands for a task without a list of its own; the loop skips it, so only the
    // general list is read.
    CExclusionListMgr* lists[] = {&general, disc.ExclusionList.empty() ? nullptr : &own};
    for (CExclusionListMgr* list : lists) {
        if (!list)
            continue;
        // The list is asked twice: without a buffer for the number of entries, then with a buffer
        // of that size.
        DWORD count = 0;
        if (!list->GetExclusionList(&count, nullptr, 0)) {
            Log(kCreateBrnFileListFile);
            return false;
        }
        std::vector<std::wstring> entries(count);
        if (!list->GetExclusionList(&count, entries.data(), count)) {
            Log(kCreateBrnFileListFile, LogHex(count));
            return false;
        }
        // Both lists end in one set, so a path named in either is left out of the disc.
        exclusions->Add(entries);
    }
    return true;
}

// The full path with long names of something that exists; empty when it does not.
std::wstring LongFullPath(const std::wstring& path) {
    std::wstring longPath;
    return winutil::ExistingLongPath(winutil::FullPath(path), &longPath) ? longPath : std::wstring();
}

// Compares by file identity and not by spelling. If the handle's information cannot be read, the
// answer is false.
bool SameFile(HANDLE file, const std::wstring& path) {
    BY_HANDLE_FILE_INFORMATION info = {};
    return GetFileInformationByHandle(file, &info) &&
           winutil::SameIdentity(winutil::IdentityOf(info), winutil::IdentityOf(path));
}

// True when the walk of the data folder listed and counted the boot image (open as bootImage) as one of
// its files: it lies below the folder, and neither it nor a folder on its way is excluded. Anything that
// cannot be told counts as not listed, so the image is counted rather than left out.
bool WalkListedBootImage(const std::wstring& folder,
                         const std::wstring& bootImgPath,
                         HANDLE bootImage,
                         const CExclusionSet& exclusions) {
    // The exclusions are tested against paths as the walk spells them, starting with the folder as
    // given. The image's path is therefore brought into that spelling first; it comes back empty
    // when the image lies outside the folder.
    const std::wstring walked =
        WalkedPath(folder, LongFullPath(winutil::TrimmedFolder(folder)), LongFullPath(bootImgPath));
    if (walked.empty())
        return false;
    // Every folder on the way below the data folder, which the walk could have left out.
    const size_t below = winutil::PathInFolder(folder, L"").size();
    // For the folder "C:\data" and the image "C:\data\boot\x\a.bin", the search starts at 8 and
    // tests "C:\data\boot", then "C:\data\boot\x". The walk never enters an excluded folder, so
    // one match means the image was not counted.
    for (size_t at = walked.find(L'\\', below); at != std::wstring::npos; at = walked.find(L'\\', at + 1)) {
        if (exclusions.Contains(walked.substr(0, at)))
            return false;
    }
    return !exclusions.Contains(walked) && SameFile(bootImage, walked);
}

}  // namespace

// Swaps the resolved root at the start of path for the folder as the walk spells it. With folder
// "D:\DATA~1" and root "D:\data files", the path "D:\data files\boot\a.bin" becomes
// "D:\DATA~1\boot\a.bin". Empty when path is not below root.
std::wstring WalkedPath(const std::wstring& folder, const std::wstring& root, const std::wstring& path) {
    if (root.empty())
        return std::wstring();
    // A drive's root keeps its separator ("C:\"); below any other folder the names start after one.
    const std::wstring prefix = root.back() == L'\\' ? root : root + L'\\';
    // The prefix ends in a separator, so "C:\data2\a" does not pass as lying below "C:\data". The
    // root itself fails too, as nothing follows the prefix.
    if (path.size() <= prefix.size() || !winutil::SamePathText(path.substr(0, prefix.size()), prefix))
        return std::wstring();
    return winutil::PathInFolder(folder, path.substr(prefix.size()));
}

// Logs the high half first: 5,000,000,000 bytes give 0x1 and 0x2A05F200.
std::wstring LogSize(ULONGLONG size) {
    return LogHexHex(static_cast<DWORD>(size >> 32), static_cast<DWORD>(size & 0xffffffffu));
}

void ShowSizeBox(const wchar_t* text) {
    ShowBuiltInMessageBox(nullptr, text, MB_OK | MB_ICONERROR);
}

// Ends any file still open, then empties or creates the one at path. Others may read it while it
// is open, but not write to it.
bool CJobFile::Create(const std::wstring& path) {
    Close();
    file_.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        Log(writer_, LogHexPath(GetLastError(), path));
        return false;
    }
    const wchar_t mark = kByteOrderMark;
    DWORD written = 0;
    // The mark bypasses the buffer, so it is in the file before any text that Write collects.
    if (!WriteFile(file_.Get(), &mark, sizeof mark, &written, nullptr) || written != sizeof mark) {
        Log(writer_, LogHexHex(GetLastError(), kByteOrderMark));
        file_.Reset();
        return false;
    }
    return true;
}

// True means that the text was accepted, not that it is on disk: below kFlushChars it only waits
// in the buffer. A failure to store it can surface in a later Write or in Close, so the result of
// Close must be checked as well.
bool CJobFile::Write(const std::wstring& text) {
    if (!file_) {
        Log(writer_, LogHexPath(ERROR_INVALID_HANDLE, text));
        return false;
    }
    buffer_ += text;
    // Kept for Close, which has no text of its own to name in the log if the last flush fails.
    lastText_.assign(text);
    return buffer_.size() < kFlushChars || Flush(text);
}

// Writes out the whole buffer; text serves only the log line of a failure.
bool CJobFile::Flush(const std::wstring& text) {
    const char* bytes = reinterpret_cast<const char*>(buffer_.data());
    size_t left = buffer_.size() * sizeof(wchar_t);
    while (left > 0) {
        DWORD written = 0;
        // WriteFile takes a 32-bit count, so a larger buffer goes out in pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        // A call that succeeds but writes nothing counts as a failure; otherwise left would never
        // shrink and the loop would not end. Such a call may leave no error code, hence the
        // ERROR_WRITE_FAULT in its place.
        if (!WriteFile(file_.Get(), bytes, chunk, &written, nullptr) || written == 0) {
            const DWORD error = GetLastError();
            Log(writer_, LogHexPath(error ? error : ERROR_WRITE_FAULT, text));
            // The unwritten text is dropped, so a later Close finds nothing to flush and returns
            // true. The false returned here is the only sign of the loss and must not be ignored.
            buffer_.clear();
            return false;
        }
        bytes += written;
        left -= written;
    }
    buffer_.clear();
    return true;
}

// Harmless without an open file, and so also when called twice. The handle is released even when
// the last flush fails.
bool CJobFile::Close() {
    if (!file_)
        return true;
    const bool ok = buffer_.empty() || Flush(lastText_);
    file_.Reset();
    return ok;
}

// Notes each entry's length beside its case-folded text. An entry of 12 characters grows lengths_
// to at least 13 flags and sets number 12.
void CExclusionSet::Add(const std::vector<std::wstring>& entries) {
    for (const std::wstring& entry : entries) {
        if (lengths_.size() <= entry.size())
            lengths_.resize(entry.size() + 1, false);
        lengths_[entry.size()] = true;
        upper_.insert(winutil::CaseKey(entry));
    }
}

// Matches whole paths only. An excluded folder does not match the files below it; those stay out
// because the walk does not enter that folder.
bool CExclusionSet::Contains(const std::wstring& path) const {
    // Most paths differ in length from every entry; only those that do not are compared.
    if (path.size() >= lengths_.size() || !lengths_[path.size()])
        return false;
    return upper_.count(winutil::CaseKey(path)) != 0;
}

// Lines are written in a fixed order, and the values that index a table are checked just before
// use. A false return can therefore leave an incomplete file behind, which must not be handed to
// the engine.
bool CreateDiscInfoFile(const std::wstring& infoFilePath,
                        const std::wstring& driveText,
                        int discType,
                        const std::wstring& listFilePath,
                        DiscData disc) {
    CJobFile file(kCreateDiscInfoFile);
    if (!file.Create(infoFilePath))
        return false;
    auto write = [&](const std::wstring& line) { return file.Write(line); };
    // A key belongs to the section line last written, so the order matters: "Title" appears twice,
    // as the program's name under ProgressUI and as the disc's name under WriteInfo.
    if (!write(SectionLine(L"MainUI")) || !write(KeyLine(L"WndTitle", g_LangAppData.AppName)) ||
        !write(SectionLine(L"ProgressUI")) || !write(KeyLine(L"Title", g_LangAppData.AppName)) ||
        !write(SectionLine(L"WriteInfo")) || !write(KeyLine(L"Title", disc.Name)))
        return false;
    if (disc.Type < 0 || disc.Type >= kTaskTypeCount) {
        Log(kCreateDiscInfoFile, LogHex(static_cast<DWORD>(disc.Type)));
        return false;
    }
    // The engine is another maker's program: it gets the plain spelling of the wizard's final paths.
    if (!write(KeyLine(L"WritingType", kWritingTypes[disc.Type])) ||
        !write(KeyLine(L"WriteData", winutil::PlainPath(listFilePath))))
        return false;
    if (disc.Type == TaskType_Files_Bootable) {
        // The range 0 to 5 also keeps the value to one digit, which the line below relies on: 5
        // becomes L'0' + 5, "5".
        if (disc.BootImgType < 0 || disc.BootImgType >= kBootImgTypeCount) {
            Log(kCreateDiscInfoFile, LogHexPath(static_cast<DWORD>(disc.BootImgType), disc.Name));
            return false;
        }
        if (!write(KeyLine(L"BootImg", disc.BootImg)) ||
            !write(KeyLine(L"BootImgType", std::wstring(1, static_cast<wchar_t>(L'0' + disc.BootImgType)))))
            return false;
    }
    if (!write(KeyLine(L"ODD", driveText)))
        return false;
    if (discType < 0 || discType >= kDiscTypeCount) {
        Log(kCreateDiscInfoFile, LogHexPath(static_cast<DWORD>(discType), disc.Name));
        return false;
    }
    if (!write(KeyLine(L"Disc", kDiscNames[discType])) || !write(KeyLine(L"WritingSpeed", L"2")) ||
        !write(SectionLine(L"Option")))
        return false;
    // An empty label leaves the key out altogether. It has to follow the Option line, whose
    // section it belongs to.
    if (!disc.VolumeLabel.empty() && !write(KeyLine(L"VolumeLabel", disc.VolumeLabel)))
        return false;
    // Text still in the buffer reaches the disk only here, so this result decides whether the file
    // is complete.
    return file.Close();
}

namespace {

// The list's lines for the disc's kind; for a files disc also the size of what it lists, in *total, and the
// exclusions that left files out.
bool WriteDiscEntries(CJobFile* file,
                      const DiscData& disc,
                      const std::wstring& folder,
                      int discType,
                      const std::wstring& actIniPath,
                      CExclusionSet* exclusions,
                      ULONGLONG* total) {
    // Only the two files kinds set *total and fill the exclusions. An ISO is measured against the
    // disc inside its own writer.
    switch (disc.Type) {
        case TaskType_ISO:
            if (!WriteBrnFilesInfo_ISO(folder, file, discType)) {
                Log(kCreateBrnFileListFile, folder);
                return false;
            }
            return true;
        case TaskType_Image:
            if (!WriteBrnFilesInfo_Image(disc, folder, file, discType, actIniPath)) {
                Log(kCreateBrnFileListFile, folder);
                return false;
            }
            return true;
        case TaskType_Files:
        case TaskType_Files_Bootable:
            if (!ReadExclusionLists(disc, exclusions))
                return false;
            // The walk starts with the data folder as both root and current folder. The entry
            // count matters only to its recursive calls, so none is asked for.
            if (!WriteBrnFilesInfo_Files(file, folder, folder, discType, *exclusions, total, nullptr)) {
                Log(kCreateBrnFileListFile, folder);
                return false;
            }
            return true;
        default:
            Log(kCreateBrnFileListFile, LogHex(static_cast<DWORD>(disc.Type)));
            return false;
    }
}

// A bootable disc's boot image: the engine takes it from the info file, but it still takes room on the
// disc, once, also when it is one of the folder's files.
bool AddBootImageSize(const DiscData& disc,
                      const std::wstring& folder,
                      const CExclusionSet& exclusions,
                      ULONGLONG* total) {
    // The handle stays open until the function returns, so the size and the identity check concern
    // the same file, and nobody can open it for writing meanwhile.
    handles::UniqueFile bootImage(CreateFileW(disc.BootImg.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!bootImage || !GetFileSizeEx(bootImage.Get(), &size)) {
        Log(kCreateBrnFileListFile, LogHexPath(GetLastError(), disc.BootImg));
        return false;
    }
    if (!WalkListedBootImage(folder, disc.BootImg, bootImage.Get(), exclusions))
        *total += static_cast<ULONGLONG>(size.QuadPart);
    return true;
}

// A files disc must hold what it lists; otherwise the list is closed and the user told.
bool FitsOnDisc(CJobFile* file, ULONGLONG total, int discType) {
    // An exact fit passes. For a bad disc type the capacity is 0, so anything above zero bytes is
    // refused.
    const ULONGLONG writable = GetWritableDiscSize(discType);
    if (total <= writable)
        return true;
    Log(kCreateBrnFileListFile, LogSize(writable));
    Log(kCreateBrnFileListFile, LogSize(total));
    file->Close();
    ShowSizeBox(kFolderOverSizeMessage);
    return false;
}

}  // namespace

bool CreateBrnFileListFile(const std::wstring& listFilePath,
                           int discType,
                           const std::wstring& actIniPath,
                           DiscData disc) {
    CJobFile file(kCreateBrnFileListFile);
    if (!file.Create(listFilePath))
        return false;
    const std::wstring folder = winutil::TrimmedFolder(disc.Folder);
    ULONGLONG total = 0;
    CExclusionSet exclusions;
    if (!WriteDiscEntries(&file, disc, folder, discType, actIniPath, &exclusions, &total))
        return false;
    // Has to come after the walk, which sets the total to zero when it starts and needs the
    // exclusions loaded before it.
    if (disc.Type == TaskType_Files_Bootable && !AddBootImageSize(disc, folder, exclusions, &total))
        return false;
    if ((disc.Type == TaskType_Files || disc.Type == TaskType_Files_Bootable) && !FitsOnDisc(&file, total, discType))
        return false;
    return file.Write(L"\r\n") && file.Close();
}

// Takes the first file with the ISO extension. On the bootable-ISO route the folder also holds the
// job files, which end in "tmp" and so are passed over.
bool WriteBrnFilesInfo_ISO(const std::wstring& dataFolder, CJobFile* listFile, int discType) {
    std::wstring path;
    const DWORD error = winutil::FindFirstByExtension(dataFolder, kIsoExt, &path);
    if (error != ERROR_SUCCESS) {
        Log(kWriteIso, LogHexPath(error, winutil::ExtensionPattern(dataFolder, kIsoExt)));
        return false;
    }
    if (!winutil::FileExists(path)) {
        Log(kWriteIso, path);
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
        Log(kWriteIso, LogHexPath(GetLastError(), path));
        return false;
    }
    const ULONGLONG size = (static_cast<ULONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    const ULONGLONG writable = GetWritableDiscSize(discType);
    if (size > writable) {
        Log(kWriteIso, LogSize(writable));
        Log(kWriteIso, LogSize(size));
        ShowSizeBox(kFileOverSizeMessage);
        return false;
    }
    // Nothing follows the tab: unlike the other kinds, an ISO gets no place on the disc.
    return listFile->Write(winutil::PlainPath(path) + L"\t\r\n");
}

bool WriteBrnFilesInfo_Image(const DiscData& disc,
                             const std::wstring& dataFolder,
                             CJobFile* listFile,
                             int discType,
                             const std::wstring& actIniPath) {
    std::vector<std::wstring> entries;
    if (!GetImageFilePathsInTargetDisc(&entries, disc, discType, actIniPath)) {
        Log(kWriteImage, LogPair(dataFolder, LogHex(disc.DiscNumber)));
        return false;
    }
    for (const std::wstring& path : entries) {
        // The colon counts as a separator too, so "D:a.swm" also yields "a.swm". Each piece lands
        // in the disc's root: "C:\w\a.swm" is listed with the place "\a.swm".
        const size_t slash = path.find_last_of(L"\\/:");
        const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        if (!listFile->Write(winutil::PlainPath(path) + L"\t\\" + name + L"\r\n"))
            return false;
    }
    return true;
}

// Walks the folder depth first, writing a line for each file and each empty folder that is not
// excluded. *total receives the bytes below currentFolder, and *entryCount its direct entries. Any
// failure below ends the whole walk with false.
bool WriteBrnFilesInfo_Files(CJobFile* listFile,
                             const std::wstring& rootFolder,
                             const std::wstring& currentFolder,
                             int discType,
                             const CExclusionSet& exclusions,
                             ULONGLONG* total,
                             DWORD* entryCount) {
    if (total)
        *total = 0;
    if (entryCount)
        *entryCount = 0;
    const std::wstring pattern = winutil::PathInFolder(currentFolder, L"*");
    WIN32_FIND_DATAW found = {};
    handles::UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        Log(kWriteFiles, LogHexPath(GetLastError(), pattern));
        return false;
    }
    // The folder with the separator its entries' names follow: "C:\data\", or "C:\" at a drive's root.
    const std::wstring base = winutil::PathInFolder(currentFolder, L"");
    const size_t rootLength = winutil::TrimmedFolder(rootFolder).size();
    std::wstring path;
    do {
        const wchar_t* name = found.cFileName;
        // Skips "." and "..", without which the recursion would not end. Other names that begin
        // with a dot are kept.
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        path.assign(base).append(name);
        // Counted before the exclusion test, so a folder whose entries are all excluded does not
        // pass for an empty one.
        if (entryCount)
            ++*entryCount;
        if (exclusions.Contains(path))
            continue;

        ULONGLONG size = 0;
        bool listed = true;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            DWORD below = 0;
            if (!WriteBrnFilesInfo_Files(listFile, rootFolder, path, discType, exclusions, &size, &below)) {
                Log(kWriteFiles, path);
                return false;
            }
            // Only a folder without entries gets a line of its own; others are represented by what
            // lies in them.
            listed = below == 0;
        } else {
            size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
        if (total)
            *total += size;
        // Without a list file the walk still adds up sizes and counts.
        if (listed && listFile) {
            std::wstring line = path;
            line += L'\t';
            // The place on the disc is the path after the root. With the root "C:\data" (7
            // characters), "C:\data\sub\a.txt" gets "\sub\a.txt". Where no separator stands at
            // that position, as when the root's own length includes it, one is added so that the
            // place still begins with a backslash.
            if (path.size() <= rootLength || path[rootLength] != L'\\')
                line += L'\\';
            line.append(path, rootLength, std::wstring::npos);
            line += L"\r\n";
            if (!listFile->Write(line))
                return false;
        }
    } while (FindNextFileW(search.Get(), &found));
    // The loop also ends when reading the folder fails. Only ERROR_NO_MORE_FILES proves that it
    // was read to its end; the code is fetched at once, before another call can change it.
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        Log(kWriteFiles, LogHexPath(error, pattern));
        return false;
    }
    return true;
}

}  // namespace MkDiscDlg
