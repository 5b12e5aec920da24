// The desktop-user starter: the token way through the stand-in shell, the ordinary way, the command-line
// limit of both, and the failures with their log entries. The branch is chosen by a scripted answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "DesktopStandIns.h"
#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/services/DesktopStarter.h"

using testsupport::TempDir;
using testsupport::Wide2Utf8;

using standins::ScriptedElevation;

namespace {

const ScriptedElevation kElevated(true);
const ScriptedElevation kOrdinary(false);

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

class DesktopStarterTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        // The blank in the folder name makes the quotes around the program path matter. The member
        // holds the folder first, because the folder has to exist before the viewer can be copied
        // into it.
        viewer_ = dir_ / L"viewer dir";
        ASSERT_TRUE(CreateDirectoryW(viewer_.c_str(), nullptr));
        viewer_ += L"\\viewer.exe";
        ASSERT_TRUE(standins::InstallViewer(viewer_));
    }
    // Starts the viewer and returns the command line it saw ("" when nothing started).
    std::wstring Start(const std::wstring& parameters, const ElevationState& elevation, bool* started) {
        // The record of the previous launch must go first: only then does an empty list after a
        // refused start prove that nothing ran. Before the first launch there is no such file, so
        // the result is ignored.
        DeleteFileW((viewer_ + L".calls").c_str());
        PROCESS_INFORMATION process = {};
        *started = CShellMgr::ExecuteAsUser(&process, viewer_, parameters, elevation);
        if (!*started) {
            EXPECT_EQ(nullptr, process.hProcess);
            EXPECT_EQ(nullptr, process.hThread);
            return std::wstring();
        }
        EXPECT_NE(nullptr, process.hThread);
        // The viewer writes its record from its own process, so the record is read only after that
        // process has ended.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 20000));
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        const auto calls = standins::Calls(viewer_);
        // Any count but one becomes a text such as "<2 calls>", which equals no expected command
        // line and shows the count in the failure message.
        return calls.size() == 1 ? calls[0] : L"<" + std::to_wstring(calls.size()) + L" calls>";
    }
    std::wstring Quoted() const { return L"\"" + viewer_ + L"\""; }
    TempDir dir_;
    std::wstring viewer_;
};

TEST_F(DesktopStarterTest, BothWaysPassTheParametersAsTheyStand) {
    standins::RunningShell shell;
    // The shell has to stay up for the whole loop, since the elevated cases cannot start anything
    // without a shell window.
    ASSERT_TRUE(shell.Start());
    struct Case {
        bool elevated;
        std::wstring parameters;
        std::wstring tail;  // after the quoted program path
    };
    const Case cases[] = {
        // Only the ordinary way always adds the blank.
        {true, L"", L""},
        {false, L"", L" "},
        {true, L"two words", L" two words"},
        {false, L"two words", L" two words"},
        {true, L"\"C:\\help dir\\a.htm\"", L" \"C:\\help dir\\a.htm\""},
        {false, L"\"C:\\help dir\\a.htm\"", L" \"C:\\help dir\\a.htm\""},
    };
    for (const Case& c : cases) {
        bool started = false;
        const std::wstring line = Start(c.parameters, c.elevated ? kElevated : kOrdinary, &started);
        EXPECT_TRUE(started) << c.elevated << " " << Wide2Utf8(c.parameters);
        EXPECT_EQ(Quoted() + c.tail, line) << c.elevated;
    }
    // A successful start leaves no log entry on either way.
    EXPECT_EQ(Entries{}, standins::LoggedEntries());
}

TEST_F(DesktopStarterTest, TheLongestCommandLineIs1023Characters) {
    standins::RunningShell shell;
    ASSERT_TRUE(shell.Start());
    for (bool elevated : {true, false}) {
        // The ordinary line carries one blank more than the token line for the same parameters.
        const size_t fixed = Quoted().size() + 1;
        // Sized so that quoted path, blank and parameters together reach the limit exactly. With a
        // limit of 1023 and a quoted path of 60 characters, fixed is 61 and fits has 962; one more
        // x makes a line of 1024, which must be refused.
        const std::wstring fits(kMaxUserCommandLine - fixed, L'x');
        const std::wstring tooLong = fits + L"x";
        logring::ResetRing();
        bool started = false;
        EXPECT_EQ(Quoted() + L" " + fits, Start(fits, elevated ? kElevated : kOrdinary, &started)) << elevated;
        EXPECT_TRUE(started) << elevated;
        EXPECT_EQ(L"", Start(tooLong, elevated ? kElevated : kOrdinary, &started)) << elevated;
        EXPECT_FALSE(started) << elevated;
        EXPECT_TRUE(standins::Calls(viewer_).empty()) << elevated;
        // The two ways report the same refusal differently: the token way logs the program and the
        // parameters as two entries, the ordinary way logs one entry with an error code and the
        // whole command line.
        const Entries expected =
            elevated ? Entries{{L"CShellMgr::ExecuteAsUser", viewer_}, {L"CShellMgr::ExecuteAsUser", tooLong}}
                     : Entries{{L"CShellMgr::ExecuteAsUser", L"0x0000007a, " + Quoted() + L" " + tooLong}};
        EXPECT_EQ(expected, standins::LoggedEntries()) << elevated;
    }
}

TEST_F(DesktopStarterTest, ElevatedWithoutAShellNothingStarts) {
    // This system runs every process elevated, so its own answer takes the token way as well.
    EXPECT_TRUE(SystemElevationState().IsElevatedOnVistaOrLater());
    const ElevationState* states[] = {&kElevated, &SystemElevationState()};
    for (const ElevationState* state : states) {
        logring::ResetRing();
        bool started = true;
        EXPECT_EQ(L"", Start(L"page.htm", *state, &started));
        EXPECT_FALSE(started);
        EXPECT_TRUE(standins::Calls(viewer_).empty());
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // the macro's arguments.
        EXPECT_EQ((Entries{{L"CShellMgr::ExecuteAsUser", L""}}), standins::LoggedEntries());
    }
    handles::UniqueHandle token;
    EXPECT_FALSE(CShellMgr::GetTokenOfShellWindow(&token));
    EXPECT_FALSE(token.Valid());
}

TEST_F(DesktopStarterTest, TheShellsTokenIsAPrimaryToken) {
    standins::RunningShell shell;
    ASSERT_TRUE(shell.Start());
    handles::UniqueHandle token;
    ASSERT_TRUE(CShellMgr::GetTokenOfShellWindow(&token));
    // Starts as the wrong answer, so the comparison below can pass only if the query really wrote
    // the type.
    TOKEN_TYPE type = TokenImpersonation;
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token.Get(), TokenType, &type, sizeof type, &size));
    EXPECT_EQ(TokenPrimary, type);

    // Resetting here makes the list below hold just what the call with a null pointer logs.
    logring::ResetRing();
    EXPECT_FALSE(CShellMgr::GetTokenOfShellWindow(nullptr));
    EXPECT_EQ((Entries{{L"CShellMgr::GetTokenOfShellWindow", L""}}), standins::LoggedEntries());
}

TEST_F(DesktopStarterTest, AFailedStartIsLoggedEitherWay) {
    standins::RunningShell shell;
    ASSERT_TRUE(shell.Start());
    const std::wstring missing = dir_ / L"missing.exe";
    const std::wstring quoted = L"\"" + missing + L"\"";

    PROCESS_INFORMATION process = {};
    EXPECT_FALSE(CShellMgr::ExecuteAsUser(&process, missing, L"a b", kElevated));
    Entries entries = standins::LoggedEntries();
    // The token way logs from the inside out: two entries from CreateProcWithToken, then the
    // program and the parameters from ExecuteAsUser. The count is asserted because the lines below
    // index into the list.
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(L"CShellMgr::CreateProcWithToken", entries[0].first);
    EXPECT_EQ(L"0x", entries[0].second.substr(0, 2));
    // The code takes ten characters, "0x" and eight digits, so the rest of the message starts at
    // 10. The digits are left unchecked here; the ordinary way below must also show a code other
    // than zero.
    EXPECT_EQ(L", " + quoted + L" a b", entries[0].second.substr(10));
    EXPECT_EQ((Entries{{L"CShellMgr::CreateProcWithToken", L""},
                       {L"CShellMgr::ExecuteAsUser", missing},
                       {L"CShellMgr::ExecuteAsUser", L"a b"}}),
              Entries(entries.begin() + 1, entries.end()));

    logring::ResetRing();
    EXPECT_FALSE(CShellMgr::ExecuteAsUser(&process, missing, L"a b", kOrdinary));
    EXPECT_EQ(nullptr, process.hProcess);
    entries = standins::LoggedEntries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(L"CShellMgr::ExecuteAsUser", entries[0].first);
    EXPECT_NE(L"0x00000000", entries[0].second.substr(0, 10));
    EXPECT_EQ(L", " + quoted + L" a b", entries[0].second.substr(10));
}

}  // namespace
