// The path module: full paths against the current folder and a drive's own, long names as far as a path
// exists, one identity for every spelling of a file, and the joins, trims and comparisons built on them.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace {

using testsupport::ShortPath;
using testsupport::TempDir;
using testsupport::Wide2Utf8;

std::wstring CurrentFolderNow() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    folder.resize(GetCurrentDirectoryW(size, &folder[0]));
    return folder;
}

// The current folder, and a drive's own current folder kept in its "=X:" variable as a command prompt
// keeps it, while the test runs.
class CurrentFolders {
  public:
    CurrentFolders(const std::wstring& folder, const wchar_t* driveVariable, const std::wstring& driveFolder)
        : old_(CurrentFolderNow()), driveVariable_(driveVariable) {
        EXPECT_TRUE(SetCurrentDirectoryW(folder.c_str()));
        EXPECT_TRUE(SetEnvironmentVariableW(driveVariable_, driveFolder.c_str()));
    }
    ~CurrentFolders() {
        SetEnvironmentVariableW(driveVariable_, nullptr);
        SetCurrentDirectoryW(old_.c_str());
    }

  private:
    std::wstring old_;
    const wchar_t* driveVariable_;
};

TEST(WinUtilPaths, FullPathResolvesAgainstTheCurrentFolderAndEachDrivesOwn) {
    TempDir dir;
    const std::wstring current = dir / L"a\\b\\c";
    for (const wchar_t* folder : {L"a", L"a\\b", L"a\\b\\c"})
        ASSERT_TRUE(CreateDirectoryW((dir / folder).c_str(), nullptr));
    // Q: need not exist: a path is made full from text and the drive's variable alone.
    CurrentFolders folders(current, L"=Q:", L"Q:\\o");
    const std::wstring drive = current.substr(0, 2);
    const std::wstring longName(300, L'n');
    // Made full, the first is the longest path a counted string holds (32,766 characters); the second is one
    // longer, which no system call can take.
    const std::wstring longest(32766 - current.size() - 1, L'n');
    const std::wstring tooLong = longest + L"n";
    struct Case {
        std::wstring path;
        std::wstring full;
    };
    const Case cases[] = {
        {L"..\\..", dir / L"a"},
        {L".\\sub", current + L"\\sub"},
        {L"sub\\..", current},
        {L"sub/x", current + L"\\sub\\x"},
        {L"\\folder", drive + L"\\folder"},
        {drive, current},
        {drive + L"x", current + L"\\x"},
        {L"Q:", L"Q:\\o"},
        {L"Q:sub\\..\\x", L"Q:\\o\\x"},
        {L"R:sub", L"R:\\sub"},  // a drive without a folder of its own starts at its root
        {L"D:\\a\\.\\b\\..\\c", L"D:\\a\\c"},
        {L"\\\\?\\D:\\a\\b", L"\\\\?\\D:\\a\\b"},
        {L"\\\\server\\share\\a\\..\\b", L"\\\\server\\share\\b"},
        {longName, current + L"\\" + longName},  // beyond MAX_PATH
        {longest, current + L"\\" + longest},
        {tooLong, tooLong},
        {L"", L""},
    };
    // Whether a bare drive's folder ends in a separator differs between systems; it names the same folder.
    for (const Case& c : cases) {
        EXPECT_EQ(winutil::WithoutTrailingSeparators(c.full),
                  winutil::WithoutTrailingSeparators(winutil::FullPath(c.path)))
            << Wide2Utf8(c.path);
    }
}

TEST(WinUtilPaths, LongPathExpandsShortNamesAsFarAsThePathExists) {
    TempDir dir;
    const std::wstring folder = dir / L"recovery pieces folder";
    const std::wstring file = folder + L"\\recovery image.wim";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
    const std::wstring shortFolder = ShortPath(folder);
    const std::wstring shortFile = ShortPath(file);
    ASSERT_NE(std::wstring::npos, shortFolder.find(L'~')) << "no 8.3 names here";
    ASSERT_NE(std::wstring::npos, shortFile.find(L'~', shortFolder.size())) << "no 8.3 names here";
    const std::wstring longFolder = winutil::LongPath(shortFolder);
    ASSERT_TRUE(winutil::SamePathText(folder, longFolder)) << Wide2Utf8(longFolder);
    struct Case {
        std::wstring path;
        std::wstring longPath;
    };
    const Case cases[] = {
        {shortFile, longFolder + L"\\recovery image.wim"},
        {shortFolder + L"\\piece still to be made.tzr", longFolder + L"\\piece still to be made.tzr"},
        {shortFolder + L"\\NOTYET~1\\more.txt", longFolder + L"\\NOTYET~1\\more.txt"},
        {dir / L"missing\\x.tzr", dir / L"missing\\x.tzr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.longPath, winutil::LongPath(c.path)) << Wide2Utf8(c.path);
}

TEST(WinUtilPaths, WithoutPrefix) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\\\?\\C:\\a\\b", L"C:\\a\\b"},
        {L"\\\\.\\C:\\a", L"C:\\a"},
        {L"\\\\?\\unc\\server\\share\\a", L"\\\\server\\share\\a"},
        {L"//?/C:/a/b", L"C:\\a\\b"},
        {L"\\\\server\\share\\a", L"\\\\server\\share\\a"},
        {L"C:\\a", L"C:\\a"},
        {L"\\??\\C:\\a", L"\\??\\C:\\a"},  // not a prefix this removes: the NT spelling is its own case
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, winutil::WithoutPrefix(c.first)) << Wide2Utf8(c.first);
}

TEST(WinUtilPaths, PlainPathDropsOnlyTheLongPathPrefixOfADriveOrShare) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\\\?\\C:\\Temp\\QVZ1A2B\\QVZ3C4D.tmp", L"C:\\Temp\\QVZ1A2B\\QVZ3C4D.tmp"},
        {L"\\\\?\\c:\\", L"c:\\"},
        {L"\\\\?\\UNC\\server\\share\\Temp\\QVZ1A2B", L"\\\\server\\share\\Temp\\QVZ1A2B"},
        {L"\\\\?\\unc\\server\\share", L"\\\\server\\share"},
        // Nothing a plain path could say instead.
        {L"\\\\?\\Volume{6c2d8f1e-0000-0000-0000-100000000000}\\Temp", nullptr},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume2\\Temp", nullptr},
        {L"\\\\.\\C:\\Temp", nullptr},
        {L"\\\\?\\\u00c9:\\Temp", nullptr},  // a letter, but no drive's
        {L"C:\\Temp\\QVZ1A2B", nullptr},
        {L"\\\\server\\share\\Temp", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second ? c.second : c.first, winutil::PlainPath(c.first)) << Wide2Utf8(c.first);
}

// A piece and another file beside it in a folder with a long name, so that 8.3 names differ.
class WinUtilIdentity : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW((dir / L"longer folder").c_str(), nullptr));
        ASSERT_TRUE(testsupport::WriteFileBytes(file, "piece"));
        ASSERT_TRUE(testsupport::WriteFileBytes(other, "piece"));
    }
    TempDir dir;
    const std::wstring file = dir / L"longer folder\\recovery image.tzr";
    const std::wstring other = dir / L"longer folder\\recovery image.002";
};

TEST_F(WinUtilIdentity, EverySpellingOfAFileHasItsIdentity) {
    ASSERT_TRUE(CreateHardLinkW((dir / L"link.tzr").c_str(), file.c_str(), nullptr));
    const winutil::FileIdentity id = winutil::IdentityOf(file);
    ASSERT_TRUE(id.known);
    for (const std::wstring& spelling :
         {ShortPath(file), L"\\\\?\\" + file, dir / L"LONGER FOLDER\\.\\..\\longer folder\\Recovery Image.TZR",
          dir / L"link.tzr"}) {
        EXPECT_TRUE(winutil::SameIdentity(id, winutil::IdentityOf(spelling))) << Wide2Utf8(spelling);
    }
    // Open elsewhere with no sharing at all: still identified, since only attributes are asked for.
    handles::UniqueFile locked(
        CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_TRUE(winutil::SameIdentity(id, winutil::IdentityOf(file)));

    const winutil::FileIdentity folder = winutil::IdentityOf(dir / L"longer folder\\");
    EXPECT_TRUE(folder.known);
    EXPECT_FALSE(winutil::SameIdentity(id, folder));
    EXPECT_FALSE(winutil::SameIdentity(id, winutil::IdentityOf(other)));
    const winutil::FileIdentity missing = winutil::IdentityOf(dir / L"longer folder\\recovery image.003");
    EXPECT_FALSE(missing.known);
    EXPECT_FALSE(winutil::SameIdentity(missing, missing));  // two unknown files are not one
}

// A caller that opens a file its own way (as itself, without following a link) reads the identity from
// its handle: two handles on one file by two spellings give one identity, the same as by the path.
TEST_F(WinUtilIdentity, AHandleGivesTheIdentityOfWhatItOpened) {
    const auto opened = [](const std::wstring& path) {
        handles::UniqueFile h(
            CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info = {};
        EXPECT_TRUE(h && GetFileInformationByHandle(h.Get(), &info)) << Wide2Utf8(path);
        return winutil::IdentityOf(info);
    };
    const winutil::FileIdentity id = opened(file);
    EXPECT_TRUE(id.known);
    EXPECT_TRUE(winutil::SameIdentity(id, opened(ShortPath(file))));
    EXPECT_TRUE(winutil::SameIdentity(id, opened(L"\\\\?\\" + dir / L"LONGER FOLDER\\Recovery Image.TZR")));
    EXPECT_TRUE(winutil::SameIdentity(id, winutil::IdentityOf(file)));
    EXPECT_FALSE(winutil::SameIdentity(id, opened(other)));
    EXPECT_FALSE(winutil::SameIdentity(id, opened(dir / L"longer folder")));
}

TEST(WinUtilPaths, JoinTrimAndCompare) {
    const std::pair<std::wstring, std::wstring> joins[] = {
        {winutil::JoinPath(L"C:\\out", L"a.tzr"), L"C:\\out\\a.tzr"},
        {winutil::JoinPath(L"C:\\out\\", L"a.tzr"), L"C:\\out\\a.tzr"},
        {winutil::JoinPath(L"C:/out/", L"a.tzr"), L"C:/out/a.tzr"},
        {winutil::JoinPath(L"C:\\", L"a.tzr"), L"C:\\a.tzr"},
        {winutil::JoinPath(L"V:", L"a.tzr"), L"V:a.tzr"},  // the drive's current folder, not its root
        {winutil::JoinPath(L"..\\..", L"a.tzr"), L"..\\..\\a.tzr"},
        {winutil::JoinPath(L"", L"a.tzr"), L"a.tzr"},
        {winutil::WithoutTrailingSeparators(L"C:\\out\\\\"), L"C:\\out"},
        {winutil::WithoutTrailingSeparators(L"C:\\out/"), L"C:\\out"},
        {winutil::WithoutTrailingSeparators(L"C:\\out"), L"C:\\out"},
        {winutil::WithoutTrailingSeparators(L"C:\\"), L"C:\\"},
        {winutil::WithoutTrailingSeparators(L"C:\\\\"), L"C:\\"},
        {winutil::WithoutTrailingSeparators(L"\\\\?\\C:\\"), L"\\\\?\\C:\\"},
        {winutil::WithoutTrailingSeparators(L"\\\\.\\C:\\x\\"), L"\\\\.\\C:\\x"},
        {winutil::WithoutTrailingSeparators(L"\\\\server\\share\\"), L"\\\\server\\share"},
        {winutil::WithoutTrailingSeparators(L"\\\\"), L"\\"},
        {winutil::WithoutTrailingSeparators(L""), L""},
    };
    for (const auto& c : joins)
        EXPECT_EQ(c.second, c.first);
    // A path's folder and its last name.
    struct Split {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
    };
    const Split splits[] = {
        {L"C:\\out\\a.tzr", L"C:\\out", L"a.tzr"},
        {L"C:\\out\\\\a.tzr", L"C:\\out", L"a.tzr"},
        {L"C:\\a.tzr", L"C:\\", L"a.tzr"},
        {L"C:/a.tzr", L"C:/", L"a.tzr"},
        {L"\\\\?\\C:\\a.tzr", L"\\\\?\\C:\\", L"a.tzr"},
        {L"\\\\server\\share\\a.tzr", L"\\\\server\\share", L"a.tzr"},
        {L"\\a.tzr", L"\\", L"a.tzr"},  // the current drive's root, not the current folder
        {L"C:a.tzr", L"C:", L"a.tzr"},  // the drive's current folder, not this one
        {L"a.tzr", L"", L"a.tzr"},
        {L"C:\\out\\", L"C:\\out", L""},
    };
    for (const Split& c : splits) {
        EXPECT_EQ(c.folder, winutil::FolderOf(c.path)) << Wide2Utf8(c.path);
        EXPECT_EQ(c.name, winutil::NameOf(c.path)) << Wide2Utf8(c.path);
    }
    // A file directly in the folder, and the names that would lead elsewhere or to the folder itself.
    struct InFolder {
        const wchar_t* path;
        const wchar_t* folder;
        bool in;
    };
    const InFolder inFolder[] = {
        {L"C:\\t\\QVZ1\\a.tzr", L"C:\\t\\QVZ1", true},
        {L"c:\\T\\qvz1\\A.TZR", L"C:\\t\\QVZ1", true},
        {L"C:\\t\\QVZ1/a.tzr", L"C:\\t\\QVZ1", true},
        {L"C:\\t\\QVZ1\\a.tzr", L"C:\\t\\QVZ1\\", true},
        {L"C:\\t\\QVZ1\\..", L"C:\\t\\QVZ1", false},
        {L"C:\\t\\QVZ1\\. .", L"C:\\t\\QVZ1", false},
        {L"C:\\t\\QVZ1\\s\\a", L"C:\\t\\QVZ1", false},
        {L"C:\\t\\QVZ1\\a:s", L"C:\\t\\QVZ1", false},
        {L"C:\\t\\QVZ1\\", L"C:\\t\\QVZ1", false},
        {L"C:\\t\\QVZ12\\a", L"C:\\t\\QVZ1", false},
        {L"C:\\t\\QVZ1a.tzr", L"C:\\t\\QVZ1", false},
        // A drive's root, however it is spelt, holds "X:\\name"; "X:name" is in the drive's current folder.
        {L"C:\\a.tzr", L"C:\\", true},
        {L"c:/A.TZR", L"C:\\", true},
        {L"C:\\a.tzr", L"C:", true},
        {L"\\\\?\\C:\\a.tzr", L"\\\\?\\C:\\", true},
        {L"\\a.tzr", L"\\", true},
        {L"C:a.tzr", L"C:\\", false},
        {L"C:a.tzr", L"C:", false},
        {L"C:\\s\\a.tzr", L"C:\\", false},
        {L"C:\\", L"C:\\", false},
        {L"D:\\a.tzr", L"C:\\", false},
        {L"C:\\a.tzr", L"\\\\?\\C:\\", false},
        {L"\\a", L"", false},
    };
    for (const InFolder& c : inFolder)
        EXPECT_EQ(c.in, winutil::IsFileDirectlyIn(c.path, c.folder))
            << Wide2Utf8(c.path) << " in " << Wide2Utf8(c.folder);
    EXPECT_TRUE(winutil::SamePathText(L"C:\\Out\\INSTALL.tzr", L"c:\\out\\install.TZR"));
    EXPECT_TRUE(winutil::SamePathText(L"\x00c4rger.wim", L"\x00e4RGER.WIM"));
    EXPECT_FALSE(winutil::SamePathText(L"install.tzr", L"install.tzr.inf"));
    EXPECT_FALSE(winutil::SamePathText(L"install.002", L"install.003"));
}

// A folder read from a setting or from the system names a drive's root as "X:" or "X:\\"; either way names are
// joined to the root, never to the drive's current folder, and every other folder loses its trailing
// separators.
TEST(WinUtilPaths, AFolderThatStandsForItselfKeepsItsRoot) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* trimmed;
        const wchar_t* joined;  // with "a.tzr"
    };
    const Case cases[] = {
        {L"C:", L"C:\\", L"C:\\a.tzr"},
        {L"C:\\", L"C:\\", L"C:\\a.tzr"},
        {L"C:\\\\", L"C:\\", L"C:\\a.tzr"},
        {L"c:/", L"c:/", L"c:/a.tzr"},
        {L"\\\\?\\C:", L"\\\\?\\C:\\", L"\\\\?\\C:\\a.tzr"},
        {L"\\\\?\\C:\\", L"\\\\?\\C:\\", L"\\\\?\\C:\\a.tzr"},
        {L"C:\\out", L"C:\\out", L"C:\\out\\a.tzr"},
        {L"C:\\out\\", L"C:\\out", L"C:\\out\\a.tzr"},
        {L"C:\\out\\/\\", L"C:\\out", L"C:\\out\\a.tzr"},
        {L"\\\\?\\C:\\out\\", L"\\\\?\\C:\\out", L"\\\\?\\C:\\out\\a.tzr"},
        {L"\\\\server\\share\\", L"\\\\server\\share", L"\\\\server\\share\\a.tzr"},
        {L"\\", L"\\", L"\\a.tzr"},
        {L"..\\..\\", L"..\\..", L"..\\..\\a.tzr"},
        {L"", L"", L"a.tzr"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.trimmed, winutil::TrimmedFolder(c.folder)) << Wide2Utf8(c.folder);
        EXPECT_EQ(c.joined, winutil::PathInFolder(c.folder, L"a.tzr")) << Wide2Utf8(c.folder);
    }
    // The pattern of a search by extension is joined the same way.
    const std::pair<std::wstring, std::wstring> patterns[] = {
        {winutil::ExtensionPattern(L"C:", L"inf"), L"C:\\*.inf"},
        {winutil::ExtensionPattern(L"C:\\", L"inf"), L"C:\\*.inf"},
        {winutil::ExtensionPattern(L"C:\\data\\", L"iso"), L"C:\\data\\*.iso"},
        {winutil::ExtensionPattern(L"C:\\data", L"iso"), L"C:\\data\\*.iso"},
    };
    for (const auto& c : patterns)
        EXPECT_EQ(c.second, c.first);
}

// The environment variable the system reads first for the temporary folder, set while the test runs.
class TempVariable {
  public:
    explicit TempVariable(const std::wstring& value) {
        const DWORD size = GetEnvironmentVariableW(kName, nullptr, 0);
        had_ = size != 0;
        if (had_) {
            old_.resize(size);
            old_.resize(GetEnvironmentVariableW(kName, &old_[0], size));
        }
        EXPECT_TRUE(SetEnvironmentVariableW(kName, value.c_str()));
    }
    ~TempVariable() { SetEnvironmentVariableW(kName, had_ ? old_.c_str() : nullptr); }

  private:
    static constexpr const wchar_t* kName = L"TMP";
    bool had_ = false;
    std::wstring old_;
};

// A temporary folder at a drive's root is that root, so the names joined to it are at the root and not in
// the drive's current folder ("C:recovery.tzr").
TEST(WinUtilPaths, TheTemporaryFolderKeepsItsRoot) {
    struct Case {
        std::wstring variable;
        std::wstring folder;
    };
    const Case cases[] = {
        {L"C:\\", L"C:\\"},
        {L"D:\\", L"D:\\"},
        {L"C:\\some temp\\", L"C:\\some temp"},
        {L"C:\\some temp", L"C:\\some temp"},
    };
    for (const Case& c : cases) {
        const TempVariable temp(c.variable);
        std::wstring folder;
        ASSERT_TRUE(winutil::TempFolder(&folder)) << Wide2Utf8(c.variable);
        EXPECT_EQ(c.folder, folder);
        EXPECT_EQ(c.folder.back() == L'\\' ? c.folder + L"recovery.tzr" : c.folder + L"\\recovery.tzr",
                  winutil::PathInFolder(folder, L"recovery.tzr"));
    }
    const TempVariable tooLong(L"C:\\" + std::wstring(MAX_PATH, L'n'));
    std::wstring folder = L"unchanged";
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(winutil::TempFolder(&folder));
    EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    EXPECT_EQ(L"unchanged", folder);
}

// Only the long name's own extension counts, in any case; a short name's ".INF" of "recovery.info" is not
// in the long name.
TEST(WinUtilPaths, HasExtensionByTheLongName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* extension;
        bool has;
    };
    const Case cases[] = {
        {L"recovery.inf", L"inf", true},      {L"RECOVERY.INF", L"inf", true}, {L"Recovery.Iso", L"ISO", true},
        {L"install.tzr.inf", L"inf", true},   {L".inf", L"inf", true},         {L"recovery.info", L"inf", false},
        {L"recovery.in", L"inf", false},      {L"recoveryinf", L"inf", false}, {L"inf", L"inf", false},
        {L"recovery.inf.bak", L"inf", false}, {L"recovery.", L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.has, winutil::HasExtension(c.name, c.extension))
            << Wide2Utf8(c.name) << " " << Wide2Utf8(c.extension);
}

// The first entry of a folder by the long name's extension. The search pattern also matches 8.3 short names
// ("x.isox" ends in ".ISO" there); folders and files the caller does not take are passed over only when
// it says so, since some callers must judge the first match itself.
TEST(WinUtilPaths, FindFirstByExtensionTakesTheFirstLongNameTheCallerAccepts) {
    TempDir dir;
    const auto isFile = [](const std::wstring& path) { return testsupport::FileExists(path); };
    const auto withImage = [](const std::wstring& path) {
        return testsupport::FileExists(path) && testsupport::FileExists(path.substr(0, path.rfind(L'.')) + L".wim");
    };
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        std::vector<std::wstring> folders;
        const wchar_t* extension;
        std::function<bool(const std::wstring&)> accept;
        std::wstring found;  // empty: none
    };
    const Case cases[] = {
        {"only by its short name", {L"x.isox"}, {}, L"iso", nullptr, L""},
        {"capitals", {L"DISC.ISO"}, {}, L"iso", nullptr, L"DISC.ISO"},
        {"beside one of a longer extension", {L"x.isox", L"disc.iso"}, {}, L"iso", nullptr, L"disc.iso"},
        {"a folder is the first match when nothing is refused", {}, {L"a.iso"}, L"iso", nullptr, L"a.iso"},
        {"a folder passed over when files alone count", {L"b.iso"}, {L"a.iso"}, L"iso", isFile, L"b.iso"},
        {"only a folder when files alone count", {}, {L"a.iso"}, L"iso", isFile, L""},
        {"the one beside its image", {L"a.inf", L"b.inf", L"b.wim"}, {}, L"inf", withImage, L"b.inf"},
        {"an image beside a short-name match", {L"recovery.info", L"recovery.wim"}, {}, L"inf", withImage, L""},
        {"an image beside a longer extension", {L"recovery.infx", L"recovery.wim"}, {}, L"inf", withImage, L""},
        {"mixed case beside a short-name match",
         {L"recovery.info", L"Recovery.Inf", L"recovery.wim"},
         {},
         L"inf",
         withImage,
         L"Recovery.Inf"},
        {"nothing in the folder", {}, {}, L"inf", nullptr, L""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = dir / std::to_wstring(++n);
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (const std::wstring& name : c.files)
            ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"\\" + name, "x"));
        for (const std::wstring& name : c.folders)
            ASSERT_TRUE(CreateDirectoryW((folder + L"\\" + name).c_str(), nullptr));
        // Spelt with a trailing separator or without, the folder gives the same path.
        for (const std::wstring& spelling : {folder, folder + L"\\"}) {
            std::wstring path = L"stale";
            const DWORD error = winutil::FindFirstByExtension(spelling, c.extension, &path, c.accept);
            EXPECT_EQ(c.found.empty() ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : ERROR_SUCCESS, error);
            EXPECT_EQ(c.found.empty() ? L"" : folder + L"\\" + c.found, path);
        }
    }
    std::wstring path;
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), winutil::FindFirstByExtension(dir / L"missing", L"iso", &path));
    EXPECT_EQ(L"", path);
}

}  // namespace
