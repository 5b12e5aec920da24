// Loading the disc-set INI: set and task numbering, the task checks of every kind, the "?" rule, the
// storage-drive requirement and the bounds of every query.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "DiscSetFixture.h"
#include "LogReader.h"
#include "core/discset/TamselSet.h"
#include "core/ini/ActIni.h"

using namespace discsettest;
using TamselSet::CMgr;
using TamselSet::TaskData;

namespace {

// The names the loader and the constructor log under. The loader reports why a task fails; the
// constructor reports which set a failed load belonged to.
constexpr wchar_t kLoad[] = L"TamselSet::CMgr::LoadTaskData";
constexpr wchar_t kCMgr[] = L"TamselSet::CMgr::CMgr";

// Provides one existing description file and one folder with a file in it, enough for a valid
// Files task. The INI is only named here: each test writes its own before it creates a manager,
// because the constructor does the loading.
class TamselSetLoad : public DiscSetTest {
  protected:
    void SetUp() override {
        DiscSetTest::SetUp();
        ini_ = dir_ / L"TamselSet.ini";
        message_ = dir_ / L"message.txt";
        files_ = dir_ / L"files";
        ASSERT_TRUE(MakeFile(message_, "about"));
        ASSERT_TRUE(MakeFolder(files_));
        ASSERT_TRUE(MakeFile(files_ + L"\\a.txt", "a"));
    }
    // A valid Files task section.
    std::vector<std::wstring> FilesTask(const std::wstring& section, const std::wstring& title) const {
        // The section name carries the disc type, the set number and the task number, as in
        // Task_DVD1_3_2. Title and section vary; the folder and the message are the fixture's
        // valid ones.
        return {L"[" + section + L"]", L"Title=" + title, L"Type=Files", L"Folder=" + files_, L"Message=" + message_};
    }
    static void Append(std::vector<std::wstring>* lines, const std::vector<std::wstring>& more) {
        lines->insert(lines->end(), more.begin(), more.end());
    }
    // Asks for the count first and then fetches exactly that many records, the order callers need
    // because a too small array is refused. EXPECT is used since ASSERT works only in functions
    // that return void.
    static std::vector<TaskData> Tasks(const CMgr& mgr, DWORD set, int discType) {
        DWORD count = 0;
        EXPECT_TRUE(mgr.GetTaskCountInInfo(set, discType, &count));
        std::vector<TaskData> tasks(count);
        // The data pointer of an empty vector may be null, and GetTaskData refuses a null array.
        if (count > 0) {
            EXPECT_TRUE(mgr.GetTaskData(tasks.data(), count, discType, set));
        }
        return tasks;
    }
    static std::vector<std::wstring> Titles(const std::vector<TaskData>& tasks) {
        std::vector<std::wstring> titles;
        for (const TaskData& task : tasks)
            titles.push_back(task.Title);
        return titles;
    }

    std::wstring ini_;
    std::wstring message_;
    std::wstring files_;
};

TEST_F(TamselSetLoad, SetsAndTasksAreNumberedByPositionAcrossGaps) {
    // Sets 1 and 3 load and become index 0 and 1, whatever their numbers. Set 5 has a DVD1 task
    // but an empty title, so it is left out like set 4.
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=First", L"[Info_3]", L"Title=Third",
                                       // Titled, with BD1 tasks but no valid DVD1 task: not a set.
                                       L"[Info_4]", L"Title=Fourth", L"[Info_5]", L"Title="};
    Append(&lines, FilesTask(L"Task_DVD1_1_1", L"one"));
    Append(&lines, FilesTask(L"Task_DVD1_3_1", L"three-1"));
    Append(&lines, FilesTask(L"Task_DVD1_3_2", L"three-2"));
    // The jump from task 2 to task 5 must not end the search: the tasks are packed together in
    // order of their numbers.
    Append(&lines, FilesTask(L"Task_DVD1_3_5", L"three-5"));
    Append(&lines, FilesTask(L"Task_BD1_3_7", L"bd"));
    // Task number 100 is the last one read, so this task loads while number 101 below is passed
    // over.
    Append(&lines, FilesTask(L"Task_BD4_3_100", L"bd4"));
    Append(&lines, FilesTask(L"Task_BD1_4_1", L"orphan"));
    Append(&lines, FilesTask(L"Task_DVD1_5_1", L"untitled set"));
    Append(&lines, FilesTask(L"Task_DVD1_3_101", L"beyond"));
    ASSERT_TRUE(WriteIni(ini_, lines));

    CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(2u, mgr.SetCount());
    std::wstring titles[2];
    ASSERT_TRUE(mgr.GetInfoData(2, titles));
    EXPECT_EQ(L"First", titles[0]);
    EXPECT_EQ(L"Third", titles[1]);
    EXPECT_EQ(std::vector<std::wstring>{L"one"}, Titles(Tasks(mgr, 0, DVD1)));
    EXPECT_EQ((std::vector<std::wstring>{L"three-1", L"three-2", L"three-5"}), Titles(Tasks(mgr, 1, DVD1)));
    EXPECT_EQ(std::vector<std::wstring>{L"bd"}, Titles(Tasks(mgr, 1, BD1)));
    EXPECT_EQ(std::vector<std::wstring>{L"bd4"}, Titles(Tasks(mgr, 1, BD4)));
    EXPECT_TRUE(Tasks(mgr, 1, DVD2).empty());
    EXPECT_TRUE(Tasks(mgr, 0, BD1).empty());

    const TaskData task = Tasks(mgr, 0, DVD1)[0];
    EXPECT_EQ(TaskType_Files, task.Type);
    EXPECT_EQ(files_, task.Folder);
    // A task that is not bootable reports boot image type 0, not the unset value of a fresh
    // record.
    EXPECT_EQ(0, task.BootImgType);
    EXPECT_EQ(1u, task.DiscCount);
    EXPECT_EQ(1u, task.RemainingCount);
    EXPECT_FALSE(task.HasWrittenFlags());
    // Missing numbers, untitled sets and a set without DVD1 tasks are normal input, so neither the
    // constructor nor the loader logs a line.
    EXPECT_TRUE(LoggedMessages(kCMgr).empty());
    EXPECT_TRUE(LoggedMessages(kLoad).empty());
}

TEST_F(TamselSetLoad, EveryTaskKindIsCheckedAndInvalidTasksAreDroppedWithTheirLogLines) {
    const std::wstring iso = dir_ / L"iso";
    const std::wstring isoDir = dir_ / L"isodir";
    const std::wstring empty = dir_ / L"empty";
    const std::wstring rec = dir_ / L"rec";
    const std::wstring boot = dir_ / L"boot.img";
    ASSERT_TRUE(MakeFolder(iso) && MakeFile(iso + L"\\disc.iso", "iso"));
    // A folder whose name ends in .iso is found by the search but is no image.
    ASSERT_TRUE(MakeFolder(isoDir) && MakeFolder(isoDir + L"\\inner.iso"));
    ASSERT_TRUE(MakeFolder(empty) && MakeFile(boot, "boot"));
    ASSERT_TRUE(MakeRecoveryFolder(rec, 1000));

    // One task section by its keys, whether it is to load, and the lines its check leaves. A case
    // that is not valid and has no lines is dropped silently.
    struct Case {
        std::vector<std::wstring> keys;
        bool valid;
        std::vector<std::wstring> logged;  // LoadTaskData lines, in order
    };
    const std::wstring m = L"Message=" + message_;
    const std::wstring f = L"Folder=" + files_;
    const std::wstring b = L"BootImg=" + boot;
    // Type names ignore case, and a boot type is read as its leading number, so " 5" gives 5 and
    // "3x" gives 3. The numbers 6 and -1 are logged in hex as out of range, while "x" holds no
    // number and is logged as text. A missing folder is logged with system error 3 and the search
    // pattern; an empty folder, a missing key and an unknown type leave no line.
    const Case cases[] = {
        {{L"Type=FILES", f + L"\\", m}, true, {}},
        {{L"Type=image", L"Folder=" + rec, m}, true, {}},
        {{L"Type=iSo", L"Folder=" + iso, m}, true, {}},
        {{L"Type=files_bootable", f, m, b, L"BootImgType= 5"}, true, {}},
        {{L"Type=Files_Bootable", f, m, b, L"BootImgType=3x"}, true, {}},
        {{L"Type=Img", f, m}, false, {}},
        {{L"Type=Files", f}, false, {}},
        {{L"Type=Files", f, L"Message=" + files_}, false, {files_}},
        {{L"Type=Files", L"Folder=" + empty, m}, false, {}},
        {{L"Type=Files", L"Folder=" + (dir_ / L"missing"), m}, false, {L"0x00000003, " + (dir_ / L"missing") + L"\\*"}},
        {{L"Type=ISO", f, m}, false, {files_ + L"\\*.iso"}},
        {{L"Type=ISO", L"Folder=" + isoDir, m}, false, {isoDir + L"\\inner.iso"}},
        {{L"Type=Files_Bootable", f, m, L"BootImgType=1"}, false, {}},
        {{L"Type=Files_Bootable", f, m, L"BootImg=" + (dir_ / L"none.img"), L"BootImgType=1"},
         false,
         {dir_ / L"none.img"}},
        {{L"Type=Files_Bootable", f, m, b, L"BootImgType=6"}, false, {L"0x00000006"}},
        {{L"Type=Files_Bootable", f, m, b, L"BootImgType=-1"}, false, {L"0xffffffff"}},
        {{L"Type=Files_Bootable", f, m, b, L"BootImgType=x"}, false, {L"x"}},
        {{L"Type=Files_Bootable", L"Folder=" + empty, m, b, L"BootImgType=1"}, false, {}},
    };
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Set"};
    std::vector<std::wstring> expectedTitles;
    std::vector<std::wstring> expectedLog;
    // All cases go into one set as tasks 1 to 18. Tasks are checked in the order of their numbers,
    // so the expected lines can simply be strung together.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::wstring title = L"task" + std::to_wstring(i + 1);
        lines.push_back(L"[Task_DVD1_1_" + std::to_wstring(i + 1) + L"]");
        lines.push_back(L"Title=" + title);
        Append(&lines, cases[i].keys);
        if (cases[i].valid)
            expectedTitles.push_back(title);
        Append(&expectedLog, cases[i].logged);
    }
    ASSERT_TRUE(WriteIni(ini_, lines));

    CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(1u, mgr.SetCount());
    const std::vector<TaskData> tasks = Tasks(mgr, 0, DVD1);
    EXPECT_EQ(expectedTitles, Titles(tasks));
    EXPECT_EQ(expectedLog, LoggedMessages(kLoad));

    // The loops below index the fixed arrays by task, so the count has to be right before they
    // run.
    ASSERT_EQ(5u, tasks.size());
    // This task's folder was given with a trailing backslash, which is gone here.
    EXPECT_EQ(files_, tasks[0].Folder);
    const int types[] = {TaskType_Files, TaskType_Image, TaskType_ISO, TaskType_Files_Bootable,
                         TaskType_Files_Bootable};
    // The first three are not bootable and report 0; the last two show the numbers read from " 5"
    // and "3x".
    const int bootTypes[] = {0, 0, 0, 5, 3};
    for (size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(types[i], tasks[i].Type) << i;
        EXPECT_EQ(bootTypes[i], tasks[i].BootImgType) << i;
        EXPECT_EQ(1u, tasks[i].DiscCount) << i;
    }
}

// The search for "*.iso" also answers with 8.3 short names ("x.isox" ends in ".ISO" there): an ISO task
// needs an image whose long name has the extension (the other cases are the path module's).
TEST_F(TamselSetLoad, AnIsoTaskNeedsAnImageByItsLongName) {
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        bool valid;
    };
    // In the first case the sole match comes from a short name, so the task is dropped. In the
    // second a real image lies beside it, and the odd match must not spoil the search.
    const Case cases[] = {
        {"only by its short name", {L"x.isox"}, false},
        {"beside one of a longer extension", {L"x.isox", L"disc.iso"}, true},
    };
    const std::wstring iso = dir_ / L"iso";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left from the case before would change both the match count and the result.
        testsupport::RemoveTree(iso);
        ASSERT_TRUE(MakeFolder(iso));
        for (const std::wstring& name : c.files)
            ASSERT_TRUE(MakeFile(iso + L"\\" + name, "iso"));
        // The system's search has to find each of the files, x.isox included. Without short names
        // on the volume the case would prove nothing, and it fails here instead.
        EXPECT_EQ(c.files.size(), SearchMatches(iso + L"\\*.iso").size());
        std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Set"};
        // A set needs a valid DVD1 task. This one keeps the set alive when the ISO task is
        // dropped, so the task list can still be read.
        Append(&lines, FilesTask(L"Task_DVD1_1_1", L"files"));
        Append(&lines, {L"[Task_DVD1_1_2]", L"Title=image", L"Type=ISO", L"Folder=" + iso, L"Message=" + message_});
        ASSERT_TRUE(WriteIni(ini_, lines));
        logring::ResetRing();
        CMgr mgr(L"act.ini", ini_);
        ASSERT_EQ(1u, mgr.SetCount());
        EXPECT_EQ(c.valid ? (std::vector<std::wstring>{L"files", L"image"}) : std::vector<std::wstring>{L"files"},
                  Titles(Tasks(mgr, 0, DVD1)));
        EXPECT_EQ(c.valid ? std::vector<std::wstring>() : std::vector<std::wstring>{iso + L"\\*.iso"},
                  LoggedMessages(kLoad));
    }
}

// Each distinct path is looked at once per load, yet every task that names a failing one logs it, in task
// order, as if it had been checked by itself.
TEST_F(TamselSetLoad, ChecksSharedByManyTasksLogForEachTask) {
    const std::wstring missing = dir_ / L"missing";
    const std::wstring m = L"Message=" + message_;
    // Four ways to fail, one for each kind of path the loader looks at: message, folder, image
    // search and boot image.
    const std::vector<std::vector<std::wstring>> failing = {
        {L"Type=Files", L"Folder=" + files_, L"Message=" + (dir_ / L"none.txt")},
        {L"Type=Files", L"Folder=" + missing, m},
        {L"Type=ISO", L"Folder=" + files_, m},
        {L"Type=Files_Bootable", L"Folder=" + files_, m, L"BootImg=" + (dir_ / L"none.img"), L"BootImgType=1"},
    };
    // The lines one pass over the failing tasks leaves, in the order of their numbers. Two sets
    // with two disc types each make four passes, so 16 lines are expected although only four
    // distinct paths fail.
    const std::vector<std::wstring> once = {dir_ / L"none.txt", L"0x00000003, " + missing + L"\\*", files_ + L"\\*.iso",
                                            dir_ / L"none.img"};
    std::vector<std::wstring> lines;
    std::vector<std::wstring> expectedLog;
    for (int set = 1; set <= 2; ++set) {
        const std::wstring n = std::to_wstring(set);
        Append(&lines, {L"[Info_" + n + L"]", L"Title=Set " + n});
        for (const wchar_t* type : {L"DVD1", L"BD2"}) {
            const std::wstring prefix = std::wstring(L"Task_") + type + L"_" + n + L"_";
            // Task 1 is valid, so each disc type loads and the loader goes on to the next one. The
            // failing tasks take the numbers 2 to 5.
            Append(&lines, FilesTask(prefix + L"1", L"good"));
            for (size_t t = 0; t < failing.size(); ++t) {
                Append(&lines, {L"[" + prefix + std::to_wstring(t + 2) + L"]", L"Title=bad"});
                Append(&lines, failing[t]);
            }
            Append(&expectedLog, once);
        }
    }
    ASSERT_TRUE(WriteIni(ini_, lines));

    CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(2u, mgr.SetCount());
    for (DWORD set = 0; set < 2; ++set) {
        EXPECT_EQ(1u, Tasks(mgr, set, DVD1).size());
        EXPECT_EQ(1u, Tasks(mgr, set, BD2).size());
    }
    EXPECT_EQ(expectedLog, LoggedMessages(kLoad));
}

// Set titles are read as the profile API reads one key: the first entry of the key, enclosing quotes off.
TEST_F(TamselSetLoad, TitlesAreReadLikeOneProfileKey) {
    // In set 2 the first of two entries wins, and the key's case does not matter. In set 3 the
    // first entry has no equals sign and counts as an empty title, so the later one is not used
    // and the set is left out. In set 4 the blanks around the value go.
    std::vector<std::wstring> lines = {
        L"[Info_1]", L"Title=\"Quoted set\"", L"[Info_2]", L"title=first",      L"Title=second", L"[Info_3]",
        L"Title",    L"Title=later",          L"[Info_4]", L"Title =  spaced  "};
    for (int n = 1; n <= 4; ++n)
        Append(&lines, FilesTask(L"Task_DVD1_" + std::to_wstring(n) + L"_1", L"t"));
    ASSERT_TRUE(WriteIni(ini_, lines));

    CMgr mgr(L"act.ini", ini_);
    // Sized by the count the manager reports, because GetInfoData refuses an array with less room
    // than there are sets.
    std::vector<std::wstring> titles(mgr.SetCount());
    ASSERT_TRUE(mgr.GetInfoData(mgr.SetCount(), titles.data()));
    EXPECT_EQ((std::vector<std::wstring>{L"Quoted set", L"first", L"spaced"}), titles);
}

// A file over the size limit still has its titles read, and every task section it is asked for logs that
// the file cannot be read; no set loads.
TEST_F(TamselSetLoad, AFileOverTheSizeLimitLoadsNoSetAndLogsEachSectionRead) {
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Big"};
    Append(&lines, FilesTask(L"Task_DVD1_1_1", L"t"));
    // The filler is 2097152 characters, which at two bytes each is 4 MiB by itself; the lines
    // before it take the file past the limit. It is a comment line, so it adds no key.
    lines.push_back(L";" + std::wstring(2u << 20, L'x'));  // over 4 MiB as UTF-16
    ASSERT_TRUE(WriteIni(ini_, lines));

    CMgr mgr(L"act.ini", ini_);
    EXPECT_EQ(0u, mgr.SetCount());
    // One line for each of the 100 possible DVD1 tasks of set 1. With no DVD1 task found, the
    // sections of the other disc types are not read, or there would be more lines.
    EXPECT_EQ(std::vector<std::wstring>(100, ini_), LoggedMessages(L"CBaseIniMgr::GetTargetSecData"));
    EXPECT_TRUE(LoggedMessages(kCMgr).empty());
}

TEST_F(TamselSetLoad, KeysPathsAndTheStorageDriveRule) {
    const wchar_t letter = dir_.Path()[0];
    // The storage drive is set to the drive of the test folder, so a path written with "?" leads
    // to files that exist.
    SetStorageLetter(letter);
    // Cutting off the drive letter leaves the part that follows the "?" in the INI lines below.
    const std::wstring relative = dir_.Path().substr(1);  // ":\..."
    std::vector<std::wstring> lines = {
        L"[Info_1]",
        L"Title=Set",
        L"[Task_DVD1_1_1]",
        L"Title=old",
        L"title=%DiscNum% new",
        L"VolumeLabel=VOL_%DiscNum%",
        L"Type=Files",
        L"Folder=?" + relative + L"\\files",
        L"Message=?" + relative + L"\\message.txt",
        L"BootImg=?:\\boot.img",
        L"BootImgType=4",
        L"ExclusionList=?:\\List.ini",
        L"Flag=C:\\?\\flag",
        L"Unknown=ignored",
        L"[Task_DVD1_1_2]",
        L"Title=second",
        L"Type=Files",
        L"Folder=" + files_ + L"\\\\",
        L"Message=" + message_,
    };
    ASSERT_TRUE(WriteIni(ini_, lines));

    CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(1u, mgr.SetCount());
    const std::vector<TaskData> tasks = Tasks(mgr, 0, DVD1);
    ASSERT_EQ(2u, tasks.size());
    // In a task section the last of two equal keys wins, unlike a set title, where the first does.
    // The %DiscNum% mark is kept as written: loading does not fill it in.
    EXPECT_EQ(L"%DiscNum% new", tasks[0].Title);
    EXPECT_EQ(L"VOL_%DiscNum%", tasks[0].VolumeLabel);
    EXPECT_EQ(files_, tasks[0].Folder);
    EXPECT_EQ(message_, tasks[0].Message);
    // The "?" is replaced in the boot image path too, although a Files task neither needs the file
    // nor checks that it exists.
    EXPECT_EQ(std::wstring(1, letter) + L":\\boot.img", tasks[0].BootImg);
    // The INI says 4, but the boot type is read for bootable tasks only, so a Files task keeps 0.
    EXPECT_EQ(0, tasks[0].BootImgType);
    EXPECT_EQ(std::wstring(1, letter) + L":\\List.ini", tasks[0].ExclusionList);
    // A "?" stands for the drive only as the first character; inside a path it stays.
    EXPECT_EQ(L"C:\\?\\flag", tasks[0].Flag);
    // Only one trailing backslash goes.
    EXPECT_EQ(files_ + L"\\", tasks[1].Folder);
}

TEST_F(TamselSetLoad, WithoutAStorageDriveLetterNoSetLoads) {
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=A", L"[Info_2]", L"Title=B"};
    Append(&lines, FilesTask(L"Task_DVD1_1_1", L"a"));
    Append(&lines, FilesTask(L"Task_DVD1_2_1", L"b"));
    ASSERT_TRUE(WriteIni(ini_, lines));
    // None of the task paths uses "?", yet the sets are still refused: the letter is required for
    // loading as such.
    RemoveStorageLetter();

    CMgr mgr(L"act.ini", ini_);
    EXPECT_EQ(0u, mgr.SetCount());
    // Each set leaves one empty line from the loader and one from the constructor. The
    // constructor's first number is the index the set would have got: it is 0 both times because
    // set 1 took no place, while the set number goes from 1 to 2.
    EXPECT_EQ((std::vector<std::wstring>{L"", L""}), LoggedMessages(kLoad));
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000000, 0x00000001", L"0x00000000, 0x00000002"}), LoggedMessages(kCMgr));
}

TEST_F(TamselSetLoad, MissingOrEmptyFileGivesNoSets) {
    CMgr missing(L"act.ini", dir_ / L"absent.ini");
    EXPECT_EQ(0u, missing.SetCount());
    // The file exists but holds no bytes, and it must behave like the absent one.
    ASSERT_TRUE(MakeFile(ini_));
    CMgr empty(L"act.ini", ini_);
    EXPECT_EQ(0u, empty.SetCount());
    std::wstring title = L"untouched";
    // No sets and room for none is a valid request: it succeeds and writes nothing.
    EXPECT_TRUE(empty.GetInfoData(0, &title));
    EXPECT_EQ(L"untouched", title);
}

TEST_F(TamselSetLoad, QueriesCheckTheirArgumentsInOrderAndLeaveOutputsAlone) {
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=A", L"[Info_2]", L"Title=B"};
    Append(&lines, FilesTask(L"Task_DVD1_1_1", L"a"));
    Append(&lines, FilesTask(L"Task_DVD1_2_1", L"b1"));
    Append(&lines, FilesTask(L"Task_DVD1_2_2", L"b2"));
    ASSERT_TRUE(WriteIni(ini_, lines));
    CMgr mgr(L"act.ini", ini_);
    ASSERT_EQ(2u, mgr.SetCount());
    // From here on, the log lines show which argument each query refused, one line per refusal.
    logring::ResetRing();

    DWORD count = 77;
    // With two sets, index 2 is the first one past the end. The line gives the index asked for and
    // the number of sets.
    EXPECT_FALSE(mgr.GetTaskCountInInfo(2, DVD1, &count));
    EXPECT_FALSE(mgr.GetTaskCountInInfo(2, 9, nullptr));  // the set index is checked first
    EXPECT_FALSE(mgr.GetTaskCountInInfo(0, DVD1, nullptr));
    EXPECT_FALSE(mgr.GetTaskCountInInfo(0, 6, &count));
    EXPECT_FALSE(mgr.GetTaskCountInInfo(0, -1, &count));
    // The caller's value survives each refusal, so a caller that ignores the result does not read
    // a made-up count.
    EXPECT_EQ(77u, count);
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000002, 0x00000002", L"0x00000002, 0x00000002", L"", L"0x00000006",
                                         L"0xffffffff"}),
              LoggedMessages(L"TamselSet::CMgr::GetTaskCountInInfo"));

    std::wstring titles[2] = {L"x", L"y"};
    EXPECT_FALSE(mgr.GetInfoData(2, nullptr));
    // Room for one title when there are two sets: the line gives the number needed and then the
    // room offered, and no title is copied, not even the first.
    EXPECT_FALSE(mgr.GetInfoData(1, titles));
    EXPECT_EQ(L"x", titles[0]);
    EXPECT_EQ((std::vector<std::wstring>{L"", L"0x00000002, 0x00000001"}),
              LoggedMessages(L"TamselSet::CMgr::GetInfoData"));

    TaskData tasks[2];
    tasks[0].Title = L"untouched";
    // The order of the checks is set index, array, disc type and room. The line for too little
    // room again gives what is needed first: 2 tasks, room for 1.
    EXPECT_FALSE(mgr.GetTaskData(tasks, 2, DVD1, 2));
    EXPECT_FALSE(mgr.GetTaskData(nullptr, 2, DVD1, 1));
    EXPECT_FALSE(mgr.GetTaskData(tasks, 2, 6, 1));
    EXPECT_FALSE(mgr.GetTaskData(tasks, 1, DVD1, 1));
    EXPECT_EQ(L"untouched", tasks[0].Title);
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000002, 0x00000002", L"", L"0x00000006", L"0x00000002, 0x00000001"}),
              LoggedMessages(L"TamselSet::CMgr::GetTaskData"));
    ASSERT_TRUE(mgr.GetTaskData(tasks, 2, DVD1, 1));
    EXPECT_EQ(L"b1", tasks[0].Title);
    EXPECT_EQ(L"b2", tasks[1].Title);
    // A type without tasks copies nothing and succeeds, even into no room at all.
    EXPECT_TRUE(mgr.GetTaskData(tasks, 0, BD3, 1));

    logring::ResetRing();
    // The arguments are set index, disc type, INI path and set number. Index 100, logged as 0x64,
    // is past the last one allowed.
    EXPECT_FALSE(mgr.LoadTaskData(0, DVD1, nullptr, 1));
    EXPECT_FALSE(mgr.LoadTaskData(100, DVD1, ini_.c_str(), 1));
    EXPECT_FALSE(mgr.LoadTaskData(0, 6, ini_.c_str(), 1));
    EXPECT_EQ((std::vector<std::wstring>{L"", L"0x00000064", L"0x00000006"}), LoggedMessages(kLoad));
    // The refused calls leave the loaded sets as they were.
    EXPECT_EQ(2u, mgr.SetCount());
}

// A disc type whose image task cannot go on its discs is not offered for the set, whatever else the type
// holds; a set without its DVD1 discs is no set. The settings come through the action INI's reader.
TEST_F(TamselSetLoad, ASetIsNeverOfferedWithoutItsImage) {
    const std::wstring rec = dir_ / L"Recovery";
    const std::wstring recMessage = dir_ / L"recovery.txt";
    auto task = [](const std::wstring& section, const std::wstring& title, const std::wstring& type,
                   const std::wstring& folder, const std::wstring& message) {
        return std::vector<std::wstring>{L"[" + section + L"]", L"Title=" + title, L"Type=" + type, L"Folder=" + folder,
                                         L"Message=" + message};
    };
    // The disc-set INI stays the same for all the cases; what varies is the recovery folder and
    // the action INI. The second set has no image, so it has to load whatever happens to the
    // first.
    std::vector<std::wstring> lines = {L"[Info_1]", L"Title=Recovery discs", L"[Info_2]", L"Title=Drivers"};
    Append(&lines, task(L"Task_DVD1_1_1", L"Recovery %DiscNum%", L"Image", rec, recMessage));
    Append(&lines, task(L"Task_DVD1_1_2", L"Tools", L"Files", files_, message_));
    Append(&lines, task(L"Task_BD1_1_1", L"Recovery BD", L"Image", rec, recMessage));
    Append(&lines, task(L"Task_BD1_1_2", L"Tools BD", L"Files", files_, message_));
    Append(&lines, task(L"Task_DVD1_2_1", L"Drivers", L"Files", files_, message_));
    ASSERT_TRUE(WriteIni(ini_, lines));

    auto file = [&](const wchar_t* name) { return MakeFile(rec + L"\\" + name, "[Version]"); };
    auto folder = [&](const wchar_t* name) { return MakeFolder(rec + L"\\" + name); };
    auto remove = [&](const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; };
    auto nothing = [] { return true; };
    // A lost DVD1 type leaves a single line: the set is given up there, and its BD1 image task is
    // not tried.
    const std::vector<std::wstring> dvd1Gone = {L"Task_DVD1_1_1"};
    const std::vector<std::wstring> bothOnBd1 = {L"Recovery BD", L"Tools BD"};
    struct Case {
        const char* name;
        std::function<bool()> arrange;        // on a good recovery folder
        // Lines can open a section of their own, as the disc size cases do with [OpticalDisc].
        std::vector<std::wstring> settings;   // action INI lines after the storage drive's, in [RecoveryData]
        std::vector<std::wstring> withdrawn;  // task sections logged as not offered
        std::vector<std::wstring> bd1;        // the recovery set's BD1 tasks, when it is offered
        size_t boxes;                         // oversize messages while loading
    };
    // The value 4294967297 is 2^32 + 1, which cut to 32 bits would become 1. As a disc size that
    // would mean a 1 MiB disc and an oversize message, so the box count of 0 shows it is refused
    // instead. A hash reserve of 0 passes while there is no hash file name, as nothing is
    // reserved. In the last case the BD1 Files task goes along with the image task.
    const Case cases[] = {
        {"a good folder", nothing, {}, {}, bothOnBd1, 0},
        // Information files that sort before the image's own are passed over.
        {"a stray information file, a folder, one beside a folder named like its image",
         [&] { return file(L"0driver.inf") && folder(L"0folder.inf") && file(L"0other.inf") && folder(L"0other.wim"); },
         {},
         {},
         bothOnBd1,
         0},
        {"only an information file naming no image",
         [&] { return remove(rec + L"\\recovery.inf") && file(L"0driver.inf"); },
         {},
         dvd1Gone,
         {},
         0},
        {"no image", [&] { return remove(rec + L"\\recovery.wim"); }, {}, dvd1Gone, {}, 0},
        {"an empty image", [&] { return MakeSparseFile(rec + L"\\recovery.wim", 0); }, {}, dvd1Gone, {}, 0},
        {"the image task's description file is missing", [&] { return remove(recMessage); }, {}, dvd1Gone, {}, 0},
        // A piece size the planner refuses (the splitter's own alone is planned) withdraws the disc type.
        {"piece size 3000", nothing, {L"SplitWimFileSize_MB=3000"}, dvd1Gone, {}, 0},
        {"piece info reserve 0", nothing, {L"SplitWimInfFileSize_KB=0"}, dvd1Gone, {}, 0},
        {"piece info reserve past 32 bits", nothing, {L"SplitWimInfFileSize_KB=4294967297"}, dvd1Gone, {}, 0},
        {"hash reserve -1", nothing, {L"WimHashFileName=r.hash", L"WimHashFileSize_KB=-1"}, dvd1Gone, {}, 0},
        {"hash reserve 0 and no hash file", nothing, {L"WimHashFileSize_KB=0"}, {}, bothOnBd1, 0},
        {"DVD1 size 0", nothing, {L"[OpticalDisc]", L"DVD1_Size=0"}, dvd1Gone, {}, 0},
        {"DVD1 size 1 MiB, too small for a piece", nothing, {L"[OpticalDisc]", L"DVD1_Size=1"}, dvd1Gone, {}, 1},
        {"DVD1 size past 32 bits", nothing, {L"[OpticalDisc]", L"DVD1_Size=4294967297"}, dvd1Gone, {}, 0},
        {"DVD1 size -1", nothing, {L"[OpticalDisc]", L"DVD1_Size=-1"}, dvd1Gone, {}, 0},
        // Only the type that cannot hold the image goes.
        {"BD1 size past 32 bits", nothing, {L"[OpticalDisc]", L"BD1_Size=4294967297"}, {L"Task_BD1_1_1"}, {}, 0},
    };
    const std::wstring act = dir_ / L"act.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logring::ResetRing();
        // Undoes what the case before may have added. The results are not checked, because in most
        // runs these entries do not exist.
        RemoveDirectoryW((rec + L"\\0other.wim").c_str());
        RemoveDirectoryW((rec + L"\\0folder.inf").c_str());
        remove(rec + L"\\0other.inf");
        remove(rec + L"\\0driver.inf");
        // One case deletes the description file and others delete the image or its information
        // file, so all of them are made again before this case arranges its own state.
        ASSERT_TRUE(MakeFile(recMessage, "insert a disc"));
        ASSERT_TRUE(MakeRecoveryFolder(rec, 5));
        ASSERT_TRUE(c.arrange());
        // The storage drive's registry names must be in the file, because the record read from it
        // replaces the global one, and without a drive letter no set would load.
        std::vector<std::wstring> actLines = {L"[RecoveryData]", L"StorageDrive_RegKey=" + std::wstring(kStorageKey),
                                              L"StorageDrive_RegValueName=" + std::wstring(kStorageValue)};
        Append(&actLines, c.settings);
        ASSERT_TRUE(WriteIni(act, actLines));
        // Loading plans image tasks with these global records, so both have to be filled before
        // the manager is created.
        g_ActOptclDiscData = ActIni::CIniMgr::GetOptclDiscData(act);
        g_ActRcvDataData = ActIni::CIniMgr::GetRcvDataData(act);

        // One answer for each box the case expects; for most cases the list is empty.
        testsupport::OwnBoxes().Expect(std::vector<int>(c.boxes, IDOK));
        CMgr mgr(L"act.ini", ini_);
        EXPECT_EQ(c.boxes, testsupport::OwnBoxes().Take().size());
        std::vector<std::wstring> titles(mgr.SetCount());
        ASSERT_TRUE(mgr.GetInfoData(mgr.SetCount(), titles.data()));
        std::vector<std::wstring> withdrawn;
        // The loader logs other lines too, such as the type of the task that failed. A withdrawn
        // task is recognised by its section name at the start of the line.
        for (const std::wstring& message : LoggedMessages(kLoad)) {
            if (message.compare(0, 5, L"Task_") == 0)
                withdrawn.push_back(message);
        }
        EXPECT_EQ(c.withdrawn, withdrawn);
        // The constructor's line for a type that did not load: set index, set number.
        EXPECT_EQ(std::vector<std::wstring>(c.withdrawn.size(), L"0x00000000, 0x00000001"), LoggedMessages(kCMgr));
        // Without its DVD1 discs the recovery set is gone and Drivers moves up to index 0, so the
        // checks of the image task below have nothing to look at.
        if (c.withdrawn == dvd1Gone) {
            EXPECT_EQ(std::vector<std::wstring>{L"Drivers"}, titles);
            continue;
        }
        ASSERT_EQ((std::vector<std::wstring>{L"Recovery discs", L"Drivers"}), titles);
        const std::vector<TaskData> dvd1 = Tasks(mgr, 0, DVD1);
        ASSERT_EQ((std::vector<std::wstring>{L"Recovery %DiscNum%", L"Tools"}), Titles(dvd1));
        // The image is 5 bytes, a single piece, so one disc is enough.
        EXPECT_EQ(1u, dvd1[0].DiscCount);
        // The image's size as planned travels with the task to each of its discs.
        EXPECT_EQ(5u, dvd1[0].ImageSize);
        EXPECT_EQ(5u, TamselSet::MakeDiscData(dvd1[0], 0, 0).ImageSize);
        // A Files task has no image, and its size stays 0.
        EXPECT_EQ(0u, dvd1[1].ImageSize);
        // So do the task's disc count and the disc's planned entries: the recovery data by path, what the
        // splitter makes by name.
        const DiscData disc = TamselSet::MakeDiscData(dvd1[0], 0, 0);
        EXPECT_EQ(1u, disc.TaskDiscCount);
        ASSERT_EQ(1u, dvd1[0].PlannedDiscs.size());
        EXPECT_EQ(dvd1[0].PlannedDiscs[0], disc.PlannedEntries);
        ASSERT_FALSE(disc.PlannedEntries.empty());
        EXPECT_EQ(rec + L"\\recovery.inf", disc.PlannedEntries.front());
        // The last entry is the information file of the single piece, given by its name without a
        // folder.
        EXPECT_EQ(L"recovery.tzr.inf", disc.PlannedEntries.back());
        // The disc's record gives the count of planned discs, so a Files task leaves it at 0,
        // although its own DiscCount is 1.
        EXPECT_EQ(0u, TamselSet::MakeDiscData(dvd1[1], 0, 0).TaskDiscCount);
        EXPECT_TRUE(TamselSet::MakeDiscData(dvd1[1], 0, 0).PlannedEntries.empty());
        // BD1 is empty in the case where its disc size is refused, while the set itself is still
        // offered with its DVD1 tasks.
        EXPECT_EQ(c.bd1, Titles(Tasks(mgr, 0, BD1)));
    }
}

// A fresh record marks both types as not set, so it can be told from a filled one. The empty slot
// is different: it is a Files task with boot type 0 and empty texts, which are ordinary values.
TEST(TaskRecords, DefaultsAndTheEmptySlot) {
    const TaskData fresh;
    EXPECT_EQ(kTypeNotSet, fresh.Type);
    EXPECT_EQ(kTypeNotSet, fresh.BootImgType);
    EXPECT_EQ(0u, fresh.DiscCount);
    const TaskData slot = TamselSet::GetDefaultTaskData();
    EXPECT_EQ(TaskType_Files, slot.Type);
    EXPECT_EQ(0, slot.BootImgType);
    EXPECT_TRUE(slot.Title.empty() && slot.Flag.empty() && !slot.HasWrittenFlags());
    const DiscData disc;
    EXPECT_EQ(kTypeNotSet, disc.Type);
    EXPECT_EQ(kTypeNotSet, disc.BootImgType);
    EXPECT_EQ(0u, disc.DiscNumber);
}

}  // namespace
