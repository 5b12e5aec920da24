// Data and help file lookup: beside the program, through "Language.ini" in the program's folder, then
// through the backup product's; help files through "Help.ini".
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/services/FileLocation.h"

using testsupport::TempDir;
using testsupport::Wide2Utf8;

namespace {

// Builds a program folder and a backup product folder in a temporary directory, fills them with
// INI and data files, and checks which path the lookup returns. GetTargetFilePathInBkupApp starts
// from the folder of the module it is given, which is why the fixture loads a library from there,
// and goes on to the language folders and the product's folder. The key built here is the user's
// language as four hex digits, 0x0407 for German, and names that language's entry in
// "Language.ini". GetHelpFilePath first turns a number into a file name through "Help.ini".
std::wstring UserLanguageKey() {
    wchar_t key[16];
    swprintf(key, 16, L"0x%04x", static_cast<unsigned>(GetUserDefaultUILanguage()));
    return key;
}

class FileLocationTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        // The product's folder is registered outside the temporary directory, so an entry left by
        // another test would change the result; TearDown removes it again for the same reason.
        standins::RemoveProducts();
        program_ = dir_ / L"prog";
        install_ = dir_ / L"inst";
        ASSERT_TRUE(CreateDirectoryW(program_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(install_.c_str(), nullptr));
        // A library loaded from the program folder stands for the program's module.
        const std::wstring module = program_ + L"\\Module.dll";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/Quilif.dll"), module));
        module_ = LoadLibraryW(module.c_str());
        ASSERT_NE(nullptr, module_);
    }
    void TearDown() override {
        // Windows does not delete the file of a loaded library, so it is released before dir_ is
        // destroyed.
        FreeLibrary(module_);
        standins::RemoveProducts();
    }
    void File(const std::wstring& path) {
        const size_t cut = path.find_last_of(L'\\');
        SHCreateDirectory(path.substr(0, cut));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, "x"));
    }
    static void SHCreateDirectory(const std::wstring& folder) {
        // The search starts at 3 to step over the root "C:\". For "C:\t\prog\de" it creates "C:\t"
        // and "C:\t\prog", and the call after the loop creates the full path. Folders that already
        // exist make the call fail, which does no harm, so results are ignored.
        for (size_t pos = folder.find(L'\\', 3); pos != std::wstring::npos; pos = folder.find(L'\\', pos + 1))
            CreateDirectoryW(folder.substr(0, pos).c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void Index(const std::wstring& path, const wchar_t* section, const std::wstring& key, const std::wstring& value) {
        // The path must be a full one, since Windows puts an INI file named without a folder into
        // its own directory. The folder has to exist already.
        ASSERT_TRUE(WritePrivateProfileStringW(section, key.c_str(), value.c_str(), path.c_str()));
    }
    bool Find(const std::wstring& name, std::wstring* path, const wchar_t* subFolder = nullptr) {
        // A null subfolder means the file is looked for directly in each folder.
        return GetTargetFilePathInBkupApp(module_, subFolder, name, path);
    }
    TempDir dir_;
    std::wstring program_;
    std::wstring install_;
    HMODULE module_ = nullptr;
};

TEST_F(FileLocationTest, BesideTheProgramWinsOverEveryLanguageFolder) {
    File(program_ + L"\\Brenlow_Act.ini");
    File(program_ + L"\\de\\Brenlow_Act.ini");
    Index(program_ + L"\\Language.ini", L"Folder", L"Default", L"de");
    std::wstring path;
    ASSERT_TRUE(Find(L"Brenlow_Act.ini", &path));
    EXPECT_EQ(program_ + L"\\Brenlow_Act.ini", path);
}

TEST_F(FileLocationTest, UserLanguageFirstThenDefaultThenTheBackupProduct) {
    // The backslashes around the value must be dropped: the file is expected under "prog\mine".
    // The product folder below likewise ends in a backslash that must not be doubled.
    Index(program_ + L"\\Language.ini", L"Folder", UserLanguageKey(), L"\\\\mine\\");
    Index(program_ + L"\\Language.ini", L"Folder", L"Default", L"def");
    File(program_ + L"\\mine\\a.ini");
    File(program_ + L"\\def\\a.ini");
    File(program_ + L"\\def\\b.ini");
    ASSERT_TRUE(standins::SetBackupProductFolder(install_ + L"\\"));
    Index(install_ + L"\\Language.ini", L"Folder", L"Default", L"en");
    File(install_ + L"\\en\\c.ini");
    // A folder of the file's name is no file.
    SHCreateDirectory(program_ + L"\\mine\\d.ini");
    File(install_ + L"\\en\\d.ini");

    struct Case {
        const wchar_t* name;
        std::wstring found;
    };
    // a.ini exists in both language folders and the user's own wins; b.ini is only in the default
    // one; c.ini is only with the product; d.ini is a folder in the program's tree, so the search
    // goes on to the product.
    const Case cases[] = {
        {L"a.ini", program_ + L"\\mine\\a.ini"},
        {L"b.ini", program_ + L"\\def\\b.ini"},
        {L"c.ini", install_ + L"\\en\\c.ini"},
        {L"d.ini", install_ + L"\\en\\d.ini"},
    };
    for (const Case& c : cases) {
        std::wstring path;
        EXPECT_TRUE(Find(c.name, &path)) << Wide2Utf8(c.name);
        EXPECT_EQ(c.found, path);
    }
    std::wstring path = L"unchanged";
    EXPECT_FALSE(Find(L"e.ini", &path));
    // A failed search leaves the caller's path alone, unlike GetHelpFilePath, which clears it.
    // With the product registered, the miss is not logged either.
    EXPECT_EQ(L"unchanged", path);
    EXPECT_EQ(0u, logring::LastIndex());
}

TEST_F(FileLocationTest, EmptyLanguageValueLeavesAnEmptySegment) {
    Index(program_ + L"\\Language.ini", L"Folder", L"Default", L"");
    File(program_ + L"\\Help\\page.htm");
    std::wstring path;
    ASSERT_TRUE(Find(L"page.htm", &path, L"Help"));
    // The doubled separator shows that the file was found through the empty Default value. Windows
    // reads two backslashes inside a path as one, so the file still opens.
    EXPECT_EQ(program_ + L"\\Help\\\\page.htm", path);
}

TEST_F(FileLocationTest, WithoutTheBackupProductAMissingFileIsLoggedOnce) {
    std::wstring path;
    EXPECT_FALSE(Find(L"TamselSet.ini", &path));
    // One entry of its own, after the registry reader's.
    EXPECT_EQ(std::vector<std::wstring>{L""}, standins::LoggedMessages(L"GetTargetFilePathInBkupApp"));
    EXPECT_EQ(std::vector<std::wstring>{L""}, standins::LoggedMessages(L"GetBkupAppInstFolderPath"));
}

TEST_F(FileLocationTest, AProgramFolderThatCannotBeReadFailsTheLookup) {
    // A file at the root of the current drive must not be found through an empty program folder.
    std::wstring path;
    // The handle belongs to no loaded module, so no program folder can be obtained from it.
    EXPECT_FALSE(GetTargetFilePathInBkupApp(reinterpret_cast<HMODULE>(0x1230), nullptr, L"win.ini", &path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(std::vector<std::wstring>{L""}, standins::LoggedMessages(L"GetTargetFilePathInBkupApp"));
}

TEST_F(FileLocationTest, HelpFilesThroughTheBackupProductsHelpIndex) {
    ASSERT_TRUE(standins::SetBackupProductFolder(install_));
    Index(install_ + L"\\Help.ini", L"Help", L"4001", L"select.htm");
    // This number has an entry but no file, so it tests the fallback separately from 4002, which
    // has no entry at all.
    Index(install_ + L"\\Help.ini", L"Help", L"4004", L"gone.htm");
    Index(install_ + L"\\Help.ini", L"Help", L"Default", L"index.htm");
    Index(install_ + L"\\Language.ini", L"Folder", L"Default", L"en");
    File(install_ + L"\\Help\\en\\select.htm");
    File(install_ + L"\\Help\\en\\index.htm");

    std::wstring path;
    // The number 4001 gives "select.htm", and "Language.ini" gives "en", which is placed between
    // "Help" and the file name.
    ASSERT_TRUE(GetHelpFilePath(4001, &path));
    EXPECT_EQ(install_ + L"\\Help\\en\\select.htm", path);
    // No key of its own, or a file that is nowhere: the Default entry.
    ASSERT_TRUE(GetHelpFilePath(4002, &path));
    EXPECT_EQ(install_ + L"\\Help\\en\\index.htm", path);
    ASSERT_TRUE(GetHelpFilePath(4004, &path));
    EXPECT_EQ(install_ + L"\\Help\\en\\index.htm", path);

    DeleteFileW((install_ + L"\\Help\\en\\index.htm").c_str());
    // With the Default page gone there is nothing left to fall back on, and the path from the
    // previous call must not survive.
    EXPECT_FALSE(GetHelpFilePath(4002, &path));
    EXPECT_TRUE(path.empty());
    // The page for 4001 still exists, so only the null pointer can cause this failure.
    EXPECT_FALSE(GetHelpFilePath(4001, nullptr));
}

}  // namespace
