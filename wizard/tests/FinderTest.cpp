// The running-program finder with stand-in programs of the two products: found by full path, brought to
// the front when it shows a window, ignored from any other folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/services/ConflictApp.h"

using testsupport::TempDir;

namespace {

class FinderTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        standins::RemoveProducts();
        install_ = dir_ / L"Zarvik";
        ASSERT_TRUE(CreateDirectoryW(install_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((install_ + L"\\Lodwick").c_str(), nullptr));
        ASSERT_TRUE(standins::SetBackupProductFolder(install_));
        // The test's own window holds the foreground until the finder hands it over.
        own_ = CreateWindowExW(0, L"STATIC", L"finder test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, own_);
    }
    void TearDown() override {
        DestroyWindow(own_);
        standins::RemoveProducts();
    }
    std::wstring Place(const std::wstring& path) {
        EXPECT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_window.exe"), path));
        return path;
    }
    // The other process takes activation when it gets to its messages, so give it a moment.
    static HWND ForegroundSoon(HWND expected) {
        for (int i = 0; i < 250 && GetForegroundWindow() != expected; ++i)
            Sleep(20);
        return GetForegroundWindow();
    }
    // A program's window exists before the program shows it, and showing it takes the front: wait for that,
    // or it could come after the test took the front back.
    static void ShownInFront(const standins::RunningProgram& program) {
        ASSERT_EQ(program.Window(), ForegroundSoon(program.Window()));
    }
    void TakeForeground() {
        SetForegroundWindow(own_);
        ASSERT_EQ(own_, GetForegroundWindow());
    }
    TempDir dir_;
    std::wstring install_;
    HWND own_ = nullptr;
};

TEST_F(FinderTest, BringsARunningProductWindowToTheFront) {
    standins::RunningProgram program;
    ASSERT_TRUE(program.Start(Place(install_ + L"\\Lodwick\\KVQMAIN.EXE"), L"", true));
    ShownInFront(program);
    TakeForeground();
    RunningAppSearch search;
    EXPECT_TRUE(ActivateRunningConflictApp(nullptr, &search));
    EXPECT_EQ(program.Window(), ForegroundSoon(program.Window()));
    EXPECT_TRUE(search.Slot[0].Found);
    EXPECT_EQ(program.Pid(), search.Slot[0].Pid);
    EXPECT_EQ(program.Window(), search.Slot[0].Popup);
    EXPECT_FALSE(search.Slot[1].Found);

    // Already in front: nothing to change, still found.
    RunningAppSearch again;
    EXPECT_TRUE(ActivateRunningConflictApp(nullptr, &again));
    EXPECT_EQ(program.Window(), ForegroundSoon(program.Window()));
}

TEST_F(FinderTest, BurningEngineFolderWithATrailingBackslash) {
    const std::wstring burn = dir_ / L"Quillan";
    ASSERT_TRUE(CreateDirectoryW(burn.c_str(), nullptr));
    ASSERT_TRUE(standins::InstallBurningProduct(burn, burn + L"\\"));
    ASSERT_TRUE(DeleteFileW((burn + L"\\Quilcore.exe").c_str()));
    standins::RunningProgram engine;
    ASSERT_TRUE(engine.Start(Place(burn + L"\\Quilcore.exe"), L"", true));
    ShownInFront(engine);
    TakeForeground();
    RunningAppSearch search;
    EXPECT_TRUE(ActivateRunningConflictApp(own_, &search));
    EXPECT_EQ(own_, search.OwnWnd);
    EXPECT_EQ(engine.Window(), ForegroundSoon(engine.Window()));
}

TEST_F(FinderTest, NothingFromAnotherFolderOrWithoutAVisibleWindow) {
    const std::wstring other = dir_ / L"Other";
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((other + L"\\Lodwick").c_str(), nullptr));
    {
        standins::RunningProgram elsewhere;
        ASSERT_TRUE(elsewhere.Start(Place(other + L"\\Lodwick\\KVQMAIN.EXE"), L"", true));
        ShownInFront(elsewhere);
        TakeForeground();
        RunningAppSearch search;
        EXPECT_FALSE(ActivateRunningConflictApp(nullptr, &search));
        EXPECT_FALSE(search.Slot[0].Found);
        EXPECT_EQ(own_, GetForegroundWindow());
    }
    {
        const std::wstring hidden = Place(install_ + L"\\Lodwick\\KVQPROG.EXE");
        ASSERT_TRUE(standins::Control(hidden, L"Visible", L"0"));
        standins::RunningProgram program;
        ASSERT_TRUE(program.Start(hidden, L"", true));
        TakeForeground();
        RunningAppSearch search;
        EXPECT_FALSE(ActivateRunningConflictApp(nullptr, &search));
        EXPECT_TRUE(search.Slot[0].Found);
        EXPECT_EQ(nullptr, search.Slot[0].Popup);
        EXPECT_EQ(own_, GetForegroundWindow());
    }
    // No product in the registry at all: no row can match.
    standins::RemoveProducts();
    RunningAppSearch search;
    EXPECT_FALSE(ActivateRunningConflictApp(nullptr, &search));
}

TEST_F(FinderTest, OwnProcessIsNeverFound) {
    standins::RunningProgram program;
    ASSERT_TRUE(program.Start(Place(install_ + L"\\Lodwick\\KVQMAIN.EXE"), L"", true));
    ShownInFront(program);
    TakeForeground();
    // The search taken as that program's own: its process and window are passed over.
    RunningAppSearch search;
    search.OwnPid = program.Pid();
    EXPECT_FALSE(ActivateRunningConflictApp(nullptr, &search));
    EXPECT_FALSE(search.Slot[0].Found);
    EXPECT_EQ(own_, GetForegroundWindow());
}

TEST_F(FinderTest, StopsAtTwelveMatches) {
    const std::wstring hidden = Place(install_ + L"\\Lodwick\\KVQPROG.EXE");
    ASSERT_TRUE(standins::Control(hidden, L"Visible", L"0"));
    standins::RunningProgram programs[kRunningAppSlotCount + 1];
    std::set<DWORD> pids;
    for (auto& program : programs) {
        ASSERT_TRUE(program.Start(hidden, L"", true));
        pids.insert(program.Pid());
    }
    RunningAppSearch search;
    EXPECT_FALSE(ActivateRunningConflictApp(nullptr, &search));  // none shows a visible window
    std::set<DWORD> found;
    for (const RunningAppSlot& slot : search.Slot) {
        EXPECT_TRUE(slot.Found);
        EXPECT_EQ(1u, pids.count(slot.Pid));
        found.insert(slot.Pid);
    }
    EXPECT_EQ(static_cast<size_t>(kRunningAppSlotCount), found.size());
}

}  // namespace
