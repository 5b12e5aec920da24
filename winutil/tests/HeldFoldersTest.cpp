// Folders made and held in one call, the final path a handle leads to whatever spelling or link it was
// opened through, and the plain spelling of such a path.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "TestPaths.h"
#include "winutil/Handles.h"
#include "winutil/HeldFolders.h"
#include "winutil/Paths.h"

namespace {

using testsupport::ShortPath;
using testsupport::TempDir;
using testsupport::Wide2Utf8;

// FILE_SHARE_DELETE is left out on purpose. A rename opens the folder for DELETE access, so while
// a handle with this sharing is open, MoveFileW fails with ERROR_SHARING_VIOLATION.
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

// CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. FILE_FLAG_OPEN_REPARSE_POINT
// is absent, so a link on the path is followed and the handle stands for its target. A failed open
// comes back as an invalid handle, which the callers test.
handles::UniqueFile OpenFolder(const std::wstring& path) {
    return handles::UniqueFile(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring FinalPath(const std::wstring& path) {
    const handles::UniqueFile folder = OpenFolder(path);
    std::wstring final;
    if (!folder || winutil::FinalPathOf(folder.Get(), &final) != ERROR_SUCCESS)
        return L"<none>";
    return final;
}

TEST(WinUtilHeldFolders, AFolderIsMadeAndHeldInOneCallOnlyUnderANameNobodyHas) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW((dir / L"theirs").c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"theirs\\kept.txt", "kept"));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"file", "file"));
    struct Case {
        const wchar_t* name;
        DWORD error;
    };
    // Only "fresh" has a free name and an existing parent. A taken name gives the same error
    // whether a folder or a file has it, and a missing parent is reported rather than made.
    const Case cases[] = {
        {L"fresh", ERROR_SUCCESS},
        {L"theirs", ERROR_ALREADY_EXISTS},
        {L"file", ERROR_ALREADY_EXISTS},
        {L"missing\\below", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Wide2Utf8(c.name));
        handles::UniqueFile held;
        EXPECT_EQ(c.error, winutil::CreateHeldFolder(dir / c.name, nullptr, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                                     kShareAllButDelete, &held));
        // The handle is valid exactly when the call succeeded. It is declared inside the loop, so
        // each round starts with an empty one and closes it at the end.
        EXPECT_EQ(c.error == ERROR_SUCCESS, held.Valid());
    }
    // What had the names before is as it was.
    std::string bytes;
    EXPECT_TRUE(testsupport::ReadFileBytes(dir / L"theirs\\kept.txt", &bytes) && bytes == "kept");
    EXPECT_TRUE(testsupport::ReadFileBytes(dir / L"file", &bytes) && bytes == "file");

    // The handle comes with the folder: it is the folder made, and while it is held nobody can rename the
    // folder away.
    handles::UniqueFile held;
    ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              winutil::CreateHeldFolder(dir / L"held", nullptr, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                        kShareAllButDelete, &held));
    BY_HANDLE_FILE_INFORMATION info = {};
    ASSERT_TRUE(GetFileInformationByHandle(held.Get(), &info));
    EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // One identity is read through the handle and the other by path, so a match shows that the
    // handle is on the folder now bearing this name.
    EXPECT_TRUE(winutil::SameIdentity(winutil::IdentityOf(info), winutil::IdentityOf(dir / L"held")));
    EXPECT_FALSE(MoveFileW((dir / L"held").c_str(), (dir / L"away").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    // Closing the handle is the one change between the two moves, so the second one succeeding
    // shows that the handle alone blocked the first.
    held.Reset();
    EXPECT_TRUE(MoveFileW((dir / L"held").c_str(), (dir / L"away").c_str()));
}

TEST(WinUtilHeldFolders, TheFinalPathIsTheFoldersOwnWhateverSpellingOrLinkLedToIt) {
    TempDir dir;
    const std::wstring real = dir / L"real";
    const std::wstring folder = real + L"\\Recovery Pieces";
    ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring final = FinalPath(folder);
    ASSERT_EQ(L"\\\\?\\", final.substr(0, 4)) << Wide2Utf8(final);
    // The final path starts with the four characters \\?\, which PlainPath drops. SamePathText
    // then compares without regard to case, because the temporary folder's own spelling may differ
    // in case from the one on disk.
    EXPECT_TRUE(winutil::SamePathText(folder, winutil::PlainPath(final))) << Wide2Utf8(final);
    EXPECT_TRUE(winutil::SameIdentity(winutil::IdentityOf(final), winutil::IdentityOf(folder)));

    const std::wstring shortFolder = ShortPath(folder);
    // "Recovery Pieces" has 15 characters and a space, so its 8.3 name must differ. On a volume
    // without short names the test stops here instead of comparing the long spelling with itself.
    ASSERT_NE(std::wstring::npos, shortFolder.find(L'~')) << "no 8.3 names here";
    std::wstring upper = folder;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    struct Case {
        const char* name;
        std::wstring path;
    };
    // No folder "x" exists. Windows removes "x\.." from the text before the file system sees the
    // path, so the last spelling still opens the folder.
    const Case cases[] = {
        {"the path as made", folder},
        {"another case", upper},
        {"its 8.3 name", shortFolder},
        {"with . and ..", real + L"\\x\\..\\.\\Recovery Pieces"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(final, FinalPath(c.path)) << c.name;

    // Opened through a link on its way that is pointed elsewhere afterwards: the handle still leads to the
    // folder it was opened on, and says so.
    const std::wstring other = dir / L"other";
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((other + L"\\Recovery Pieces").c_str(), nullptr));
    // Declared before throughLink, so the handle is closed before the link is destroyed, and the
    // temporary folder goes last.
    const testsupport::ScopedLink link(dir / L"link");
    if (!link.PointAt(real))
        GTEST_SKIP() << "no link can be made here";
    // The order matters: the handle is opened while the link points at "real", and only then is
    // the link moved to "other". Both targets hold a "Recovery Pieces", so the same spelling opens
    // a folder before and after. The old handle must still report the one under "real", while a
    // new open reaches the one under "other".
    const handles::UniqueFile throughLink = OpenFolder(dir / L"link\\Recovery Pieces");
    ASSERT_TRUE(throughLink);
    ASSERT_TRUE(link.PointAt(other));
    std::wstring viaLink;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), winutil::FinalPathOf(throughLink.Get(), &viaLink));
    EXPECT_EQ(final, viaLink);
    EXPECT_NE(final, FinalPath(dir / L"link\\Recovery Pieces"));
}

}  // namespace
