// The state INI: created once with its byte-order mark and one section per disc, never rewritten, and discs
// marked written with the time.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DiscSetFixture.h"
#include "LogReader.h"
#include "core/discset/TamselSet.h"
#include "state/StateIni.h"

using namespace discsettest;

namespace {

// Runs StateIni against a disc-set INI and source files made under dir_, then checks the outcome
// through the profile API, the raw bytes of the file and the logged messages. SetUp stores the
// state path in g_ActAppData, and that global decides which file each call touches. Tests that
// expect a mark to be stored make the state INI first, because marking does nothing without the
// file.
constexpr ULONGLONG kTenGiB = 10ull * 1024 * 1024 * 1024;
constexpr wchar_t kMake[] = L"MainDlg::MakeTamselSateIni";

std::wstring Value(const std::wstring& ini, const std::wstring& section, const wchar_t* key) {
    wchar_t buffer[256] = {};
    GetPrivateProfileStringW(section.c_str(), key, L"<none>", buffer, 256, ini.c_str());
    return buffer;
}

class StateIniTest : public DiscSetTest {
  protected:
    // Builds two sets whose INI numbers, 2 and 5, have a gap, as do the DVD1 task numbers 1 and 3.
    // The state INI numbers by position instead, so the sets become 1 and 2, and the second DVD1
    // task follows directly after the first.
    void SetUp() override {
        DiscSetTest::SetUp();
        const std::wstring message = dir_ / L"m.txt";
        const std::wstring files = dir_ / L"files";
        const std::wstring rec = dir_ / L"rec";
        ASSERT_TRUE(MakeFile(message, "m"));
        ASSERT_TRUE(MakeFolder(files) && MakeFile(files + L"\\a", "a"));
        ASSERT_TRUE(MakeRecoveryFolder(rec, kTenGiB));  // 3 discs on DVD1
        // An Image task takes its discs from the recovery folder; the Files tasks share the small
        // folder with one file.
        auto task = [&](const std::wstring& section, const std::wstring& title, const std::wstring& type) {
            return std::vector<std::wstring>{L"[" + section + L"]", L"Title=" + title, L"Type=" + type,
                                             L"Folder=" + (type == L"Image" ? rec : files), L"Message=" + message};
        };
        std::vector<std::wstring> lines = {L"[Info_2]", L"Title=Set A", L"[Info_5]", L"Title=Set B"};
        for (const auto& more : {task(L"Task_DVD1_2_1", L"Recovery %DiscNum%", L"Image"),
                                 task(L"Task_DVD1_2_3", L"Tools %DiscNum%", L"Files"),
                                 task(L"Task_BD1_2_1", L"Blu-ray", L"Files"), task(L"Task_DVD1_5_1", L"B1", L"Files")})
            lines.insert(lines.end(), more.begin(), more.end());
        discSetIni_ = dir_ / L"TamselSet.ini";
        ASSERT_TRUE(WriteIni(discSetIni_, lines));
        // The state folder is not made here, which leaves that step to MakeTamselSateIni.
        state_ = dir_ / L"state\\TamselSetState.ini";
        g_ActAppData.TamselSetStateIni = state_;
    }
    // Uses EXPECT_TRUE because the ASSERT macros need a function that returns void.
    std::string StateBytes() const {
        std::string bytes;
        EXPECT_TRUE(testsupport::ReadFileBytes(state_, &bytes));
        return bytes;
    }
    std::wstring discSetIni_;
    std::wstring state_;
};

TEST_F(StateIniTest, CreatedOnceWithOneSectionPerDisc) {
    TamselSet::CMgr mgr(L"act.ini", discSetIni_);
    ASSERT_EQ(2u, mgr.SetCount());
    StateIni::MakeTamselSateIni(mgr);

    const std::string bytes = StateBytes();
    // Stops the test on a short file, since substr throws when its start lies past the end.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string("\xFF\xFE", 2), bytes.substr(0, 2));
    // The explicit length of 4 is needed because the text holds NUL bytes; without it the string
    // would end after the bracket.
    EXPECT_EQ(std::string("[\0D\0", 4), bytes.substr(2, 4));  // UTF-16LE after the mark
    EXPECT_EQ(L"Set A", Value(state_, L"DiscSet_1", L"Name"));
    EXPECT_EQ(L"Set B", Value(state_, L"DiscSet_2", L"Name"));

    struct Disc {
        std::wstring section;
        std::wstring name;
    };
    // The image task's three discs and the next task's disc are numbered through, one section each.
    const Disc discs[] = {
        {L"Disc_DVD1_1_1", L"Recovery 1"}, {L"Disc_DVD1_1_2", L"Recovery 2"}, {L"Disc_DVD1_1_3", L"Recovery 3"},
        {L"Disc_DVD1_1_4", L"Tools 1"},    {L"Disc_BD1_1_1", L"Blu-ray"},     {L"Disc_DVD1_2_1", L"B1"},
    };
    for (const Disc& d : discs) {
        EXPECT_EQ(d.name, Value(state_, d.section, L"Name")) << testsupport::Wide2Utf8(d.section);
        EXPECT_EQ(L"0", Value(state_, d.section, L"Completed")) << testsupport::Wide2Utf8(d.section);
        EXPECT_EQ(L"", Value(state_, d.section, L"Time")) << testsupport::Wide2Utf8(d.section);
    }
    // In turn: one disc past the last, a disc type without tasks, a set without tasks of that
    // type, and one set past the last.
    for (const wchar_t* absent : {L"Disc_DVD1_1_5", L"Disc_DVD2_1_1", L"Disc_BD1_2_1", L"DiscSet_3"})
        EXPECT_EQ(L"<none>", Value(state_, absent, L"Name")) << testsupport::Wide2Utf8(absent);
    EXPECT_TRUE(LoggedMessages(kMake).empty());

    // An existing state INI is never rewritten, whatever the disc sets hold now.
    ASSERT_TRUE(WriteIni(discSetIni_, {L"[Info_1]", L"Title=Other"}));
    // A new manager reads the changed disc sets, so a rewrite would show up as other titles in the
    // bytes compared below.
    TamselSet::CMgr changed(L"act.ini", discSetIni_);
    StateIni::MakeTamselSateIni(changed);
    StateIni::MakeTamselSateIni(mgr);
    EXPECT_EQ(bytes, StateBytes());
    EXPECT_TRUE(LoggedMessages(kMake).empty());
}

TEST_F(StateIniTest, MarkingADiscWrittenSetsCompletedAndTheTime) {
    TamselSet::CMgr mgr(L"act.ini", discSetIni_);
    StateIni::MakeTamselSateIni(mgr);
    // The stored time has minute precision, and the minute may turn during the call. Taking the
    // time on both sides makes either value acceptable.
    SYSTEMTIME before = {};
    GetLocalTime(&before);
    StateIni::SetDiscWritten(DVD1, 0, 2);  // the image task's third disc
    SYSTEMTIME after = {};
    GetLocalTime(&after);

    EXPECT_EQ(L"1", Value(state_, L"Disc_DVD1_1_3", L"Completed"));
    const std::wstring time = Value(state_, L"Disc_DVD1_1_3", L"Time");
    EXPECT_TRUE(time == StateIni::FormatWrittenTime(before) || time == StateIni::FormatWrittenTime(after))
        << testsupport::Wide2Utf8(time);
    EXPECT_EQ(L"Recovery 3", Value(state_, L"Disc_DVD1_1_3", L"Name"));
    // The neighbours in the same set must keep their 0, which shows that the index was turned into
    // exactly one section.
    for (const wchar_t* untouched : {L"Disc_DVD1_1_1", L"Disc_DVD1_1_2", L"Disc_DVD1_1_4", L"Disc_BD1_1_1"})
        EXPECT_EQ(L"0", Value(state_, untouched, L"Completed")) << testsupport::Wide2Utf8(untouched);
    EXPECT_EQ(std::string("\xFF\xFE", 2), StateBytes().substr(0, 2));

    const std::string marked = StateBytes();
    // 6 and -1 lie just outside the disc types, so the section name is empty and SetDiscWritten
    // returns before it writes.
    StateIni::SetDiscWritten(6, 0, 0);
    StateIni::SetDiscWritten(-1, 0, 0);
    EXPECT_EQ(marked, StateBytes());
}

// Month 3 must come out as "3" and not "03", and the 42 seconds must not appear. The section name
// takes its numbers as given, without adding 1.
TEST(StateIniFormat, TheTimeHasNoSecondsAndNoLeadingZeros) {
    SYSTEMTIME time = {};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 7;
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 42;
    EXPECT_EQ(L"2024\t3\t7\t9\t5", StateIni::FormatWrittenTime(time));
    EXPECT_EQ(L"Disc_BD4_3_12", StateIni::DiscSectionName(BD4, 3, 12));
    EXPECT_EQ(L"", StateIni::DiscSectionName(6, 1, 1));
}

TEST_F(StateIniTest, NoStateIniWithoutAUsablePathOrSets) {
    TamselSet::CMgr mgr(L"act.ini", discSetIni_);
    struct Case {
        std::wstring path;
        std::wstring logged;
    };
    // Both paths fail at the folder step, which logs the folder it could not make. The empty path
    // has an empty folder; the other needs two new levels, and just one can be made.
    const Case cases[] = {
        {L"", L""},
        {dir_ / L"no\\such\\State.ini", dir_ / L"no\\such"},
    };
    for (const Case& c : cases) {
        // Clears earlier messages so that the comparison sees just this case's single entry.
        logring::ResetRing();
        g_ActAppData.TamselSetStateIni = c.path;
        StateIni::MakeTamselSateIni(mgr);
        EXPECT_EQ(std::vector<std::wstring>{c.logged}, LoggedMessages(kMake)) << testsupport::Wide2Utf8(c.path);
        // Marks are skipped too, rather than making a file without its mark.
        StateIni::SetDiscWritten(DVD1, 0, 0);
        if (!c.path.empty()) {
            EXPECT_FALSE(testsupport::FileExists(c.path));
        }
    }

    // Without sets the file holds only its byte-order mark.
    logring::ResetRing();
    g_ActAppData.TamselSetStateIni = state_;
    // An absent disc-set INI gives a manager without sets. The file is then already created, and
    // one empty message is logged.
    TamselSet::CMgr empty(L"act.ini", dir_ / L"absent.ini");
    StateIni::MakeTamselSateIni(empty);
    EXPECT_EQ(std::string("\xFF\xFE", 2), StateBytes());
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(kMake));
    // The file exists, so the mark is stored even though no section was laid down for this disc;
    // the section is added after the byte-order mark.
    StateIni::SetDiscWritten(DVD1, 0, 0);
    EXPECT_EQ(L"1", Value(state_, L"Disc_DVD1_1_1", L"Completed"));
    EXPECT_EQ(std::string("\xFF\xFE", 2), StateBytes().substr(0, 2));
}

}  // namespace
