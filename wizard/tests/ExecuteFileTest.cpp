// The program starter, with the stand-in child program: quoting, waiting, exit codes, failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/services/Utilities.h"
#include "winutil/Handles.h"

using testsupport::TempDir;

namespace {

class ExecuteFileTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        // With a blank in its name, the program can be told from its arguments only by the quotes.
        program_ = dir_ / L"child program.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_program.exe"), program_));
    }
    void Control(const std::wstring& key, const std::wstring& value) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(WritePrivateProfileStringW(L"Control", key.c_str(), value.c_str(), (program_ + L".ctl").c_str()));
    }
    std::string Calls() {
        std::string calls;
        // The result is ignored on purpose: without a file the text stays empty, which the tests
        // read as no child having run.
        testsupport::ReadFileBytes(program_ + L".calls", &calls);
        return calls;
    }
    TempDir dir_;
    std::wstring program_;
};

TEST_F(ExecuteFileTest, QuotesThePathAndHandsBackTheExitCode) {
    // 259 is STILL_ACTIVE, which a starter that polls the exit code would mistake for a running
    // child. The values from 0x80000000 up are negative when read as signed, 0xFFFFFFFB being -5,
    // and have to come back with all 32 bits intact.
    const DWORD codes[] = {0, 1, 259, 1000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFB, 0xFFFFFFFF};
    for (DWORD code : codes) {
        Control(L"ExitCode", std::to_wstring(code));
        handles::ProcessHandles pi;
        // A value that is not among the codes, so an exit code that was never written is noticed.
        DWORD exitCode = 12345;
        ASSERT_TRUE(ExecuteFile(program_, L"/a b", true, &pi, &exitCode));
        EXPECT_EQ(code, exitCode);
        ASSERT_TRUE(pi.Process);
        ASSERT_TRUE(pi.Thread);
        // A timeout of zero only looks: the child must already have ended when ExecuteFile
        // returned.
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.Process.Get(), 0));
    }
    const std::string expectedLine = "\"" + testsupport::Wide2Utf8(program_) + "\" /a b\n";
    std::string expected;
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i)
        expected += expectedLine;
    EXPECT_EQ(expected, Calls());
}

TEST_F(ExecuteFileTest, EmptyArgumentsLeaveTheTrailingBlank) {
    handles::ProcessHandles pi;
    DWORD exitCode = 1;
    ASSERT_TRUE(ExecuteFile(program_, L"", true, &pi, &exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ("\"" + testsupport::Wide2Utf8(program_) + "\" \n", Calls());
}

TEST_F(ExecuteFileTest, WaitsThroughSeveralSlicesForASlowChild) {
    Control(L"SleepMs", L"2300");
    Control(L"ExitCode", L"7");
    const DWORD start = GetTickCount();
    handles::ProcessHandles pi;
    DWORD exitCode = 0;
    ASSERT_TRUE(ExecuteFile(program_, L"x", true, &pi, &exitCode));
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000800
    // gives 0x900, or 2304 ms.
    EXPECT_GE(GetTickCount() - start, 2300u);
    EXPECT_EQ(7u, exitCode);
}

TEST_F(ExecuteFileTest, WithoutWaitingTheCallerOwnsTheRunningProcess) {
    Control(L"SleepMs", L"500");
    Control(L"ExitCode", L"42");
    handles::ProcessHandles pi;
    // Without waiting there is no exit code to report, so a null pointer for it is accepted.
    ASSERT_TRUE(ExecuteFile(program_, L"/StartRestSus /ID:12", false, &pi, nullptr));
    EXPECT_TRUE(pi.Thread);
    // The child sleeps for 500 ms, so a look right after the start finds it still running.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi.Process.Get(), 0));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.Process.Get(), 10000));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.Process.Get(), &code));
    EXPECT_EQ(42u, code);
}

TEST_F(ExecuteFileTest, RefusesWhatCannotBeStarted) {
    handles::ProcessHandles pi;
    DWORD code = 0;
    const std::wstring quoted = L"\"" + program_ + L"\"";
    EXPECT_FALSE(ExecuteFile(quoted, L"", true, &pi, &code));
    EXPECT_FALSE(ExecuteFile(dir_.Path(), L"", true, &pi, &code));
    EXPECT_FALSE(ExecuteFile(dir_ / L"missing.exe", L"", true, &pi, &code));
    // Here the program is fine and only the place for the handles is missing; the empty record
    // below shows it was not started.
    EXPECT_FALSE(ExecuteFile(program_, L"", true, nullptr, &code));
    EXPECT_TRUE(Calls().empty());

    const std::wstring notAProgram = dir_ / L"empty.exe";
    // An empty file passes for an existing program and fails only at the start, which is why its
    // message carries a code and the command line while the first three hold just the path.
    ASSERT_TRUE(testsupport::WriteFileBytes(notAProgram, ""));
    EXPECT_FALSE(ExecuteFile(notAProgram, L"/x", true, &pi, &code));

    const std::vector<std::wstring> messages = logring::LoggedMessages(L"ExecuteFile");
    ASSERT_EQ(5u, messages.size());
    EXPECT_EQ(quoted, messages[0]);
    EXPECT_EQ(dir_.Path(), messages[1]);
    EXPECT_EQ(dir_ / L"missing.exe", messages[2]);
    EXPECT_EQ(L"", messages[3]);
    // "0x%08x, <command line>" with the system's reason.
    EXPECT_EQ(L"\"" + notAProgram + L"\" /x", messages[4].substr(12));
    EXPECT_EQ(L"0x", messages[4].substr(0, 2));
    EXPECT_NE(L"0x00000000", messages[4].substr(0, 10));
}

// Waits and exit-code reads that fail, as the system rarely lets them: the child is started, then the
// failure is logged with the command line, both handles are closed and cleared, and the result is false.
HANDLE g_waitedOn = nullptr;  // the process handle the stand-in calls saw

// Returns without waiting, so the child may still be running when ExecuteFile gives up.
DWORD WINAPI WaitFails(HANDLE process, DWORD) {
    g_waitedOn = process;
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}
DWORD WINAPI WaitAbandoned(HANDLE process, DWORD) {
    g_waitedOn = process;
    // With no error set, the failure has to be recognised from the return value alone; the log
    // then shows 0x00000000.
    SetLastError(ERROR_SUCCESS);
    return WAIT_ABANDONED;
}
// Waits for the real end whatever timeout is asked, so that the exit-code read is reached.
DWORD WINAPI WaitEnds(HANDLE process, DWORD) {
    g_waitedOn = process;
    return WaitForSingleObject(process, INFINITE);
}
BOOL WINAPI ExitCodeFails(HANDLE, LPDWORD) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST_F(ExecuteFileTest, FailedWaitOrExitCodeReadClosesTheHandles) {
    const struct {
        const char* name;
        ProcessWaitCalls calls;
        const wchar_t* code;
    } cases[] = {
        {"wait fails", {WaitFails, GetExitCodeProcess}, L"0x00000006"},
        {"wait abandoned", {WaitAbandoned, GetExitCodeProcess}, L"0x00000000"},
        {"exit code unreadable", {WaitEnds, ExitCodeFails}, L"0x00000005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logring::ResetRing();
        DeleteFileW((program_ + L".calls").c_str());
        handles::ProcessHandles pi;
        DWORD code = 77;
        EXPECT_FALSE(ExecuteFile(program_, L"/w", true, &pi, &code, c.calls));
        EXPECT_FALSE(pi.Process);
        EXPECT_FALSE(pi.Thread);
        EXPECT_NE(0u, pi.ProcessId);  // it did start
        DWORD flags = 0;
        // The call fails only if the handle value is closed. It has to come before the OpenProcess
        // below, which could be given the same value again.
        EXPECT_FALSE(GetHandleInformation(g_waitedOn, &flags)) << "the process handle is still open";
        EXPECT_EQ(std::vector<std::wstring>{std::wstring(c.code) + L", \"" + program_ + L"\" /w"},
                  standins::LoggedMessages(L"ExecuteFile"));
        // Let the child finish before its files are reused.
        handles::UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, pi.ProcessId));
        // Opening can fail when the child is already gone, and then there is nothing to wait for.
        if (child) {
            WaitForSingleObject(child.Get(), 10000);
        }
    }
}

}  // namespace
