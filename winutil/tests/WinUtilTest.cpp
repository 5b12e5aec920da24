// The shared Windows helpers: existence tests, the module's folder, registry strings within their byte
// count, and the quoted program path a start uses.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "TestPaths.h"
#include "TestRegistry.h"
#include "winutil/Files.h"
#include "winutil/Process.h"
#include "winutil/Registry.h"
#include "winutil/Text.h"

namespace {

using testsupport::TempDir;

// Runs one table through the three existence tests. A file and a folder each satisfy their own
// test and PathExists, and a missing name satisfies none, even when its parent is missing too.
TEST(WinUtilFiles, ExistenceByAttributes) {
    TempDir dir;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"file.txt", "x"));
    ASSERT_TRUE(CreateDirectoryW((dir / L"folder").c_str(), nullptr));
    struct Case {
        std::wstring path;
        bool file;
        bool folder;
        bool exists;
    };
    const Case cases[] = {
        {dir / L"file.txt", true, false, true},
        {dir / L"folder", false, true, true},
        {dir / L"missing", false, false, false},
        {dir / L"missing\\below", false, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = testsupport::Wide2Utf8(c.path);
        EXPECT_EQ(c.file, winutil::FileExists(c.path)) << name;
        // Starts as the opposite of the expected answer, so the check below passes only if
        // FolderExists writes the flag, also for a path that does not exist.
        bool isFile = !c.file;
        EXPECT_EQ(c.folder, winutil::FolderExists(c.path, &isFile)) << name;
        EXPECT_EQ(c.file, isFile) << name;
        EXPECT_EQ(c.exists, winutil::PathExists(c.path)) << name;
    }
}

TEST(WinUtilFiles, ClearReadOnlyLeavesAWritableFile) {
    TempDir dir;
    const std::wstring path = dir / L"piece.tzr";
    ASSERT_TRUE(testsupport::WriteFileBytes(path, "x"));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(winutil::ClearReadOnly(path));
    // GetFileAttributesW reports failure with all bits set, so a file that had vanished would fail
    // this check too.
    EXPECT_EQ(0u, GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(winutil::ClearReadOnly(path));  // already clear
    EXPECT_FALSE(winutil::ClearReadOnly(dir / L"missing"));
}

// A null module means the running program, here the test itself. Both functions return 0 on
// success and an error code otherwise.
TEST(WinUtilFiles, ModuleFolderIsTheProgramPathWithoutItsName) {
    std::wstring path;
    ASSERT_EQ(0u, winutil::GetModuleFilePath(nullptr, &path));
    std::wstring folder;
    ASSERT_EQ(0u, winutil::GetModuleFolderPath(nullptr, &folder));
    EXPECT_EQ(path.substr(0, path.find_last_of(L'\\')), folder);
    // A limit below the program path's length refuses it rather than cutting it.
    std::wstring untouched = L"kept";
    // The limit counts the characters of the whole program path without its terminating 0, not
    // those of the shorter folder. With a path of 40 characters, 39 is refused though the folder
    // alone would fit, and 40 is enough.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER),
              winutil::GetModuleFolderPath(nullptr, &untouched, path.size() - 1));
    EXPECT_EQ(L"kept", untouched);
    EXPECT_EQ(0u, winutil::GetModuleFolderPath(nullptr, &untouched, path.size()));
}

constexpr wchar_t kKey[] = L"Software\\Orvelle\\WinUtilTest";

// Every test starts and ends without the key, so values left by an interrupted run cannot leak in.
// Deleting a key that is not there must count as success, since one test below never creates it.
// Writing under HKEY_LOCAL_MACHINE normally takes an elevated process.
class WinUtilRegistry : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(testsupport::DeleteHklmTree(kKey)); }
    void TearDown() override { EXPECT_TRUE(testsupport::DeleteHklmTree(kKey)); }
};

TEST_F(WinUtilRegistry, StringsEndWhereTheirByteCountSays) {
    ASSERT_TRUE(testsupport::SetHklmString(kKey, L"Present", L"C:\\Program Files\\Quil"));
    ASSERT_TRUE(testsupport::SetHklmBytes(kKey, L"Empty", REG_SZ, L"", 0));
    // Three characters and no terminating 0: the read must stop at the byte count.
    ASSERT_TRUE(testsupport::SetHklmBytes(kKey, L"Unterminated", REG_SZ, L"EFG", 3 * sizeof(wchar_t)));
    // The length 5 is given because a plain literal would end at the inner 0. All five characters
    // are stored, and the read must give back "AB".
    ASSERT_TRUE(testsupport::SetHklmString(kKey, L"Embedded", std::wstring(L"AB\0CD", 5)));
    ASSERT_TRUE(testsupport::SetHklmString(kKey, L"Long", std::wstring(40, L'x')));
    ASSERT_TRUE(testsupport::SetHklmBytes(kKey, L"Binary", REG_BINARY, "\x01\x02", 2));
    struct Case {
        const wchar_t* value;
        LONG result;
        DWORD type;
        std::wstring text;
    };
    // Read with room for 32 characters, so the 40 of "Long" fail as a whole and no cut text comes
    // back. "Binary" shows that the type is reported and not enforced: its bytes 01 02 become the
    // one little-endian character 0x0201.
    const Case cases[] = {
        {L"Present", ERROR_SUCCESS, REG_SZ, L"C:\\Program Files\\Quil"},
        {L"Empty", ERROR_NO_DATA, REG_SZ, L""},
        {L"Unterminated", ERROR_SUCCESS, REG_SZ, L"EFG"},
        {L"Embedded", ERROR_SUCCESS, REG_SZ, L"AB"},
        {L"Long", ERROR_MORE_DATA, REG_NONE, L""},
        {L"Binary", ERROR_SUCCESS, REG_BINARY, std::wstring(1, static_cast<wchar_t>(0x0201))},
        {L"Missing", ERROR_FILE_NOT_FOUND, REG_NONE, L""},
    };
    for (const Case& c : cases) {
        const winutil::RegistryText read = winutil::ReadHklm32Text(kKey, c.value, 32);
        const std::string name = testsupport::Wide2Utf8(c.value);
        EXPECT_EQ(ERROR_SUCCESS, read.openResult) << name;
        EXPECT_EQ(c.result, read.readResult) << name;
        EXPECT_EQ(c.result == ERROR_SUCCESS, read.Read()) << name;
        // The type is compared only where the value was actually read or found empty. REG_NONE in
        // the "Long" and "Missing" rows just fills the column.
        if (c.result == ERROR_SUCCESS || c.result == ERROR_NO_DATA) {
            EXPECT_EQ(c.type, read.type) << name;
        }
        EXPECT_EQ(c.text, read.text) << name;
    }
}

// SetUp has deleted the key, so opening fails and no read takes place. readResult then still says
// ERROR_SUCCESS, which is why a caller must ask Read() or look at openResult first.
TEST_F(WinUtilRegistry, AMissingKeyIsTheOpenResult) {
    const winutil::RegistryText read = winutil::ReadHklm32Text(kKey, L"Present", 32);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, read.openResult);
    EXPECT_EQ(ERROR_SUCCESS, read.readResult);
    EXPECT_FALSE(read.Read());
    EXPECT_TRUE(read.text.empty());
}

TEST_F(WinUtilRegistry, TheValueIsWrittenAndReadInThe32BitView) {
    handles::UniqueRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, winutil::CreateHklm32Key(kKey, KEY_WRITE, &key));
    // The size is in bytes and includes the terminating 0: two characters, "Q" and the 0, make 4
    // bytes.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.Get(), L"DRV", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"Q"),
                                            2 * sizeof(wchar_t)));
    key.Reset();
    EXPECT_EQ(L"Q", winutil::ReadHklm32Text(kKey, L"DRV", 5).text);
    handles::UniqueRegKey native;
    EXPECT_EQ(ERROR_SUCCESS, winutil::OpenHklm32Key(kKey, KEY_READ, &native));
    // The 64-bit view holds no such key: the helpers never wrote there.
#ifdef _WIN64
    handles::UniqueRegKey wide;
    // The Software branch is kept separately for the two views, so a key made in the 32-bit view
    // must be absent when KEY_WOW64_64KEY asks for the other.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | KEY_WOW64_64KEY, wide.Receive()));
#endif
}

// Quotes already at either end are not doubled, and a missing one is added, so a path quoted on
// one side comes out whole. A lone quote and an empty path both give a bare pair. Arguments follow
// after one space exactly as passed, so any quoting inside them is the caller's job; without
// arguments no space is left at the end.
TEST(WinUtilProcess, ProgramPathsAreQuotedOnce) {
    struct Case {
        const wchar_t* path;
        const wchar_t* args;
        const wchar_t* quoted;
        const wchar_t* line;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Quil\\Quilcore.exe", L"/F:C:\\a b\\job.txt", L"\"C:\\Program Files\\Quil\\Quilcore.exe\"",
         L"\"C:\\Program Files\\Quil\\Quilcore.exe\" /F:C:\\a b\\job.txt"},
        {L"C:\\x.exe", L"", L"\"C:\\x.exe\"", L"\"C:\\x.exe\""},
        {L"\"C:\\a b\\x.exe\"", L"/y", L"\"C:\\a b\\x.exe\"", L"\"C:\\a b\\x.exe\" /y"},
        {L"\"C:\\a b\\x.exe", L"", L"\"C:\\a b\\x.exe\"", L"\"C:\\a b\\x.exe\""},
        {L"C:\\a b\\x.exe\"", L"", L"\"C:\\a b\\x.exe\"", L"\"C:\\a b\\x.exe\""},
        {L"\"", L"", L"\"\"", L"\"\""},
        {L"", L"", L"\"\"", L"\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.quoted, winutil::QuoteProgramPath(c.path)) << testsupport::Wide2Utf8(c.path);
        EXPECT_EQ(c.line, winutil::ProgramCommandLine(c.path, c.args)) << testsupport::Wide2Utf8(c.path);
    }
}

TEST(WinUtilProcess, AStartedProgramIsOwnedAndAFailedStartSaysWhy) {
    TempDir dir;
    handles::ProcessHandles child;
    winutil::StartOptions options;
    options.currentFolder = dir.Path();
    options.creationFlags = CREATE_NO_WINDOW;
    // The test's own program, asked for a test that does not exist, ends at once.
    std::wstring self;
    ASSERT_EQ(0u, winutil::GetModuleFilePath(nullptr, &self));
    // The filter matches no test, so the child does not run this test again and start further
    // children.
    ASSERT_TRUE(winutil::StartProcess(winutil::ProgramCommandLine(self, L"--gtest_filter=None.None"), options, &child));
    ASSERT_TRUE(child.Process.Valid());
    EXPECT_TRUE(child.Thread.Valid());
    EXPECT_NE(0u, child.ProcessId);
    // Waiting also matters for cleanup: the child has the temporary folder as its current folder,
    // and Windows does not let that folder be removed while the child runs. The limit of 60,000 ms
    // turns a hanging child into a failure.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.Process.Get(), 60000));

    PROCESS_INFORMATION info;
    // Filled with a non-zero pattern, so the null handles and zero id checked below can only come
    // from StartProcess clearing the structure. A caller may then look at the handles after a
    // failed start without meeting leftover values.
    std::memset(&info, 0xA5, sizeof info);
    EXPECT_FALSE(winutil::StartProcess(winutil::ProgramCommandLine(dir / L"missing.exe", L""), options, &info));
    // The reason for the failure travels in the thread's last error, so it has to be read before
    // another Windows call can replace it.
    EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
    EXPECT_EQ(nullptr, info.hProcess);
    EXPECT_EQ(nullptr, info.hThread);
    EXPECT_EQ(0u, info.dwProcessId);
}

// Each row is converted both ways and must come back unchanged. The CP_ACP row keeps to ASCII, so
// it does not depend on the machine's ANSI code page. In the UTF-8 row each of the four characters
// takes three bytes, 12 in all; U+51E6, for instance, becomes E5 87 A6.
TEST(WinUtilText, TextAndBytesOfACodePage) {
    struct Case {
        std::wstring text;
        UINT codePage;
        std::string bytes;
    };
    const Case cases[] = {
        {L"E(30) Main003", CP_ACP, "E(30) Main003"},
        {L"\u51e6\u7406\u958b\u59cb", CP_UTF8, "\xE5\x87\xA6\xE7\x90\x86\xE9\x96\x8B\xE5\xA7\x8B"},
        {std::wstring(L"a\0b", 3), CP_UTF8, std::string("a\0b", 3)},  // a 0 inside is kept, not an end
        {L"", CP_UTF8, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes, winutil::WideToBytes(c.text, c.codePage)) << c.bytes;
        EXPECT_EQ(c.text, winutil::BytesToWide(c.bytes, c.codePage)) << c.bytes;
    }
    // A null pointer gives empty text even with a length of 4, because BytesToWide tests the
    // pointer before it converts anything.
    EXPECT_EQ(L"", winutil::BytesToWide(nullptr, 4, CP_UTF8));
}

}  // namespace
