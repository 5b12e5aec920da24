// The make page's rules without a window: what follows each preparation result and each engine exit, the
// AC power prompt, the description text, the folders of a flag path and the record of a written disc.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DiscSetFixture.h"
#include "core/ini/Settings.h"
#include "makedisc/MakeDisc.h"
#include "makedisc/MkDiscRules.h"

using namespace discsettest;
using namespace MkDiscDlg;

namespace {

// One row of the decision table: the result handed to DecidePrepareResult, then the expected
// fields of the PrepareDecision it returns, in the order the test compares them.
struct PrepareCase {
    int result;
    bool startEngine;
    bool deleteMadeFiles;
    bool deleteWorkFolder;
    bool storeBeforeBox;
    PrepareBox box;
    int cancelDetail;
};

// Result 0 starts the engine and cleans nothing up. Result 2 drops the split pieces but leaves the
// work folder alone, while 3 does the reverse and stores before its box. The values 1, -1 and 7
// share one outcome, so an unexpected number is treated as a failed preparation and never as a
// start.
TEST(MkDiscRules, EachPreparationResultLeadsToItsBoxCleanupAndDetail) {
    const PrepareCase cases[] = {
        {0, true, false, false, false, PrepareBox::None, 0},
        {2, false, true, false, false, PrepareBox::SplitFailed, 1000},
        {3, false, false, true, true, PrepareBox::IsoFailed, 1001},
        // Job files failed and a worker that never ran: the split pieces go too, or a Retry would meet them.
        {1, false, true, true, false, PrepareBox::PrepareFailed, 0},
        {-1, false, true, true, false, PrepareBox::PrepareFailed, 0},
        {7, false, true, true, false, PrepareBox::PrepareFailed, 0},
    };
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(c.result);
        const PrepareDecision d = DecidePrepareResult(c.result);
        EXPECT_EQ(d.startEngine, c.startEngine);
        EXPECT_EQ(d.deleteMadeFiles, c.deleteMadeFiles);
        EXPECT_EQ(d.deleteWorkFolder, c.deleteWorkFolder);
        EXPECT_EQ(d.storeBeforeBox, c.storeBeforeBox);
        EXPECT_EQ(d.box, c.box);
        EXPECT_EQ(d.cancelDetail, c.cancelDetail);
    }
}

// The detail is compared for Failed rows alone; the 0 in a Written or Aborted row is just filler.
struct RunCase {
    bool read;
    DWORD code;
    RunVerdict verdict;
    int detail;
};

// Whether the exit code could be read outranks the code itself: 310 means Aborted when read, but
// Failed with detail 0 when it was not, and an unread 0 is not taken for a written disc. The
// detail is the code as a signed int, so 0xFFFFFFFF comes out as -1.
TEST(MkDiscRules, EngineExitCodesByClass) {
    const RunCase cases[] = {
        {true, 0, RunVerdict::Written, 0},      {true, 310, RunVerdict::Aborted, 0},
        {true, 313, RunVerdict::Aborted, 0},    {true, 325, RunVerdict::Aborted, 0},
        {true, 1, RunVerdict::Failed, 1},      // failed while preparing
        {true, 116, RunVerdict::Failed, 116},  // while writing
        {true, 324, RunVerdict::Failed, 324},  // while verifying
        {true, 112, RunVerdict::Failed, 112},  // unknown to the table
        {true, 1000, RunVerdict::Failed, 1000}, {true, 0xFFFFFFFFu, RunVerdict::Failed, -1},
        {false, 0, RunVerdict::Failed, 0},  // wait or exit-code read failed: no code is known
        {false, 310, RunVerdict::Failed, 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.read << " " << c.code);
        const RunDecision d = JudgeEngineRun(c.read, c.code);
        EXPECT_EQ(d.verdict, c.verdict);
        if (d.verdict == RunVerdict::Failed) {
            EXPECT_EQ(d.failureDetail, c.detail);
        }
    }
}

// Power answers in turn; the last one repeats.
class ScriptedPower : public PowerStatus {
  public:
    struct Answer {
        bool ok;
        BYTE acLine;
    };
    // The list must hold at least one answer, because Query falls back on the last element and
    // size() - 1 would wrap around on an empty vector.
    explicit ScriptedPower(std::vector<Answer> answers) : answers_(std::move(answers)) {}
    bool Query(SYSTEM_POWER_STATUS* status) override {
        // With two answers, the queries read index 0, then 1, then 1 again for as long as the
        // caller keeps asking.
        const Answer a = answers_[next_ < answers_.size() ? next_ : answers_.size() - 1];
        ++next_;
        *status = {};
        // The status is filled in even when the call reports failure. The row {false, 1} relies on
        // this: the line claims mains, so a caller that ignored the return value would finish
        // without a box.
        status->ACLineStatus = a.acLine;
        status->BatteryFlag = 128;
        return a.ok;
    }
    size_t queries() const { return next_; }

  private:
    std::vector<Answer> answers_;
    size_t next_ = 0;
};

struct PowerCase {
    const char* name;
    std::vector<ScriptedPower::Answer> power;
    std::vector<bool> userAnswers;  // true = OK
    bool online;
    size_t boxes;
};

// WaitForAcPower must query before each box and again after each OK. In the row "unknown counts as
// offline" it reads 255, gets OK, reads 255, gets OK, then reads 1: online after two boxes. Cancel
// ends the wait at once with false.
TEST(MkDiscRules, PowerBoxUntilMainsOrCancel) {
    const PowerCase cases[] = {
        {"online at once", {{true, 1}}, {}, true, 0},
        {"offline, OK after power returns", {{true, 0}, {true, 1}}, {true}, true, 1},
        {"unknown counts as offline", {{true, 255}, {true, 255}, {true, 1}}, {true, true}, true, 2},
        {"failed query counts as offline", {{false, 1}, {true, 1}}, {true}, true, 1},
        {"offline, Cancel", {{true, 0}}, {false}, false, 1},
        {"OK while still offline, then Cancel", {{true, 0}}, {true, false}, false, 2},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPower power(c.power);
        size_t boxes = 0;
        // The callback plays the user. If more boxes appear than were scripted, it reports the
        // failure and answers Cancel, which ends the loop; otherwise a power script stuck on
        // offline could keep it running forever.
        const bool online = WaitForAcPower(power, [&] {
            EXPECT_LT(boxes, c.userAnswers.size());
            return boxes < c.userAnswers.size() ? c.userAnswers[boxes++] : false;
        });
        EXPECT_EQ(online, c.online);
        EXPECT_EQ(boxes, c.boxes);
    }
}

class MkDiscFiles : public DiscSetTest {};

struct DescriptionCase {
    const char* name;
    std::string bytes;
    std::wstring text;
};

// Writes each unit low byte first and adds no mark, so callers prepend one where they need it. For
// example, 0x30C7 becomes the bytes C7 30.
std::string Utf16(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The first unit is dropped without checking that it is a mark, which is why unmarked "Insert"
// loses its I. In the first odd-sized row, 2 mark bytes, 4 text bytes and 1 stray byte make 7:
// three whole units, of which the last two are the text "ab".
TEST_F(MkDiscFiles, DescriptionTextFromWholeUtf16Units) {
    const std::string bom("\xFF\xFE", 2);
    const DescriptionCase cases[] = {
        {"marked text", bom + Utf16(L"Insert %DiscName%.\r\nThen %DiscName% again."),
         L"Insert Recovery 2.\r\nThen Recovery 2 again."},
        {"only the mark", bom, L""},
        {"no mark loses its first character", Utf16(L"Insert"), L"nsert"},
        {"odd size: the half unit is dropped", bom + Utf16(L"ab") + "c", L"ab"},
        {"odd size ending in a lone byte after a mark", bom + "x", L""},
        {"ends at the first NUL", bom + Utf16(L"one") + std::string(2, '\0') + Utf16(L"two"), L"one"},
        {"non-Latin text", bom + Utf16(L"\x30C7\x30A3\x30B9\x30AF %DiscName%"), L"\x30C7\x30A3\x30B9\x30AF Recovery 2"},
        {"placeholder case matters", bom + Utf16(L"%discname%"), L"%discname%"},
    };
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir_ / L"message.txt";
        ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
        // Preset so that the rows expecting empty text prove the output was really assigned.
        std::wstring text = L"unchanged";
        ASSERT_TRUE(LoadDescriptionText(path, L"Recovery 2", &text));
        EXPECT_EQ(text, c.text);
    }
}

// Four ways to fail: no bytes at all, no file, a folder in its place, and one byte over the limit.
// The caller's text must survive each of them.
TEST_F(MkDiscFiles, DescriptionThatCannotBeShownFailsWithALogLine) {
    const std::wstring empty = dir_ / L"empty.txt";
    ASSERT_TRUE(MakeFile(empty));
    const std::wstring missing = dir_ / L"missing.txt";
    const std::wstring folder = dir_ / L"folder.txt";
    ASSERT_TRUE(MakeFolder(folder));
    const std::wstring large = dir_ / L"large.txt";
    ASSERT_TRUE(MakeSparseFile(large, kMaxDescriptionBytes + 1));

    for (const std::wstring& path : {empty, missing, folder, large}) {
        SCOPED_TRACE(testsupport::Wide2Utf8(path));
        std::wstring text = L"unchanged";
        EXPECT_FALSE(LoadDescriptionText(path, L"Disc", &text));
        EXPECT_EQ(text, L"unchanged");
        const std::vector<std::wstring> logged = LoggedMessages(kShowDescription);
        ASSERT_FALSE(logged.empty());
        // The log gathers lines across the loop, so the newest one must name this path; a line
        // left by the previous path would satisfy the check for a non-empty log.
        EXPECT_NE(logged.back().find(path), std::wstring::npos) << testsupport::Wide2Utf8(logged.back());
    }
}

TEST_F(MkDiscFiles, DescriptionAtTheSizeLimitIsRead) {
    const std::wstring path = dir_ / L"limit.txt";
    std::string bytes("\xFF\xFE", 2);
    // The mark takes one unit of the limit. With a limit of 100 bytes this would give 49 letters,
    // 98 bytes, plus 2 for the mark.
    bytes += Utf16(std::wstring(kMaxDescriptionBytes / 2 - 1, L'x'));
    ASSERT_EQ(bytes.size(), kMaxDescriptionBytes);
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
    std::wstring text;
    ASSERT_TRUE(LoadDescriptionText(path, L"Disc", &text));
    EXPECT_EQ(text.size(), kMaxDescriptionBytes / 2 - 1);
}

// Levels run from the outermost folder inwards, and the last component is taken as the file and
// left out. A server and share cannot be created as folders, so they yield no level. A doubled
// backslash gives a level of its own, "C:\Flags\", which names the same folder as the level before
// it.
TEST(MkDiscRules, FolderTreeLevelsSkipDriveRootAndUncServerShare) {
    struct Case {
        std::wstring path;
        std::vector<std::wstring> levels;
    };
    const Case cases[] = {
        {L"C:\\flag", {}},
        {L"C:\\Flags\\Set 1\\disc1.flg", {L"C:\\Flags", L"C:\\Flags\\Set 1"}},
        {L"C:\\Flags\\\\disc.flg", {L"C:\\Flags", L"C:\\Flags\\"}},
        {L"\\\\server\\share\\disc.flg", {}},
        {L"\\\\server\\share\\Flags\\Set\\disc.flg", {L"\\\\server\\share\\Flags", L"\\\\server\\share\\Flags\\Set"}},
        {L"\\\\server\\share", {}},
        {L"\\\\server", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(c.path));
        EXPECT_EQ(FolderTreeLevels(c.path), c.levels);
    }
}

TEST_F(MkDiscFiles, FolderTreeCreatesMissingLevelsAndKeepsExistingOnes) {
    const std::wstring flag = dir_ / L"a\\b\\c\\disc.flg";
    // Making just the first level lets one call meet both an existing folder and missing ones.
    ASSERT_TRUE(MakeFolder(dir_ / L"a"));
    EXPECT_TRUE(CreateFolderTree(flag));
    EXPECT_NE(GetFileAttributesW((dir_ / L"a\\b\\c").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW(flag.c_str()), INVALID_FILE_ATTRIBUTES);  // the file itself is not made
    EXPECT_TRUE(CreateFolderTree(flag));

    // A file where a folder must go.
    ASSERT_TRUE(MakeFile(dir_ / L"blocker"));
    EXPECT_FALSE(CreateFolderTree(dir_ / L"blocker\\x\\disc.flg"));
}

// A drive letter that no drive has.
std::wstring MissingDriveRoot() {
    // Bit 0 stands for A, so the search runs from Z (25) down to D (3) and leaves A to C out. If
    // bit 25 is clear, the result is "Z:\".
    const DWORD drives = GetLogicalDrives();
    for (int i = 25; i >= 3; --i) {
        if (!(drives & (1u << i)))
            return std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L":\\";
    }
    // Empty when D to Z are all in use; the caller has to check for it.
    return std::wstring();
}

class RecordDisc : public DiscSetTest {
  protected:
    void SetUp() override {
        DiscSetTest::SetUp();
        state_ = dir_ / L"state.ini";
        // The profile functions write Unicode only to a file that already starts with the mark, so
        // the state file begins with nothing else.
        ASSERT_TRUE(testsupport::WriteFileBytes(state_, std::string("\xFF\xFE", 2)));
        g_ActAppData.TamselSetStateIni = state_;
        disc_.Name = L"Recovery 3";
        disc_.SetDiscIndex = 4;  // fifth disc of the set and type
    }
    std::wstring Value(const wchar_t* section, const wchar_t* key) const {
        wchar_t buffer[128] = {};
        GetPrivateProfileStringW(section, key, L"<none>", buffer, 128, state_.c_str());
        return buffer;
    }
    std::wstring state_;
    DiscData disc_;
};

TEST_F(RecordDisc, StateRowThenFlagFileWithItsFolders) {
    disc_.Flag = dir_ / L"flags\\set 1\\disc3.flg";
    ASSERT_TRUE(RecordWrittenDisc(BD1, 1, disc_));
    // The section name joins the disc type, the second argument plus one and SetDiscIndex plus
    // one: BD1, 1 and 4 give Disc_BD1_2_5. The 3 in the disc's name plays no part.
    EXPECT_EQ(Value(L"Disc_BD1_2_5", L"Completed"), L"1");
    EXPECT_NE(Value(L"Disc_BD1_2_5", L"Time"), L"<none>");
    // Starts non-empty so that the check below proves the flag file was read and holds no bytes.
    std::string bytes = "x";
    ASSERT_TRUE(testsupport::ReadFileBytes(disc_.Flag, &bytes));
    EXPECT_TRUE(bytes.empty());

    // A flag left from an earlier set is made anew.
    ASSERT_TRUE(testsupport::WriteFileBytes(disc_.Flag, "old"));
    ASSERT_TRUE(RecordWrittenDisc(BD1, 1, disc_));
    ASSERT_TRUE(testsupport::ReadFileBytes(disc_.Flag, &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(RecordDisc, NoFlagPathIsNoFlagFile) {
    ASSERT_TRUE(RecordWrittenDisc(DVD1, 0, disc_));
    EXPECT_EQ(Value(L"Disc_DVD1_1_5", L"Completed"), L"1");
    EXPECT_TRUE(LoggedMessages(kDlgProc).empty());
}

// The state row is written before the flag is tried, so a failed flag returns false yet leaves the
// disc marked as completed.
TEST_F(RecordDisc, FlagThatCannotBeMadeFailsAfterTheStateRow) {
    const std::wstring root = MissingDriveRoot();
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(MakeFile(dir_ / L"blocker"));
    // The first path fails on its folder and the second, which has no folder level to create, on
    // the file itself. The third has a plain file where its folder should be.
    for (const std::wstring& flag : {root + L"Flags\\disc.flg", root + L"disc.flg", dir_ / L"blocker\\disc.flg"}) {
        SCOPED_TRACE(testsupport::Wide2Utf8(flag));
        // Set back to 0 for each path, or the 1 from the previous round would pass the check
        // below.
        WritePrivateProfileStringW(L"Disc_DVD2_1_5", L"Completed", L"0", state_.c_str());
        disc_.Flag = flag;
        EXPECT_FALSE(RecordWrittenDisc(DVD2, 0, disc_));
        EXPECT_EQ(Value(L"Disc_DVD2_1_5", L"Completed"), L"1");
        const std::vector<std::wstring> logged = LoggedMessages(kDlgProc);
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find(flag), std::wstring::npos);
    }
}

TEST_F(MkDiscFiles, MadeFilesDeletedReadOnlyOrNot) {
    // The pieces are made in a folder of the wizard's own; a file of the same kind elsewhere is not its to delete.
    std::wstring folder;
    ASSERT_TRUE(CreateOwnFolder(dir_.Path(), kDlgProc, &folder));
    const std::wstring paths[4] = {folder + L"\\image.tzr", folder + L"\\image.tzr.inf", folder + L"\\image.hash",
                                   dir_ / L"image.tzr"};
    // The fifth entry lies beyond the count of 4 and must come through untouched.
    std::wstring files[5] = {paths[0], paths[1], paths[2], paths[3], L"left alone"};
    for (const std::wstring& path : paths)
        ASSERT_TRUE(MakeFile(path, "piece"));
    // Windows refuses to delete a read-only file, so this piece goes only if the attribute is
    // dealt with first.
    ASSERT_TRUE(SetFileAttributesW(files[0].c_str(), FILE_ATTRIBUTE_READONLY));
    DWORD count = 4;
    DeleteMadeFiles(files, &count, true);
    EXPECT_EQ(count, 0u);
    for (int i = 0; i < 4; ++i) {
        // The fourth entry is cleared as well, although its file stays on disk: the list forgets a
        // path whether or not the file was deleted.
        EXPECT_TRUE(files[i].empty());
        EXPECT_EQ(i == 3, GetFileAttributesW(paths[i].c_str()) != INVALID_FILE_ATTRIBUTES) << i;
    }
    EXPECT_EQ(files[4], L"left alone");
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000004", paths[0], paths[1], paths[2], paths[3],
                                         L"not in the folder the wizard made, not deleted, " + paths[3]}),
              LoggedMessages(kDlgProc));
    DeleteOwnFolder(folder, {}, kDlgProc);
}

}  // namespace
