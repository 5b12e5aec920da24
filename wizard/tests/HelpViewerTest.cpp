// The help viewer: the ".htm" program started as the desktop user with the page's path quoted, Explorer
// from the Windows folder when there is none, and the log when nothing can start.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DesktopStandIns.h"
#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/services/HelpViewer.h"

using testsupport::TempDir;
using testsupport::Wide2Utf8;

using standins::ScriptedElevation;

namespace {

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr wchar_t kPage[] = L"C:\\Program Files\\Help pages\\Step 1.htm";

std::wstring ExplorerInWindowsFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(folder, MAX_PATH + 1);
    return std::wstring(folder) + L"\\explorer.exe";
}

// The calls the viewer recorded once `count` runs have recorded theirs, and a run too many would have too.
std::vector<std::wstring> WaitForCalls(const std::wstring& viewer, size_t count) {
    for (int i = 0; i < 200 && standins::Calls(viewer).size() < count; ++i)
        Sleep(50);
    Sleep(300);
    return standins::Calls(viewer);
}

class HelpViewerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        viewer_ = dir_ / L"viewer.exe";
        ASSERT_TRUE(standins::InstallViewer(viewer_));
    }
    TempDir dir_;
    std::wstring viewer_;
    standins::HtmAssociation association_;
};

TEST_F(HelpViewerTest, StartsTheHtmProgramWithThePageQuoted) {
    ASSERT_TRUE(association_.Associate(viewer_));
    standins::RunningShell shell;
    ASSERT_TRUE(shell.Start());
    const std::wstring expected = L"\"" + viewer_ + L"\" \"" + kPage + L"\"";

    // As the frame calls it: the system's answer, which here takes the desktop user's token.
    CHelpViewer::OpenHelp(kPage);
    EXPECT_EQ(std::vector<std::wstring>{expected}, WaitForCalls(viewer_, 1));
    // Every activation starts a viewer of its own, either way.
    CHelpViewer::OpenHelp(kPage, ScriptedElevation(true));
    CHelpViewer::OpenHelp(kPage, ScriptedElevation(false));
    EXPECT_EQ(std::vector<std::wstring>(3, expected), WaitForCalls(viewer_, 3));
    EXPECT_EQ(Entries{}, standins::LoggedEntries());
}

TEST_F(HelpViewerTest, NothingStartsWithoutTheDesktopUser) {
    // No shell: the elevated wizard starts nothing rather than a viewer with its own rights.
    ASSERT_TRUE(association_.Associate(viewer_));
    CHelpViewer::OpenHelp(kPage);
    EXPECT_TRUE(WaitForCalls(viewer_, 0).empty());
    EXPECT_EQ((Entries{{L"CShellMgr::ExecuteAsUser", L""},
                       {L"CHelpViewer::OpenHelp", viewer_},
                       {L"CHelpViewer::OpenHelp", kPage}}),
              standins::LoggedEntries());
}

TEST_F(HelpViewerTest, WithoutAUsableAssociationExplorerIsTheViewer) {
    // The viewer's path must fit 260 characters with its terminating 0. Paths this long need the "\\?\"
    // form to be made.
    const std::wstring base = dir_.Path() + L"\\";
    const std::wstring name = L"\\viewer.exe";
    const std::wstring fits = base + std::wstring(259 - base.size() - name.size(), L'f') + name;
    const std::wstring tooLong = base + std::wstring(260 - base.size() - name.size(), L'g') + name;
    for (const std::wstring& path : {fits, tooLong}) {
        const std::wstring folder = path.substr(0, path.size() - name.size());
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
        ASSERT_TRUE(CopyFileW(viewer_.c_str(), (L"\\\\?\\" + path).c_str(), TRUE));
    }
    struct Case {
        std::wstring associated;  // empty: none
        std::wstring viewer;
    };
    const Case cases[] = {
        {L"", ExplorerInWindowsFolder()},
        {tooLong, ExplorerInWindowsFolder()},
        {fits, fits},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        ASSERT_TRUE(c.associated.empty() ? association_.Remove() : association_.Associate(c.associated));
        // Without a shell nothing starts, so the log names the viewer that was chosen.
        CHelpViewer::OpenHelp(kPage);
        const Entries entries = standins::LoggedEntries();
        ASSERT_EQ(3u, entries.size()) << c.associated.size();
        EXPECT_EQ(L"CHelpViewer::OpenHelp", entries[1].first);
        EXPECT_EQ(0, lstrcmpiW(c.viewer.c_str(), entries[1].second.c_str()))
            << Wide2Utf8(c.viewer) << " / " << Wide2Utf8(entries[1].second);
        EXPECT_EQ(kPage, entries[2].second);
    }
    for (const std::wstring& path : {fits, tooLong}) {
        DeleteFileW((L"\\\\?\\" + path).c_str());
        RemoveDirectoryW((L"\\\\?\\" + path.substr(0, path.size() - name.size())).c_str());
    }
}

}  // namespace
