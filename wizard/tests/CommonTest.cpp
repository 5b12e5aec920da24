// Common utilities: number lists, profile strings, file sizes, module folder, disc sizes, registry reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "core/ini/Settings.h"
#include "core/common/Common.h"
#include "core/services/Utilities.h"

using namespace Orvelle::Vessa::Common;
using logring::LoggedMessages;
using testsupport::TempDir;

namespace {

// Exercises the common helpers against real files, INI files, registry values and loaded modules.
// Tests that compare log output use a fixture that empties the log ring first, so the messages
// they read come from their own calls. Some helpers take their input from the globals
// g_ActOptclDiscData and g_ActRcvDataData; tests that change these put them back, because later
// tests in the same process share them. Parsers with a size argument are called first with a null
// buffer to learn the size, then again with storage.
class UtilitiesTest : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // folders.
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
    }
};

TEST(ParseNumberList, CountsThenStores) {
    struct Case {
        const wchar_t* list;
        std::vector<int> numbers;
    };
    // Empty items and items that don't start as a number are dropped without failing the call,
    // while trailing letters only end a number: "12ab" gives 12 and "9x" gives 9, but "x9" gives
    // nothing.
    const Case cases[] = {
        {L" 0,3,,a,-1,12ab", {0, 3, -1, 12}},
        {L"", {}},
        {L",,,", {}},
        {L"0", {0}},
        {L"1234567890,5", {5}},  // ten characters never count
        {L"123456789,+7", {123456789, 7}},
        {L"  -12 ,x9,9x", {-12, 9}},
    };
    for (const Case& c : cases) {
        DWORD count = 0;
        ASSERT_TRUE(ParseNumberList(nullptr, c.list, &count)) << testsupport::Wide2Utf8(c.list);
        ASSERT_EQ(c.numbers.size(), count) << testsupport::Wide2Utf8(c.list);
        // The spare element keeps data() usable when the count is 0: an empty vector may return
        // null, which would ask for counting instead of storing.
        std::vector<int> stored(count + 1, 777);
        // Capacity goes in as the room available and comes back as the number stored, so a copy is
        // passed and count stays intact for the comparison.
        DWORD capacity = count;
        ASSERT_TRUE(ParseNumberList(stored.data(), c.list, &capacity));
        EXPECT_EQ(count, capacity);
        stored.resize(count);
        EXPECT_EQ(c.numbers, stored) << testsupport::Wide2Utf8(c.list);
    }
}

TEST(ParseNumberList, RefusesMoreNumbersThanCapacityAndMissingArguments) {
    int out[2] = {};
    DWORD capacity = 2;
    // The failure is noticed only at the third number: the first two are already stored and the
    // capacity stays 2, so callers can't assume an untouched buffer after false.
    EXPECT_FALSE(ParseNumberList(out, L"1,2,3", &capacity));
    EXPECT_EQ(2u, capacity);
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(2, out[1]);
    DWORD count = 0;
    EXPECT_FALSE(ParseNumberList(nullptr, nullptr, &count));
    EXPECT_FALSE(ParseNumberList(nullptr, L"1", nullptr));
}

TEST(ReadProfileString, ValuesOfAnyLengthAndCutCopies) {
    TempDir dir;
    const std::wstring ini = dir / L"t.ini";
    const std::wstring v150(150, L'x');
    const std::wstring v350 = std::wstring(349, L'y') + L"z";
    ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"Long", v150.c_str(), ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"Longer", v350.c_str(), ini.c_str()));

    DWORD size = 0;
    ASSERT_TRUE(ReadProfileString(ini, L"S", L"Long", nullptr, L"", &size));
    // The reported size includes the terminating zero: 150 characters need 151.
    EXPECT_EQ(151u, size);
    std::vector<wchar_t> full(size);
    ASSERT_TRUE(ReadProfileString(ini, L"S", L"Long", full.data(), L"", &size));
    EXPECT_EQ(v150, std::wstring(full.data()));

    size = 0;
    ASSERT_TRUE(ReadProfileString(ini, L"S", L"Longer", nullptr, L"", &size));
    EXPECT_EQ(351u, size);

    wchar_t small[10];
    // A short buffer is no error. Ten elements receive nine characters and the zero, and the size
    // comes back as 10, so the return value alone doesn't reveal the cut.
    size = 10;
    ASSERT_TRUE(ReadProfileString(ini, L"S", L"Long", small, L"", &size));
    EXPECT_EQ(10u, size);
    EXPECT_EQ(std::wstring(9, L'x'), std::wstring(small));

    wchar_t fallback[20];
    size = 20;
    // A missing key succeeds with the default, and the size drops from the capacity of 20 to the 5
    // elements used, zero included.
    ASSERT_TRUE(ReadProfileString(ini, L"S", L"Absent", fallback, L"dflt", &size));
    EXPECT_EQ(L"dflt", std::wstring(fallback));
    EXPECT_EQ(5u, size);
}

TEST(ReadProfileString, RefusesMissingFileFolderAndSize) {
    TempDir dir;
    DWORD size = 10;
    wchar_t out[10];
    EXPECT_FALSE(ReadProfileString(dir / L"none.ini", L"S", L"K", out, L"", &size));
    EXPECT_FALSE(ReadProfileString(dir.Path(), L"S", L"K", out, L"", &size));
    // The file and key exist here, so the null size is the only reason left for a refusal.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"t.ini", "[S]\r\nK=v\r\n"));
    EXPECT_FALSE(ReadProfileString(dir / L"t.ini", L"S", L"K", out, L"", nullptr));
}

TEST_F(UtilitiesTest, FileSizeIn64BitsAndZeroOnFailure) {
    TempDir dir;
    const std::wstring big = dir / L"big.bin";
    {
        HANDLE h = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        LARGE_INTEGER end;
        // The size must exceed 32 bits: cut to its low half, 5 GiB + 3 would come back as 1 GiB +
        // 3.
        end.QuadPart = 5ll * 1024 * 1024 * 1024 + 3;  // sparse on the host
        ASSERT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(h));
        // The file was opened with share mode 0, so it has to be closed before anything else can
        // open it for reading.
        CloseHandle(h);
    }
    EXPECT_EQ(5ull * 1024 * 1024 * 1024 + 3, MyGetFileSizeEx(big));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"empty", ""));
    EXPECT_EQ(0u, MyGetFileSizeEx(dir / L"empty"));
    EXPECT_TRUE(LoggedMessages(L"Orvelle::Vessa::Common::MyGetFileSizeEx").empty());

    // A missing file and an empty one both give 0; only the log entry, with error 2 and the path,
    // tells them apart.
    const std::wstring missing = dir / L"missing.bin";
    EXPECT_EQ(0u, MyGetFileSizeEx(missing));
    EXPECT_EQ(std::vector<std::wstring>{L"0x00000002, " + missing},
              LoggedMessages(L"Orvelle::Vessa::Common::MyGetFileSizeEx"));
}

// A library loaded from a folder of exactly 260 characters gives that folder; one more character is too long.
TEST(ModuleFolder, FolderOf260CharactersFitsAnd261DoesNot) {
    TempDir dir;
    for (size_t length : {size_t{260}, size_t{261}}) {
        SCOPED_TRACE(length);
        const std::wstring folder = standins::FolderOfLength(dir / std::to_wstring(length), length);
        ASSERT_EQ(length, folder.size());
        const std::wstring library = folder + L"\\Quilif.dll";
        ASSERT_TRUE(
            CopyFileW(testsupport::BuildPath(L"standins/Quilif.dll").c_str(), (L"\\\\?\\" + library).c_str(), FALSE));
        HMODULE module = LoadLibraryW(library.c_str());
        ASSERT_NE(nullptr, module);
        // A preset text shows that a failing call leaves the output as it was.
        std::wstring found = L"unchanged";
        const DWORD result = GetModuleFolderPath(module, &found);
        FreeLibrary(module);
        if (length == 260) {
            EXPECT_EQ(0u, result);
            EXPECT_EQ(folder, found);
        } else {
            EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), result);
            EXPECT_EQ(L"unchanged", found);
        }
    }
}

TEST(ModuleFolder, FolderOfTheRunningProgram) {
    std::wstring folder;
    // A null module stands for the running executable.
    ASSERT_EQ(0u, GetModuleFolderPath(nullptr, &folder));
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::wstring path = exe;
    EXPECT_EQ(path.substr(0, path.find_last_of(L'\\')), folder);
    EXPECT_NE(L'\\', folder.back());
}

TEST_F(UtilitiesTest, WritableDiscSizeIn64BitBytes) {
    const ActIni::OptclDiscData saved = g_ActOptclDiscData;
    // Sizes are held in units of 1048576 bytes, so the product must be computed in 64 bits: 4300
    // units are 4508876800 bytes, already above the 32-bit limit of 4294967296.
    EXPECT_EQ(4300ull * 1048576, GetWritableDiscSize(DVD1));
    EXPECT_EQ(8000ull * 1048576, GetWritableDiscSize(DVD2));
    EXPECT_EQ(22888ull * 1048576, GetWritableDiscSize(BD1));
    EXPECT_EQ(45776ull * 1048576, GetWritableDiscSize(BD2));
    EXPECT_EQ(91000ull * 1048576, GetWritableDiscSize(BD3));
    EXPECT_EQ(115234ull * 1048576, GetWritableDiscSize(BD4));
    g_ActOptclDiscData.BD4_Size = 0xFFFFFFFFu;
    EXPECT_EQ(0xFFFFFFFFull * 1048576, GetWritableDiscSize(BD4));
    g_ActOptclDiscData = saved;

    EXPECT_EQ(0u, GetWritableDiscSize(6));
    EXPECT_EQ(0u, GetWritableDiscSize(-1));
    // Each refused type leaves one entry holding its value in hex, so -1 appears as 0xffffffff.
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000006", L"0xffffffff"}), LoggedMessages(L"GetWritableDiscSize"));
}

constexpr wchar_t kBackupKey[] = L"Software\\Orvelle\\Zarvik";

TEST_F(UtilitiesTest, BackupProductFolderFromTheRegistry) {
    struct Case {
        DWORD type;
        std::wstring value;
        bool ok;
        std::wstring folder;
    };
    // Only REG_SZ is accepted: an expandable string fails even with no variable in it. A trailing
    // backslash is kept, an empty value counts as success, and 261 characters are too many.
    const Case cases[] = {
        {REG_SZ, L"C:\\Program Files\\Zarvik\\", true, L"C:\\Program Files\\Zarvik\\"},
        {REG_SZ, L"", true, L""},
        {REG_EXPAND_SZ, L"C:\\Zarvik", false, L""},
        {REG_SZ, std::wstring(261, L'a'), false, L""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::SetHklmString(kBackupKey, L"InstFolder", c.value, c.type));
        // Unlike GetModuleFolderPath, this helper clears its output on failure, which the stale
        // text proves.
        std::wstring folder = L"stale";
        EXPECT_EQ(c.ok, GetBkupAppInstFolderPath(&folder)) << testsupport::Wide2Utf8(c.value);
        EXPECT_EQ(c.folder, folder);
    }
    ASSERT_TRUE(testsupport::DeleteHklmTree(kBackupKey));
    std::wstring folder;
    EXPECT_FALSE(GetBkupAppInstFolderPath(&folder));
}

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestStorageDrive";

// Points the drive-letter lookup at a key of the tests' own by changing the global settings, and
// restores the whole structure afterwards.
class StorageLetterTest : public UtilitiesTest {
  protected:
    void SetUp() override {
        UtilitiesTest::SetUp();
        saved_ = g_ActRcvDataData;
        g_ActRcvDataData.StorageDrive_RegKey = kStorageKey;
        g_ActRcvDataData.StorageDrive_RegValueName = L"Letter";
    }
    // gtest runs TearDown even after a fatal assertion in the test body, so neither the changed
    // settings nor the key reach the next test.
    void TearDown() override {
        g_ActRcvDataData = saved_;
        testsupport::DeleteHklmTree(kStorageKey);
    }
    ActIni::RcvDataData saved_;
};

TEST_F(StorageLetterTest, LetterIsTheValuesFirstCharacter) {
    struct Case {
        std::wstring value;
        wchar_t letter;
    };
    const Case cases[] = {{L"E:\\", L'E'}, {L"F", L'F'}, {L"GHIJ", L'G'}};
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"Letter", c.value));
        wchar_t letter = 0;
        EXPECT_TRUE(GetHideDrvLttr(&letter)) << testsupport::Wide2Utf8(c.value);
        EXPECT_EQ(c.letter, letter);
    }
    // Four characters with no terminating zero fill the buffer exactly; nothing past it is read.
    const wchar_t unterminated[4] = {L'H', L':', L'\\', L'x'};
    // The binary type is accepted too: this lookup, unlike the one for the backup folder, doesn't
    // insist on a string value.
    ASSERT_TRUE(testsupport::SetHklmBytes(kStorageKey, L"Letter", REG_BINARY, unterminated, sizeof unterminated));
    wchar_t letter = 0;
    EXPECT_TRUE(GetHideDrvLttr(&letter));
    EXPECT_EQ(L'H', letter);
    EXPECT_TRUE(LoggedMessages(L"GetHideDrvLttr").empty());
}

TEST_F(StorageLetterTest, FailuresWriteThreeEntries) {
    // Five characters are too long. In the first entry the first code belongs to opening the key
    // and the second to reading the value, so here the opening gives 0 and the reading 0xea,
    // ERROR_MORE_DATA.
    ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"Letter", L"E:\\ab"));
    wchar_t letter = 0;
    EXPECT_FALSE(GetHideDrvLttr(&letter));
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000000, 0x000000ea", kStorageKey, L"Letter"}),
              LoggedMessages(L"GetHideDrvLttr"));

    // An empty value, with its terminating zero or with no data at all: the read itself succeeded.
    for (DWORD bytes : {2u, 0u}) {
        logring::ResetRing();
        const wchar_t empty[1] = {L'\0'};
        ASSERT_TRUE(testsupport::SetHklmBytes(kStorageKey, L"Letter", REG_SZ, empty, bytes));
        EXPECT_FALSE(GetHideDrvLttr(&letter));
        EXPECT_EQ((std::vector<std::wstring>{L"0x00000000, 0x00000000", kStorageKey, L"Letter"}),
                  LoggedMessages(L"GetHideDrvLttr"))
            << bytes;
    }

    logring::ResetRing();
    // With the key gone the opening fails with code 2, and the read code stays 0 because no read
    // takes place.
    testsupport::DeleteHklmTree(kStorageKey);
    EXPECT_FALSE(GetHideDrvLttr(&letter));
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000002, 0x00000000", kStorageKey, L"Letter"}),
              LoggedMessages(L"GetHideDrvLttr"));

    logring::ResetRing();
    // An empty value name is refused before the registry is touched: the key is still missing, yet
    // one entry appears instead of the three that a failed opening writes.
    g_ActRcvDataData.StorageDrive_RegValueName.clear();
    EXPECT_FALSE(GetHideDrvLttr(&letter));
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"GetHideDrvLttr"));
}

TEST(AdministratorTests, WineRunsTheTestsElevated) {
    // The entry point's rights test must pass here, or no program test could get past it.
    ASSERT_TRUE(IsWindowsVistaOrLater());
    // Both variants are called on the same system, so the XP one must also succeed on later
    // Windows.
    EXPECT_TRUE(IsRunningAsAdministratorOnVistaOrLater());
    EXPECT_TRUE(IsRunningAsAdministratorOnXP());
}

}  // namespace
