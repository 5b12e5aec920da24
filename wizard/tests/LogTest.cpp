// The log ring: entry format, numbering, wrap, the stored-index rule, missing product folders, threads.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>

#include "LogReader.h"
#include "TestPaths.h"
#include "core/common/Log.h"

namespace {

// Writes entries through Log and WriteLog and reads them back through logring, checking fields,
// numbering and what is dropped. Each test starts with the product folders present and no ring
// file, so the first entry becomes Log1 unless Store has planted an index. Store writes straight
// into the INI file, which lets a test reach the wrap without logging a thousand entries.
class LogRingTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
    }
    // A failed assertion in here returns from Store only; the calling test goes on, marked as
    // failed.
    static void Store(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, logring::LogFilePath().c_str()));
    }
};

bool IsDigits(const std::wstring& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

TEST_F(LogRingTest, FirstEntryIsLog1WithSevenTabSeparatedFields) {
    // Removes the innermost folder alone, so the entry can only arrive if the logger creates that
    // folder itself.
    const std::wstring folder = logring::LogFilePath().substr(0, logring::LogFilePath().find_last_of(L'\\'));
    testsupport::RemoveTree(folder);

    WriteLog(kLogRelativePath, L"Brenlow.exe", L"CMutexChecker::CheckMutex", 321, L"0x00000005, C:\\x y\\z.ini");

    EXPECT_EQ(1u, logring::LastIndex());
    const auto fields = logring::Entry(1);
    ASSERT_EQ(7u, fields.size());
    // 2026-12-17 05:06:07.089
    const std::wstring& time = fields[0];
    // A date of 10 characters, a blank, a time of 8, a dot and 3 digits of milliseconds make 23.
    ASSERT_EQ(23u, time.size());
    EXPECT_TRUE(IsDigits(time.substr(0, 4)) && time[4] == L'-' && time[7] == L'-' && time[10] == L' ' &&
                time[13] == L':' && time[16] == L':' && time[19] == L'.' && IsDigits(time.substr(20, 3)))
        << testsupport::Wide2Utf8(time);
    EXPECT_EQ(L"Brenlow.exe", fields[1]);
    EXPECT_EQ(std::to_wstring(GetCurrentProcessId()), fields[2]);
    EXPECT_EQ(std::to_wstring(GetCurrentThreadId()), fields[3]);
    EXPECT_EQ(L"CMutexChecker::CheckMutex", fields[4]);
    EXPECT_EQ(L"321", fields[5]);
    EXPECT_EQ(L"0x00000005, C:\\x y\\z.ini", fields[6]);
}

TEST_F(LogRingTest, ShortFormCarriesFixedProgramNameAndCallerLine) {
    // The Log call must stay on the very next line, because its own line number is what the entry
    // should carry.
    const int line = __LINE__ + 1;
    Log(L"wWinMain", LogHexHex(0x10, 0xFFFFFFFF));
    const auto fields = logring::Newest();
    ASSERT_EQ(7u, fields.size());
    EXPECT_EQ(L"Brenlow.exe", fields[1]);
    EXPECT_EQ(L"wWinMain", fields[4]);
    EXPECT_EQ(std::to_wstring(line), fields[5]);
    EXPECT_EQ(L"0x00000010, 0xffffffff", fields[6]);
}

TEST_F(LogRingTest, AfterEntry1000TheRingStartsAgainAtLog1AndKeepsTheRest) {
    Store(L"Info", L"LastLogIndex", L"1000");
    Store(L"Value", L"Log1", L"oldest");
    Store(L"Value", L"Log2", L"second");
    Store(L"Value", L"Log1000", L"newest");

    Log(L"f", L"wrapped");

    EXPECT_EQ(1u, logring::LastIndex());
    EXPECT_EQ(L"wrapped", logring::Entry(1).back());
    EXPECT_EQ(L"second", logring::Entry(2).back());
    EXPECT_EQ(L"newest", logring::Entry(1000).back());
}

TEST_F(LogRingTest, StoredIndexDecidesTheNextNumber) {
    struct Case {
        const wchar_t* stored;  // null: no LastLogIndex at all
        UINT next;
    };
    // Stored values from 0 to 999 give the next higher number. An absent, empty or non-numeric
    // value, one above 1000 and a negative one all start again at 1.
    const Case cases[] = {{nullptr, 1}, {L"", 1},       {L"abc", 1},  {L"0", 1},          {L"1", 2},
                          {L"5", 6},    {L"999", 1000}, {L"1001", 1}, {L"4294967295", 1}, {L"-3", 1}};
    for (const Case& c : cases) {
        logring::ResetRing();
        if (c.stored)
            Store(L"Info", L"LastLogIndex", c.stored);
        Log(L"f", L"entry");
        EXPECT_EQ(c.next, logring::LastIndex()) << "stored " << (c.stored ? testsupport::Wide2Utf8(c.stored) : "none");
        EXPECT_EQ(L"entry", logring::Entry(c.next).back());
    }
}

TEST_F(LogRingTest, NothingIsWrittenWithoutTheProductFolders) {
    const std::wstring log = logring::LogFilePath();
    // The 7 is the length of "\Zarvik", so the path ends with that folder and has no trailing
    // backslash.
    const std::wstring zarvik = log.substr(0, log.find(L"\\Zarvik\\") + 7);
    ASSERT_TRUE(testsupport::RemoveTree(zarvik));

    Log(L"f", L"dropped");

    // The logger creates its own folder but not this parent, so the entry is lost without a trace.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(zarvik.c_str()));
    ASSERT_TRUE(logring::EnsureProductFolders());
}

TEST_F(LogRingTest, EntryIsDroppedWhileAnotherProgramLocksTheFile) {
    Log(L"f", L"first");
    // Share mode 0 refuses every other open of the file until the handle is closed, even from this
    // process.
    HANDLE lock = CreateFileW(logring::LogFilePath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    Log(L"f", L"while locked");
    CloseHandle(lock);
    // The index must not move for a dropped entry, or it would point at a number that holds
    // nothing.
    EXPECT_EQ(1u, logring::LastIndex());
    EXPECT_EQ(L"first", logring::Entry(1).back());
}

DWORD WINAPI LogMany(void* param) {
    const int thread = *static_cast<int*>(param);
    for (int i = 0; i < 40; ++i)
        Log(L"worker", L"t" + std::to_wstring(thread) + L"-" + std::to_wstring(i));
    return 0;
}

TEST_F(LogRingTest, TwoThreadsGetDistinctConsecutiveNumbers) {
    int ids[2] = {1, 2};
    HANDLE threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = CreateThread(nullptr, 0, LogMany, &ids[t], 0, nullptr);
    // The threads read ids from this stack frame, so the test may not leave before both have
    // ended.
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    for (HANDLE h : threads)
        CloseHandle(h);

    EXPECT_EQ(80u, logring::LastIndex());
    std::set<std::wstring> messages;
    for (UINT i = 1; i <= 80; ++i) {
        const auto fields = logring::Entry(i);
        ASSERT_EQ(7u, fields.size()) << "Log" << i;
        messages.insert(fields.back());
    }
    // Two threads with 40 messages each give 80 different texts; a number handed out twice would
    // overwrite one and leave fewer.
    EXPECT_EQ(80u, messages.size());
}

}  // namespace
