// Brenlow.exe's start-up sequence end to end under the stand-ins: every refusal with its box, caption,
// log entry and exit code, the storage drive that ends it quietly with 0, and the start and end programs
// around the frame.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "LogReader.h"
#include "ProcessRun.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "WindowDriver.h"
#include "core/services/StartupChecks.h"
#include "resources/resource.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"

using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::Wide2Utf8;

namespace {

// HKLM subkey that SetUp writes into Brenlow_Act.ini as StorageDrive_RegKey. It is deleted before
// each row, so a run sees a DRV value only when the row's arrangement sets one.
constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestStartupStorage";
// Milliseconds. It bounds both the search for the open wizard and Expect's wait for the thread
// doing that search.
constexpr DWORD kUserMs = 60000;

// EnumWindows callback; `found` is the address of an HWND, which stays as the caller set it when
// no window matches.
BOOL CALLBACK FindOpenWizard(HWND window, LPARAM found) {
    // Class and caption are not enough: message boxes are #32770 windows too, and the wizard's
    // boxes carry the caption "Disc Wizard". Only the disc set list tells the frame on its select
    // page from a box.
    if (!IsWindowVisible(window) || testsupport::WindowClass(window) != L"#32770" ||
        testsupport::Text(window) != L"Disc Wizard" || !testsupport::FindControl(window, IDC_DISCSET_LIST))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // FALSE stops the enumeration and makes EnumWindows itself return FALSE, so the caller tests
    // the handle and not the return value.
    return FALSE;
}

// A user who closes the wizard once its select page shows; the run answers the confirmation. 0: closed.
DWORD WINAPI CloseWizardOnceOpen(void*) {
    // Finding the frame and pressing its button form one condition, so a press that fails counts
    // the same as a frame not yet open.
    const bool closed = testsupport::WaitUntil(
        [] {
            // Starts from null at each evaluation, so a handle found earlier is not pressed again
            // after its window has gone.
            HWND frame = nullptr;
            EnumWindows(FindOpenWizard, reinterpret_cast<LPARAM>(&frame));
            return frame && testsupport::PressButton(frame, IDC_CLOSE);
        },
        kUserMs);
    // Expect reads this through GetExitCodeThread; 1 fails the row even if the program's own
    // results match.
    return closed ? 0 : 1;
}

class StartupTest;
// One run of the program: what to break beforehand, and what must be seen afterwards.
struct Row {
    const char* name;
    // Runs after Expect has restored the working state, so it only has to create the row's own
    // condition. Null leaves that state as it is. The two programs belong to Expect and are passed
    // in so that they outlast the arrangement.
    std::function<void(StartupTest&, standins::RunningProgram& holder, standins::RunningProgram& window)> arrange;
    // Its length also sets how many OK answers the run is given.
    std::vector<std::wstring> boxes;  // the boxes shown, in order
    int exitCode;
    // Null and L"" differ: null expects no entry, while L"" expects exactly one entry with empty
    // text.
    const wchar_t* logged;  // wWinMain's entry, null: none
    size_t startRuns;
    size_t endRuns;
};

class StartupTest : public testing::Test {
  protected:
    // Lays out a complete installation under dir_: the program with its INI files, the start and
    // end programs, and both products. Registry leftovers are removed first, so an interrupted
    // earlier run cannot influence this one. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        standins::RemoveProducts();
        testsupport::DeleteHklmTree(kStorageKey);
        app_ = dir_ / L"app";
        ASSERT_TRUE(CreateDirectoryW(app_.c_str(), nullptr));
        program_ = app_ + L"\\Brenlow.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"wizard/Brenlow.exe"), program_));
        start_ = dir_ / L"start.exe";
        end_ = dir_ / L"end.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_program.exe"), start_));
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_program.exe"), end_));
        // The parameters differ, /map and /unmap, so a recorded command line shows which section
        // it was read from. The registry key and value name tell the wizard where to look for the
        // storage drive.
        ASSERT_TRUE(testsupport::WriteFileBytes(
            app_ + L"\\Brenlow_Act.ini", "[ExecuteAtStart]\r\nFilePath=" + Wide2Utf8(start_) +
                                             "\r\nParameter=/map\r\n[ExecuteAtEnd]\r\nFilePath=" + Wide2Utf8(end_) +
                                             "\r\nParameter=/unmap\r\n[RecoveryData]\r\nStorageDrive_RegKey=" +
                                             Wide2Utf8(kStorageKey) + "\r\nStorageDrive_RegValueName=DRV\r\n"));
        // Each message has its own text, so the text of a box identifies the check that raised it.
        // The doubled backslash puts the two characters \n into the file; the wizard shows them as
        // a line break, so "Drive open.\nClose it." is expected as "Drive open.\r\nClose it.".
        // AppName is the caption expected on each box.
        ASSERT_TRUE(testsupport::WriteFileBytes(
            app_ + L"\\Brenlow_Lang.ini",
            "[Application]\r\nAppName=Disc Wizard\r\n[GeneralMessage]\r\nMsg_UnknownError=Unknown error.\r\n"
            "Msg_LaunchedOnOther=Already running.\r\nMsg_BackupAppLaunchedOnOther=Backup running.\r\n"
            "Msg_HideDriveOpended=Drive open.\\nClose it.\r\nMsg_FileLacked=File lacking.\r\n"
            "Msg_BurnAppNotInstalled=No burner.\r\nMsg_ExitApplication=Quit the "
            "wizard?\r\n[ExecuteAtStart]\r\nMsg_Error=Start failed.\r\n"
            "[ExecuteAtEnd]\r\nMsg_Error=End failed.\r\n[SelectDiscSet]\r\nMsg_NoDiscSetData=No disc sets.\r\n"));
        ASSERT_TRUE(testsupport::WriteUtf16File(app_ + L"\\TamselSet_Exclusion.ini", L""));
        ASSERT_TRUE(standins::InstallBurningProduct(dir_ / L"Quillan", dir_ / L"Quillan"));
        install_ = dir_ / L"Zarvik";
        ASSERT_TRUE(CreateDirectoryW(install_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((install_ + L"\\Common").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((install_ + L"\\Lodwick").c_str(), nullptr));
        // Loaded into the wizard's own process, so it is taken from ProgramPath like Brenlow.exe:
        // a DLL must have the same bitness as the process that loads it.
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/KVQCmnDlg.dll"),
                                            install_ + L"\\Common\\KVQCmnDlg.dll"));
        ASSERT_TRUE(standins::SetBackupProductFolder(install_));
        // Rows start this with object names as its argument, so that the names are held by a
        // process other than the wizard.
        holder_ = dir_ / L"holder.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_mutexes.exe"), holder_));
    }
    // gtest calls this even when SetUp failed half-way. The products and the storage key are
    // registered machine-wide, outside dir_, and need their own removal.
    void TearDown() override {
        standins::RemoveProducts();
        testsupport::DeleteHklmTree(kStorageKey);
    }
    // A set with a disc the select page can offer, and a drive to write it: the frame opens on a page the
    // user can work with. Called by a row's arrangement, after Expect's clean-up.
    void UsableSet() {
        const std::wstring files = dir_ / L"files";
        // Two rows of the same test call this, so the second call finds the folder already there.
        ASSERT_TRUE(CreateDirectoryW(files.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        ASSERT_TRUE(testsupport::WriteFileBytes(files + L"\\tool.txt", "tool"));
        // Replaces the INI that Expect wrote, which has a title but no task.
        ASSERT_TRUE(testsupport::WriteFileBytes(
            app_ + L"\\TamselSet.ini",
            "[Info_1]\r\nTitle=Set\r\n[Task_DVD1_1_1]\r\nTitle=Tools\r\nType=Files\r\n"
            "Folder=" +
                Wide2Utf8(files) + "\r\nMessage=" + Wide2Utf8(files + L"\\tool.txt") + "\r\n"));
        ASSERT_TRUE(standins::Control(dir_ / L"Quillan\\Quilif.dll", L"List", L"E\\tDVD\\t101\\n"));
        // The tasks' storage drive is known and not open (no such drive).
        ASSERT_FALSE(winutil::PathExists(L"Q:\\"));
        ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"Q"));
    }
    // The thread has to be started before the program, because RunProgram returns only with the
    // finished run's exit code. The handle in user_ tells Expect that there is a thread to wait
    // for.
    void CloseOnceOpen() { user_.Reset(CreateThread(nullptr, 0, CloseWizardOnceOpen, nullptr, 0, nullptr)); }
    // Runs the program once under the row's arrangement and checks box, exit code, log and programs run.
    void Expect(const Row& row) {
        SCOPED_TRACE(row.name);
        // Call records and control files stay on disk between rows. Without this, the "own mutex
        // held" row would count the start program's run from the "frame" row, and a failing exit
        // code would carry over to the rows after it.
        DeleteFileW((start_ + L".calls").c_str());
        DeleteFileW((end_ + L".calls").c_str());
        DeleteFileW((start_ + L".ctl").c_str());
        DeleteFileW((end_ + L".ctl").c_str());
        testsupport::DeleteHklmTree(kStorageKey);
        // Puts back what the rows without a burning product delete together with kBurnKey.
        ASSERT_TRUE(testsupport::SetHklmString(standins::kBurnKey, L"InstFolder", dir_ / L"Quillan"));
        // No set the select page can offer, and no drive.
        ASSERT_TRUE(testsupport::WriteFileBytes(app_ + L"\\TamselSet.ini", "[Info_1]\r\nTitle=Set\r\n"));
        ASSERT_TRUE(standins::Control(dir_ / L"Quillan\\Quilif.dll", L"List", L""));
        if (!testsupport::FileExists(end_)) {
            ASSERT_TRUE(testsupport::CopyFileTo(start_, end_));
        }
        // Emptied before the run, so the entries read afterwards belong to this row.
        logring::ResetRing();

        // Declared here, not in the arrangement, because the mutexes and the window have to exist
        // for as long as the wizard runs.
        standins::RunningProgram holder;
        standins::RunningProgram window;
        if (row.arrange)
            row.arrange(*this, holder, window);
        testsupport::RunOptions options;
        // One OK for each expected box; the row where both the frame and the end program complain
        // gets two.
        options.answers.assign(row.boxes.size(), IDOK);
        const RunResult r = testsupport::RunProgram(program_, L"/Tamsel", options);
        // Set only by rows that called CloseOnceOpen. The wait comes before the assertions that
        // can leave Expect, so a failed row does not leave its thread behind to press Close in the
        // next row's wizard.
        if (user_) {
            // Starts as 1, the thread's failure code, so only a code really read as 0 passes.
            DWORD closed = 1;
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(user_.Get(), kUserMs));
            EXPECT_TRUE(GetExitCodeThread(user_.Get(), &closed) && closed == 0);
            user_.Reset();
        }
        ASSERT_TRUE(r.started);
        EXPECT_EQ(row.exitCode, r.SignedExit());
        // Fatal, because the loop below indexes both lists by the row's count.
        ASSERT_EQ(row.boxes.size(), r.boxes.size());
        for (size_t i = 0; i < row.boxes.size(); ++i) {
            EXPECT_EQ(row.boxes[i], r.boxes[i].text);
            EXPECT_EQ(L"Disc Wizard", r.boxes[i].caption);
        }
        const std::vector<std::wstring> logged = standins::LoggedMessages(L"wWinMain");
        if (row.logged) {
            EXPECT_EQ(std::vector<std::wstring>{row.logged}, logged);
        } else {
            EXPECT_TRUE(logged.empty());
        }
        EXPECT_EQ(row.startRuns, standins::Calls(start_).size());
        EXPECT_EQ(row.endRuns, standins::Calls(end_).size());
    }

    TempDir dir_;
    std::wstring app_;
    std::wstring program_;
    std::wstring start_;
    std::wstring end_;
    std::wstring install_;
    std::wstring holder_;
    // Empty except between CloseOnceOpen and the wait in Expect.
    handles::UniqueHandle user_;
};

// The run counts show how far each row gets: a refusal ahead of the start program expects 0 and 0,
// a failing start program 1 and 0, and a frame that opened 1 and 1.
TEST_F(StartupTest, EveryRowOfTheStartUpSequence) {
    const std::wstring ownMutex = kOwnMutexName;
    // The third backup name. Its row keeps c_str() as a bare pointer, so this string must outlive
    // the table.
    const std::wstring backupCore = kBackupAppMutexNames[2];
    const Row rows[] = {
        // The frame opens on the select page, which finds no disc set it can offer: it says so and the wizard
        // ends with 2; the end program still runs.
        {"frame", nullptr, {L"No disc sets."}, 2, nullptr, 1, 1},
        {"own mutex held",
         [&](StartupTest&, standins::RunningProgram& holder, standins::RunningProgram&) {
             ASSERT_TRUE(holder.StartHolder(holder_, ownMutex));
         },
         {L"Already running."},
         2,
         L"",
         0,
         0},
        {"own mutex held, backup program shows a window",
         [&](StartupTest&, standins::RunningProgram& holder, standins::RunningProgram& window) {
             ASSERT_TRUE(holder.StartHolder(holder_, ownMutex));
             // The one difference from the row above is a running KVQMAIN.EXE from the backup
             // product's folder: the box disappears, while exit code 2 and the empty log entry
             // stay.
             const std::wstring main = install_ + L"\\Lodwick\\KVQMAIN.EXE";
             // The backup product is a 32-bit product, as is the shipped wizard: a 32-bit process cannot
             // read a 64-bit one's modules, so the stand-in follows the build of the program under test.
             ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_window.exe"), main));
             ASSERT_TRUE(window.Start(main, L"", true));
         },
         {},
         2,
         L"",
         0,
         0},
        {"own mutex name taken by an event",
         [&](StartupTest&, standins::RunningProgram& holder, standins::RunningProgram&) {
             // Events and mutexes share one namespace in Windows, so creating a mutex under an
             // event's name fails outright instead of reporting that it already exists. This is a
             // separate outcome with its own box.
             ASSERT_TRUE(holder.StartHolder(holder_, L"event:" + ownMutex));
         },
         {L"Unknown error."},
         2,
         L"",
         0,
         0},
        {"backup product mutex held",
         [&](StartupTest&, standins::RunningProgram& holder, standins::RunningProgram&) {
             // The box does not say which backup mutex was found; the log entry carries its name.
             ASSERT_TRUE(holder.StartHolder(holder_, backupCore));
         },
         {L"Backup running."},
         2,
         backupCore.c_str(),
         0,
         0},
        {"end program missing",
         [&](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             // The missing end program is noticed before anything is started, so the start
             // program's count is 0 as well.
             ASSERT_TRUE(DeleteFileW(end_.c_str()));
         },
         {L"File lacking."},
         2,
         L"",
         0,
         0},
        {"burning product missing",
         [&](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             testsupport::DeleteHklmTree(standins::kBurnKey);
         },
         {L"No burner."},
         2,
         L"",
         0,
         0},
        {"storage drive open",
         [&](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"C:\\"));
         },
         {L"Drive open.\r\nClose it."},
         0,
         nullptr,
         0,
         0},
        {"start program fails",
         [&](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             // The start program does run, hence the count of 1, but its exit code keeps the frame
             // from opening and the end program from running.
             ASSERT_TRUE(standins::Control(start_, L"ExitCode", L"1"));
         },
         {L"Start failed."},
         2,
         L"",
         1,
         0},
        {"end program fails",
         [&](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             // The frame first reports that it has no disc sets, then the end program fails. Exit
             // code 2 is the same as in the "frame" row, so the second box and the log entry are
             // what set this case apart.
             ASSERT_TRUE(standins::Control(end_, L"ExitCode", L"5"));
         },
         {L"No disc sets.", L"End failed."},
         2,
         L"",
         1,
         1},
        {"the user closes the wizard",
         [this](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             UsableSet();
             CloseOnceOpen();
         },
         {L"Quit the wizard?"},
         1,
         nullptr,
         1,
         1},
        {"the user closes the wizard, the end program fails",
         [this](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
             UsableSet();
             // The end program's failure takes precedence over the user's exit: 2 with a log
             // entry, where the row above expects 1 and none.
             ASSERT_TRUE(standins::Control(end_, L"ExitCode", L"5"));
             CloseOnceOpen();
         },
         {L"Quit the wizard?", L"End failed."},
         2,
         L"",
         1,
         1},
    };
    for (const Row& row : rows)
        Expect(row);
    // Every run loaded the backup product's common-dialog library first.
    const auto loads = standins::Calls(install_ + L"\\Common\\KVQCmnDlg.dll");
    // Expect does not delete this library's call record, so it adds up over the whole table: 12
    // rows, 12 loads.
    EXPECT_EQ(sizeof rows / sizeof rows[0], loads.size());
    EXPECT_EQ(L"load " + program_, loads.at(0));
    // The start program's record is deleted for each row, so this is the last row's single run:
    // the quoted path, a space, then Parameter from the INI.
    EXPECT_EQ(std::vector<std::wstring>{L"\"" + start_ + L"\" /map"}, standins::Calls(start_));
}

// Two broken conditions at once: the check that comes first in the sequence answers, for every pair of
// neighbouring checks, so that moving a check behind its neighbour fails here.
TEST_F(StartupTest, EarlierCheckWinsOverItsNeighbour) {
    const std::wstring ownMutex = kOwnMutexName;
    // Builds an arrangement in which one holder process takes all the names, passed as a list
    // separated by spaces. The names are captured by value because the braced lists in the table
    // are gone by the time the arrangement runs.
    auto hold = [this](const std::vector<std::wstring>& names) {
        return [this, names](StartupTest&, standins::RunningProgram& holder, standins::RunningProgram&) {
            std::wstring list;
            for (const auto& name : names)
                list += (list.empty() ? L"" : L" ") + name;
            ASSERT_TRUE(holder.StartHolder(holder_, list));
        };
    };
    auto withoutEnd = [this](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
        ASSERT_TRUE(DeleteFileW(end_.c_str()));
    };
    auto withoutBurner = [](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
        testsupport::DeleteHklmTree(standins::kBurnKey);
    };
    auto driveOpen = [](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
        ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, L"DRV", L"C:\\"));
    };
    auto startFails = [this](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
        ASSERT_TRUE(standins::Control(start_, L"ExitCode", L"1"));
    };
    auto endFails = [this](StartupTest&, standins::RunningProgram&, standins::RunningProgram&) {
        ASSERT_TRUE(standins::Control(end_, L"ExitCode", L"5"));
    };
    using Arrange = std::function<void(StartupTest&, standins::RunningProgram&, standins::RunningProgram&)>;
    // Sets up two conditions for the same run. Both arrangements are copied into the result, since
    // the arguments do not live as long as the table.
    auto both = [](Arrange first, Arrange second) {
        return [first, second](StartupTest& t, standins::RunningProgram& holder, standins::RunningProgram& window) {
            first(t, holder, window);
            second(t, holder, window);
        };
    };
    // Row names count the backup mutexes from 1, these indexes from 0: "backup mutexes 2 and 3"
    // holds backup[1] and backup[2].
    const wchar_t* const* backup = kBackupAppMutexNames;
    // Each row expects only the earlier check's result. Between two backup mutexes the box is the
    // same either way, so the logged name decides: with backup[0] and backup[1] held, the entry
    // must be backup[0]. In the last row the start program's failure also keeps the end program's
    // count at 0.
    const Row rows[] = {
        {"own mutex before the backup product's", hold({ownMutex, backup[0]}), {L"Already running."}, 2, L"", 0, 0},
        {"backup mutexes 1 and 2", hold({backup[0], backup[1]}), {L"Backup running."}, 2, backup[0], 0, 0},
        {"backup mutexes 2 and 3", hold({backup[1], backup[2]}), {L"Backup running."}, 2, backup[1], 0, 0},
        {"backup mutexes 3 and 4", hold({backup[2], backup[3]}), {L"Backup running."}, 2, backup[2], 0, 0},
        {"backup mutex before the needed files",
         both(hold({backup[3]}), withoutEnd),
         {L"Backup running."},
         2,
         backup[3],
         0,
         0},
        {"needed files before the burning product", both(withoutEnd, withoutBurner), {L"File lacking."}, 2, L"", 0, 0},
        {"burning product before the storage drive", both(withoutBurner, driveOpen), {L"No burner."}, 2, L"", 0, 0},
        {"storage drive before the start program",
         both(driveOpen, startFails),
         {L"Drive open.\r\nClose it."},
         0,
         nullptr,
         0,
         0},
        {"start program before the end program", both(startFails, endFails), {L"Start failed."}, 2, L"", 1, 0},
    };
    for (const Row& row : rows)
        Expect(row);
}

}  // namespace
