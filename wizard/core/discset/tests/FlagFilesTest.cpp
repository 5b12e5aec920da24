// Written-disc flags: one flag file per image disc, folders at flag paths, set completion across disc
// types with every disc type refreshed below its own task count, and the disc records built from tasks.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DiscSetFixture.h"
#include "core/discset/TamselSet.h"

using namespace discsettest;
using TamselSet::CMgr;
using TamselSet::TaskData;

namespace {

// Checks which discs count as written by creating and deleting flag files, and checks the disc
// records made from tasks. A FlagFiles test collects INI lines with AddTask, writes them out and
// then constructs a CMgr, which loads the file once; lines added later would not be seen.
// CheckFlagFiles, by contrast, looks at the flag files anew at each call. Task hands out a copy of
// one task record, so a copy taken before a refresh keeps its old flags.
constexpr ULONGLONG kTenGiB = 10ull * 1024 * 1024 * 1024;

class FlagFiles : public DiscSetTest {
  protected:
    void SetUp() override {
        // The base class goes first: it resets the log and sets the storage-drive settings before
        // anything is built here.
        DiscSetTest::SetUp();
        ini_ = dir_ / L"TamselSet.ini";
        message_ = dir_ / L"m.txt";
        files_ = dir_ / L"files";
        rec_ = dir_ / L"rec";
        flags_ = dir_ / L"flags";
        ASSERT_TRUE(MakeFile(message_, "m"));
        ASSERT_TRUE(MakeFolder(files_) && MakeFile(files_ + L"\\a", "a"));
        ASSERT_TRUE(MakeFile(files_ + L"\\disc.iso", "iso"));
        ASSERT_TRUE(MakeRecoveryFolder(rec_, kTenGiB));  // 3 discs on DVD1
        ASSERT_TRUE(MakeFolder(flags_));
        // Starts the one set that the tasks belong to; tests append their task sections after
        // these lines.
        lines_ = {L"[Info_1]", L"Title=Set"};
    }
    // A task section; an empty flag leaves the key out.
    void AddTask(const std::wstring& section,
                 const std::wstring& type,
                 const std::wstring& flag,
                 const std::wstring& title = L"Disc %DiscNum%") {
        lines_.push_back(L"[" + section + L"]");
        lines_.push_back(L"Title=" + title);
        lines_.push_back(L"Type=" + type);
        // All other types share one folder, which holds both a plain file and disc.iso and so
        // serves Files and ISO tasks alike.
        lines_.push_back(L"Folder=" + (type == L"Image" ? rec_ : files_));
        lines_.push_back(L"Message=" + message_);
        if (!flag.empty())
            lines_.push_back(L"Flag=" + flag);
    }
    std::wstring Flag(const std::wstring& name) const { return flags_ + L"\\" + name; }
    // Reads from set 0, the one set these tests define. The buffer has 100 places, the most tasks
    // a set and disc type can have. An index past the loaded tasks gives a default record, with no
    // flags and a remaining count of 0.
    static TaskData Task(const CMgr& mgr, int discType, DWORD index) {
        std::vector<TaskData> tasks(100);
        EXPECT_TRUE(mgr.GetTaskData(tasks.data(), 100, discType, 0));
        return tasks[index];
    }
    static std::vector<BYTE> Flags(const TaskData& task) { return task.WrittenFlags; }

    std::wstring ini_, message_, files_, rec_, flags_;
    std::vector<std::wstring> lines_;
};

TEST_F(FlagFiles, EachImageDiscHasItsOwnFlagFile) {
    AddTask(L"Task_DVD1_1_1", L"Image", Flag(L"rec%DiscNum%.flg"));
    // Without a placeholder the three discs share one flag path, so the single file whole.flg
    // marks them all: flags 1, 1, 1 and nothing remaining.
    AddTask(L"Task_DVD1_1_2", L"Image", Flag(L"whole.flg"));
    AddTask(L"Task_DVD1_1_3", L"ISO", Flag(L"iso%DiscNum%.flg"));
    AddTask(L"Task_DVD1_1_4", L"Files", Flag(L"folder.flg"));
    AddTask(L"Task_DVD1_1_5", L"Files", L"");
    ASSERT_TRUE(WriteIni(ini_, lines_));
    // The placeholder counts from 1 while disc numbers count from 0: rec1 and rec3 belong to discs
    // 0 and 2, which gives the flags 1, 0, 1 and one disc remaining.
    ASSERT_TRUE(MakeFile(Flag(L"rec1.flg")) && MakeFile(Flag(L"rec3.flg")));
    ASSERT_TRUE(MakeFile(Flag(L"whole.flg")));
    ASSERT_TRUE(MakeFile(Flag(L"iso%DiscNum%.flg")));  // non-image tasks test the path as written
    ASSERT_TRUE(MakeFolder(Flag(L"folder.flg")));      // a folder is no flag file

    CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(1u, mgr.SetCount());
    EXPECT_FALSE(Task(mgr, DVD1, 0).HasWrittenFlags());  // nothing before the first refresh
    mgr.CheckFlagFiles();

    const TaskData image = Task(mgr, DVD1, 0);
    ASSERT_EQ(3u, image.DiscCount);
    EXPECT_EQ((std::vector<BYTE>{1, 0, 1}), Flags(image));
    EXPECT_EQ(1u, image.RemainingCount);
    EXPECT_EQ((std::vector<BYTE>{1, 1, 1}), Flags(Task(mgr, DVD1, 1)));
    EXPECT_EQ(0u, Task(mgr, DVD1, 1).RemainingCount);
    EXPECT_EQ(std::vector<BYTE>{1}, Flags(Task(mgr, DVD1, 2)));
    EXPECT_EQ(std::vector<BYTE>{0}, Flags(Task(mgr, DVD1, 3)));
    EXPECT_EQ(1u, Task(mgr, DVD1, 3).RemainingCount);
    EXPECT_FALSE(Task(mgr, DVD1, 4).HasWrittenFlags());
    // A task without a flag path gets no flags, yet its one disc still counts as remaining.
    EXPECT_EQ(1u, Task(mgr, DVD1, 4).RemainingCount);

    // The disc still to write keeps its place and its own flag path.
    const DiscData disc = TamselSet::MakeDiscData(image, 1, 1);
    EXPECT_EQ(1u, disc.DiscNumber);
    EXPECT_EQ(L"Disc 2", disc.Name);
    EXPECT_EQ(Flag(L"rec2.flg"), disc.Flag);
    EXPECT_EQ(TaskType_Image, disc.Type);
    EXPECT_EQ(rec_, disc.Folder);
    // For an ISO task the title gets its number while the flag path keeps the placeholder,
    // matching the file tested above. The index 5 is merely carried into the record, not worked
    // out from the tasks.
    const DiscData iso = TamselSet::MakeDiscData(Task(mgr, DVD1, 2), 0, 5);
    EXPECT_EQ(Flag(L"iso%DiscNum%.flg"), iso.Flag);
    EXPECT_EQ(L"Disc 1", iso.Name);
    EXPECT_EQ(5u, iso.SetDiscIndex);

    // Each refresh starts again from the files as they are now.
    ASSERT_TRUE(DeleteFileW(Flag(L"rec1.flg").c_str()));
    ASSERT_TRUE(MakeFile(Flag(L"rec2.flg")));
    // With rec1 gone and rec2 new, the flags turn into 0, 1, 1. The remaining count is again 1,
    // because it is worked out afresh and not lowered from its old value.
    mgr.CheckFlagFiles();
    EXPECT_EQ((std::vector<BYTE>{0, 1, 1}), Flags(Task(mgr, DVD1, 0)));
    EXPECT_EQ(1u, Task(mgr, DVD1, 0).RemainingCount);
}

TEST_F(FlagFiles, OneFullyWrittenDiscTypeMarksTheWholeSet) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::wstring>> tasks;  // section, type, flag
        std::vector<std::wstring> present;             // flag files that exist
        // Per task in the order above: expected remaining count, or -1 for no written flags.
        std::vector<int> remaining;
    };
    // Once the tasks of one disc type have nothing remaining, the set's other tasks with a flag
    // path are marked written too. In the third case b2 is missing, so BD1 is not complete and the
    // DVD1 task keeps its 1; in the fourth, b1 and b2 bring all three to 0 although d1 does not
    // exist.
    const Case cases[] = {
        {"the DVD1 task written marks the BD1 task",
         {{L"Task_DVD1_1_1", L"Files", L"d1"}, {L"Task_BD1_1_1", L"Files", L"b1"}},
         {L"d1"},
         {0, 0}},
        {"a BD1 type written marks DVD2 but not a DVD1 task without a flag path",
         {{L"Task_DVD1_1_1", L"Files", L""}, {L"Task_BD1_1_1", L"Files", L"b1"}, {L"Task_DVD2_1_1", L"Files", L"v1"}},
         {L"b1"},
         {-1, 0, 0}},
        {"a second BD1 task is refreshed too and keeps the set open",
         {{L"Task_DVD1_1_1", L"Files", L"d1"}, {L"Task_BD1_1_1", L"Files", L"b1"}, {L"Task_BD1_1_2", L"Files", L"b2"}},
         {L"b1"},
         {1, 0, 1}},
        {"two BD1 tasks written complete the set",
         {{L"Task_DVD1_1_1", L"Files", L"d1"}, {L"Task_BD1_1_1", L"Files", L"b1"}, {L"Task_BD1_1_2", L"Files", L"b2"}},
         {L"b1", L"b2"},
         {0, 0, 0}},
        {"an image task half written keeps the set open",
         {{L"Task_DVD1_1_1", L"Image", L"r%DiscNum%"}, {L"Task_BD1_1_1", L"Files", L"b1"}},
         {L"r1", L"r3"},
         {1, 1}},
    };
    for (const Case& c : cases) {
        lines_ = {L"[Info_1]", L"Title=Set"};
        // An empty flag name must stay empty and not become the path of the flags folder, or
        // AddTask would write the key.
        for (const auto& t : c.tasks)
            AddTask(t[0], t[1], t[2].empty() ? L"" : Flag(t[2]));
        ASSERT_TRUE(WriteIni(ini_, lines_));
        // Clears the flag files of the case before; a leftover b1 would count as written in the
        // next one.
        ASSERT_TRUE(testsupport::RemoveTree(flags_) && MakeFolder(flags_));
        for (const std::wstring& name : c.present)
            ASSERT_TRUE(MakeFile(Flag(name)));

        CMgr mgr(L"act.ini", ini_);
        ASSERT_EQ(1u, mgr.SetCount()) << c.name;
        mgr.CheckFlagFiles();
        // Task positions count separately per disc type, while a case lists its tasks mixed. In
        // the third case the tasks are DVD1 0, BD1 0 and BD1 1.
        DWORD next[kDiscTypeCount] = {};
        for (size_t i = 0; i < c.tasks.size(); ++i) {
            const std::wstring& section = c.tasks[i][0];
            // Any section that names neither DVD1 nor DVD2 is taken as BD1, so a case with a
            // further disc type needs a branch here.
            const int discType = section.find(L"DVD1") != std::wstring::npos   ? DVD1
                                 : section.find(L"DVD2") != std::wstring::npos ? DVD2
                                                                               : BD1;
            const TaskData task = Task(mgr, discType, next[discType]++);
            if (c.remaining[i] < 0) {
                EXPECT_FALSE(task.HasWrittenFlags()) << c.name << " task " << i;
                continue;
            }
            ASSERT_TRUE(task.HasWrittenFlags()) << c.name << " task " << i;
            EXPECT_EQ(static_cast<DWORD>(c.remaining[i]), task.RemainingCount) << c.name << " task " << i;
            // Counts the zero bytes as a cross-check: flags 1, 0, 1 must go with a remaining count
            // of 1, also after a whole set was marked.
            DWORD unwritten = 0;
            for (BYTE flag : task.WrittenFlags)
                unwritten += flag ? 0 : 1;
            EXPECT_EQ(task.RemainingCount, unwritten) << c.name << " task " << i;
        }
    }
}

TEST(DiscRecords, PlaceholdersAreReplacedEverywhereInTitlesAndLabels) {
    EXPECT_EQ(L"12 of 12", TamselSet::ReplaceDiscNum(L"%DiscNum% of %DiscNum%", 12));
    EXPECT_EQ(L"no placeholder", TamselSet::ReplaceDiscNum(L"no placeholder", 3));
    // Without its closing percent sign the text is no placeholder and stays as it is.
    EXPECT_EQ(L"%DiscNum", TamselSet::ReplaceDiscNum(L"%DiscNum", 3));
    TaskData task = TamselSet::GetDefaultTaskData();
    task.Type = TaskType_Files;
    task.Title = L"Tools %DiscNum%";
    task.VolumeLabel = L"TOOLS_%DiscNum%";
    task.Flag = L"C:\\f%DiscNum%";
    // Disc 0 is shown as 1 in the name and the label. The flag path of a Files task keeps its
    // placeholder, since numbered flag files belong to image tasks.
    const DiscData disc = TamselSet::MakeDiscData(task, 0, 0);
    EXPECT_EQ(L"Tools 1", disc.Name);
    EXPECT_EQ(L"TOOLS_1", disc.VolumeLabel);
    EXPECT_EQ(L"C:\\f%DiscNum%", disc.Flag);
}

}  // namespace
