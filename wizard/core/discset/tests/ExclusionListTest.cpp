// Exclusion lists: trimming, "?" paths, the 500-line cap, CR LF lines only, odd and tiny files, missing
// lists, the general list found beside the program, and the copy protocol.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DiscSetFixture.h"
#include "core/discset/ExclusionList.h"
#include "winutil/Handles.h"
#include "winutil/Files.h"

using namespace discsettest;

namespace {

// Checks how CExclusionListMgr turns the bytes of a list file into path entries. The tests write
// raw bytes, mostly through Utf16, which puts the low byte first and makes the mark optional, so
// line ends and stray bytes are exactly as given. Entries then reads the list back through
// GetExclusionList. Several tests change the file, a lock or the storage letter between two calls
// on one manager, because a successful load is kept while a failed one is repeated; the order of
// those steps is what they test.
std::string Utf16(const std::wstring& text, bool mark = true) {
    std::string bytes = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xff));
        bytes.push_back(static_cast<char>((c >> 8) & 0xff));
    }
    return bytes;
}

// Calls GetExclusionList twice: without a buffer to learn the count, then with that many strings.
// If the first call fails, the caller's entries stay as they were.
bool Entries(CExclusionListMgr* list, std::vector<std::wstring>* entries) {
    DWORD count = 0;
    if (!list->GetExclusionList(&count, nullptr, 0))
        return false;
    entries->assign(count, std::wstring());
    return list->GetExclusionList(&count, entries->data(), count);
}

class ExclusionList : public DiscSetTest {
  protected:
    // Uses a new manager for each call, so rewriting the same list.ini takes effect although a
    // manager reads its file once. The checks are EXPECT because the fatal ASSERT forms cannot be
    // used in a function that returns a value.
    std::vector<std::wstring> Read(const std::string& bytes) {
        const std::wstring path = dir_ / L"list.ini";
        EXPECT_TRUE(MakeFile(path, bytes));
        CExclusionListMgr list(path);
        std::vector<std::wstring> entries;
        EXPECT_TRUE(Entries(&list, &entries));
        return entries;
    }
};

TEST_F(ExclusionList, LinesAreTrimmedAndTheStorageDriveFilledIn) {
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<std::wstring> entries;
    };
    const Case cases[] = {
        {"plain lines, last one without CR LF", L"C:\\A\r\nD:\\B\\c.txt", {L"C:\\A", L"D:\\B\\c.txt"}},
        {"quoted storage-drive path with blanks around",
         L"  \"?:\\Recovery\\Tools\\Log\"  \r\n",
         {L"E:\\Recovery\\Tools\\Log"}},
        {"trailing backslashes go", L"C:\\Data\\\\\r\n", {L"C:\\Data"}},
        {"a backslash inside the quotes stays", L"\"C:\\Data\\\"\r\n", {L"C:\\Data\\"}},
        {"a network path loses its leading backslashes", L"\\\\server\\share\r\n", {L"server\\share"}},
        {"empty and blank lines are skipped", L"\r\n   \r\n\"\"\r\nC:\\X\r\n\r\n", {L"C:\\X"}},
        {"LF alone does not end a line", L"C:\\A\nC:\\B\n", {L"C:\\A\nC:\\B\n"}},
        {"a question mark inside stays", L"C:\\?\\x\r\n", {L"C:\\?\\x"}},
        {"the text ends at a zero character", std::wstring(L"C:\\A\r\n") + L'\0' + L"C:\\B", {L"C:\\A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entries, Read(Utf16(c.text))) << c.name;
}

TEST_F(ExclusionList, AtMostFiveHundredLinesAreExamined) {
    std::wstring many;
    // One hundred lines more than the cap: the first 500 are kept, so the last entry is f500 and
    // not f600.
    for (int i = 1; i <= 600; ++i)
        many += L"C:\\f" + std::to_wstring(i) + L"\r\n";
    const std::vector<std::wstring> entries = Read(Utf16(many));
    ASSERT_EQ(500u, entries.size());
    EXPECT_EQ(L"C:\\f1", entries.front());
    EXPECT_EQ(L"C:\\f500", entries.back());

    std::wstring emptyFirst;
    for (int i = 0; i < 499; ++i)
        emptyFirst += L"\r\n";
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\last"}, Read(Utf16(emptyFirst + L"C:\\last\r\nC:\\beyond\r\n")));
}

TEST_F(ExclusionList, OddTinyAndMissingFiles) {
    // An odd last byte is not half a character.
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\A"}, Read(Utf16(L"C:\\A") + "x"));
    // The first two bytes are skipped whatever they hold.
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\A"}, Read("ab" + Utf16(L"C:\\A", false)));
    // A file of just the mark has no text, and a third byte does not make a whole character.
    EXPECT_TRUE(Read(Utf16(L"")).empty());
    EXPECT_TRUE(Read(Utf16(L"") + "z").empty());

    // Under two bytes, and a missing own list, need no storage-drive letter.
    RemoveStorageLetter();
    EXPECT_TRUE(Read(std::string()).empty());
    EXPECT_TRUE(Read("z").empty());
    CExclusionListMgr missing(dir_ / L"absent.ini");
    std::vector<std::wstring> entries;
    EXPECT_TRUE(Entries(&missing, &entries));
    EXPECT_TRUE(entries.empty());
    // A folder at the list's path is treated like a missing list: the call succeeds with no
    // entries.
    ASSERT_TRUE(MakeFolder(dir_ / L"folder.ini"));
    CExclusionListMgr folder(dir_ / L"folder.ini");
    EXPECT_TRUE(Entries(&folder, &entries));
    EXPECT_TRUE(entries.empty());

    // Any list with content needs the letter, even without a "?" line; a failed load is tried again.
    const std::wstring path = dir_ / L"list.ini";
    ASSERT_TRUE(MakeFile(path, Utf16(L"C:\\A")));
    CExclusionListMgr list(path);
    // An arbitrary value that shows whether a failed call writes to the count; it must still be 7
    // afterwards.
    DWORD count = 7;
    EXPECT_FALSE(list.GetExclusionList(&count, nullptr, 0));
    EXPECT_EQ(7u, count);
    // Exactly one line is expected from each function, so the successful reads earlier in this
    // test must have logged nothing under these names.
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"CExclusionListMgr::LoadListFile"));
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"CExclusionListMgr::GetExclusionList"));
    // The same manager now succeeds. The list has no "?" line, so the letter F does not show in
    // its entries.
    SetStorageLetter(L'F');
    EXPECT_TRUE(Entries(&list, &entries));
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\A"}, entries);
}

TEST_F(ExclusionList, AListThatExistsButCannotBeReadFails) {
    // Held open without sharing, as another program writing it would: neither size nor content is readable.
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"with content", Utf16(L"C:\\A\r\n")}, {"empty", std::string()}};
    for (const Case& c : cases) {
        const std::wstring path = dir_ / L"locked.ini";
        ASSERT_TRUE(MakeFile(path, c.bytes));
        // Created before the lock is taken: the file is opened by GetExclusionList, not by the
        // constructor.
        CExclusionListMgr list(path);
        DWORD count = 7;
        {
            // A share mode of 0 makes any other open fail with ERROR_SHARING_VIOLATION, 32, which
            // is the 0x00000020 expected in the log. The handle closes at the end of this block.
            handles::UniqueFile lock(
                CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(lock) << c.name;
            EXPECT_FALSE(list.GetExclusionList(&count, nullptr, 0)) << c.name;
        }
        EXPECT_EQ(7u, count) << c.name;
        // The log is not reset between the two cases, so the second still sees the first one's
        // lines; that is why the last line is compared.
        const std::vector<std::wstring> logged = LoggedMessages(L"CExclusionListMgr::LoadListFile");
        ASSERT_FALSE(logged.empty()) << c.name;
        EXPECT_EQ(L"0x00000020, " + path, logged.back()) << c.name;
        // Not loaded: once the lock is gone the list is read.
        std::vector<std::wstring> entries;
        EXPECT_TRUE(Entries(&list, &entries)) << c.name;
        EXPECT_EQ(c.bytes.empty() ? 0u : 1u, entries.size()) << c.name;
    }
}

TEST_F(ExclusionList, TheListIsReadOnceAndCopiedOnlyIntoEnoughRoom) {
    const std::wstring path = dir_ / L"list.ini";
    ASSERT_TRUE(MakeFile(path, Utf16(L"C:\\A\r\nC:\\B\r\nC:\\C")));
    CExclusionListMgr list(path);
    DWORD count = 0;
    ASSERT_TRUE(list.GetExclusionList(&count, nullptr, 0));
    ASSERT_EQ(3u, count);
    // Two places for three entries: the call must fail and leave the strings alone. The logged
    // 0x00000003 equals the number of entries in the list.
    std::wstring small[2] = {L"x", L"y"};
    EXPECT_FALSE(list.GetExclusionList(&count, small, 2));
    EXPECT_EQ(L"x", small[0]);
    EXPECT_EQ(std::vector<std::wstring>{L"0x00000003"}, LoggedMessages(L"CExclusionListMgr::GetExclusionList"));
    EXPECT_FALSE(list.GetExclusionList(nullptr, small, 2));

    // Loaded once: a changed file is not seen by the same object.
    ASSERT_TRUE(MakeFile(path, Utf16(L"C:\\Z")));
    std::vector<std::wstring> entries;
    ASSERT_TRUE(Entries(&list, &entries));
    EXPECT_EQ((std::vector<std::wstring>{L"C:\\A", L"C:\\B", L"C:\\C"}), entries);
}

TEST_F(ExclusionList, TheGeneralListIsFoundBesideTheProgram) {
    std::wstring programFolder;
    ASSERT_EQ(0u, winutil::GetModuleFolderPath(nullptr, &programFolder));
    const std::wstring beside = programFolder + L"\\TamselSet_Exclusion.ini";
    // Removes a list that an interrupted run may have left, which would spoil the check for a
    // missing one.
    DeleteFileW(beside.c_str());

    // A manager made without a path uses the general list. Here a missing file is an error,
    // whereas a missing list given by path counts as empty.
    CExclusionListMgr absent;
    DWORD count = 0;
    EXPECT_FALSE(absent.GetExclusionList(&count, nullptr, 0));
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"CExclusionListMgr::LoadListFile"));

    ASSERT_TRUE(MakeFile(beside, Utf16(L"?:\\Recovery\\Log\r\n")));
    CExclusionListMgr general;
    std::vector<std::wstring> entries;
    // The result is kept and the file deleted before anything is checked, so the list does not
    // stay beside the program.
    const bool ok = Entries(&general, &entries);
    DeleteFileW(beside.c_str());
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<std::wstring>{L"E:\\Recovery\\Log"}, entries);
}

}  // namespace
