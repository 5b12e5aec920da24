// The burning-product connector: the drive-list parser and the exit-code classes as tables, and the
// connector over the stand-in product (install folder, files, drive list, engine and auxiliary starts).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "core/services/AuxCallQueue.h"
#include "core/services/BrnAppCnctor.h"
#include "core/services/KVQSuspend.h"

using testsupport::TempDir;
using testsupport::Wide2Utf8;

namespace {

// A drive as "letter|name|flags", flags as six 0/1 digits in disc-type order.
std::wstring Describe(const OddInfo& drive) {
    std::wstring text = std::wstring(1, drive.DrvLttr) + L"|" + drive.Name + L"|";
    for (bool flag : drive.CanWrite)
        text += flag ? L'1' : L'0';
    return text;
}

class ConnectorTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        standins::RemoveProducts();
    }
    void TearDown() override {
        // No call of this test may be made in the next one, or after its product is gone.
        g_AuxCalls.Drain();
        standins::RemoveProducts();
    }
    TempDir dir_;
};

TEST_F(ConnectorTest, DriveListParser) {
    struct Case {
        std::wstring text;
        DWORD capacity;
        bool ok;
        std::vector<std::wstring> drives;
        std::vector<std::wstring> log;
    };
    std::wstring full;
    for (int i = 0; i < 26; ++i)
        full += std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L"\tD\t101\n";
    const Case cases[] = {
        // The log ring's INI lines end where a logged LF stands.
        {L"", 26, true, {}, {}},
        {L"\nE\tX\t101\n", 26, true, {}, {}},
        {L"E\tDrive E\t101,105\n", 26, true, {L"E|Drive E|110000"}, {}},
        {L"E\tX\t105,201\n", 26, true, {}, {}},
        {L"E\tX\t 101,207\r\n", 26, true, {L"E|X|100001"}, {}},
        {L"E\tX\t101,,abc,202,203,205,207,999\n", 26, true, {L"E|X|101111"}, {}},
        {L"E\tX\t102\n\nF\tY\t101\n", 26, true, {L"E|X|100000"}, {}},
        {L"E\tX\t103\nF\t\t104,105\n", 26, true, {L"E|X|100000", L"F||110000"}, {}},
        {L"E\tX\t101", 26, false, {}, {L"101"}},
        {L"E\tX\t102\nF\tY\t104", 26, false, {L"E|X|100000"}, {L"104"}},
        {L"EX101\n", 26, false, {}, {L"EX101"}},
        {L"E\tX101\n", 26, false, {}, {L"X101"}},
        {L"E\tX\t101\nF\tY\t101\n", 1, false, {L"E|X|100000"}, {L"0x00000001, 0x00000001"}},
        // A full array fails on any further line, even one that would be dropped.
        {full + L"Z\tZ\t105\n", 26, false, std::vector<std::wstring>(26, L""), {L"0x0000001a, 0x0000001a"}},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        std::vector<wchar_t> buffer(c.text.begin(), c.text.end());
        buffer.push_back(L'\0');
        buffer.push_back(L'Q');  // after the terminating 0: never read
        std::vector<OddInfo> drives(c.capacity);
        DWORD count = c.capacity;
        EXPECT_EQ(c.ok, CBrnAppCnctor::ParseOddsList(buffer.data(), buffer.size(), drives.data(), &count))
            << Wide2Utf8(c.text);
        ASSERT_EQ(c.drives.size(), count) << Wide2Utf8(c.text);
        for (size_t i = 0; i < count; ++i) {
            if (!c.drives[i].empty()) {
                EXPECT_EQ(c.drives[i], Describe(drives[i])) << Wide2Utf8(c.text);
            }
        }
        EXPECT_EQ(c.log, standins::LoggedMessages(L"CBrnAppCnctor::GetOddsInfo")) << Wide2Utf8(c.text);
    }
}

TEST_F(ConnectorTest, AListWithoutTerminatingZeroEndsAtTheBuffersEnd) {
    const std::wstring text = L"E\tX\t101\nF\tY\t101\n";
    std::vector<wchar_t> exact(text.begin(), text.end());
    std::vector<OddInfo> drives(26);
    DWORD count = 26;
    EXPECT_TRUE(CBrnAppCnctor::ParseOddsList(exact.data(), exact.size(), drives.data(), &count));
    EXPECT_EQ(2u, count);
    // Cut inside the second line: its LF lies beyond the buffer and is not looked for there.
    const std::wstring longer = text + L"G\tZ\t101\n";
    std::vector<wchar_t> cut(longer.begin(), longer.end());
    count = 26;
    EXPECT_FALSE(CBrnAppCnctor::ParseOddsList(cut.data(), text.size() + 5, drives.data(), &count));
    EXPECT_EQ(2u, count);
}

TEST(BrnExitClass, EngineCodesAndOwnCodes) {
    struct Range {
        DWORD first;
        DWORD last;
        BrnExitClass cls;
    };
    const Range ranges[] = {
        {0, 0, BRN_EXIT_SUCCESS},
        {1, 2, BRN_EXIT_PREPARING},
        {3, 99, BRN_EXIT_UNKNOWN},
        {100, 111, BRN_EXIT_PREPARING},
        {112, 112, BRN_EXIT_UNKNOWN},
        {113, 114, BRN_EXIT_PREPARING},
        {115, 116, BRN_EXIT_BURNING},
        {117, 118, BRN_EXIT_VERIFYING},
        {119, 119, BRN_EXIT_PREPARING},
        {120, 199, BRN_EXIT_UNKNOWN},
        {200, 200, BRN_EXIT_PREPARING},
        {201, 299, BRN_EXIT_UNKNOWN},
        {300, 309, BRN_EXIT_PREPARING},
        {310, 313, BRN_EXIT_ABORTED},
        {314, 319, BRN_EXIT_PREPARING},
        {320, 322, BRN_EXIT_BURNING},
        {323, 324, BRN_EXIT_VERIFYING},
        {325, 325, BRN_EXIT_ABORTED},
        {326, 326, BRN_EXIT_PREPARING},
        {327, 999, BRN_EXIT_UNKNOWN},
        {1000, 1000, BRN_EXIT_SPLIT_FAILED},
        {1001, 1001, BRN_EXIT_ISO_FAILED},
        {1002, 5000, BRN_EXIT_UNKNOWN},
        {0xFFFFFFFF, 0xFFFFFFFF, BRN_EXIT_UNKNOWN},
        {0x80000000, 0x80000000, BRN_EXIT_UNKNOWN},
    };
    for (const Range& r : ranges) {
        for (DWORD code = r.first;; ++code) {
            EXPECT_EQ(r.cls, CBrnAppCnctor::ClassifyExitCode(code)) << code;
            if (code == r.last)
                break;
        }
    }
}

TEST_F(ConnectorTest, FindsTheProductAndReadsItsDriveList) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder + L"\\"));
    const std::wstring library = folder + L"\\Quilif.dll";
    ASSERT_TRUE(standins::Control(library, L"List", L"E\\tBD drive\\t101,105,201\\nF\\tCD only\\t1\\n"));
    {
        CBrnAppCnctor connector;
        ASSERT_TRUE(connector.IsValid());
        EXPECT_EQ(folder + L"\\Quilcore.exe", connector.GetCorePath());
        EXPECT_EQ(folder + L"\\Ambrel.exe", connector.GetAuxAppPath());
        std::vector<OddInfo> drives(26);
        DWORD count = 26;
        ASSERT_TRUE(connector.GetOddsInfo(drives.data(), &count));
        ASSERT_EQ(1u, count);
        EXPECT_EQ(L"E|BD drive|111000", Describe(drives[0]));
        EXPECT_EQ(std::vector<std::wstring>{L"GetOddsListW 5383"}, standins::Calls(library));

        struct Answer {
            const wchar_t* result;
            const wchar_t* fill;
            bool ok;
            DWORD count;
        };
        const Answer answers[] = {{L"55", L"0", true, 0}, {L"7", L"0", false, 26}, {L"0", L"1", false, 26}};
        for (const Answer& a : answers) {
            ASSERT_TRUE(standins::Control(library, L"Result", a.result));
            ASSERT_TRUE(standins::Control(library, L"FillWithoutZero", a.fill));
            count = 26;
            EXPECT_EQ(a.ok, connector.GetOddsInfo(drives.data(), &count)) << Wide2Utf8(a.result);
            if (a.ok) {
                EXPECT_EQ(a.count, count);
            }
        }
        EXPECT_EQ(L"0x00000007", standins::LoggedMessages(L"CBrnAppCnctor::GetOddsInfo").at(0));
        EXPECT_FALSE(connector.GetOddsInfo(nullptr, &count));
    }
    // Whoever built the connector unloads the library with it.
    EXPECT_EQ(nullptr, GetModuleHandleW(library.c_str()));
}

TEST_F(ConnectorTest, StartsTheEngineAndTheAuxiliaryProgram) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    ASSERT_TRUE(standins::Control(folder + L"\\Quilcore.exe", L"ExitCode", L"320"));
    CBrnAppCnctor connector;
    ASSERT_TRUE(connector.IsValid());
    handles::ProcessHandles engine;
    ASSERT_TRUE(connector.ExecuteBrnApp(L"C:\\job dir\\QVZ1.tmp", &engine));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(engine.Process.Get(), 10000));
    DWORD code = 0;
    GetExitCodeProcess(engine.Process.Get(), &code);
    EXPECT_EQ(BRN_EXIT_BURNING, CBrnAppCnctor::ClassifyExitCode(code));
    EXPECT_EQ(std::vector<std::wstring>{L"\"" + folder + L"\\Quilcore.exe\" /F:C:\\job dir\\QVZ1.tmp"},
              standins::Calls(folder + L"\\Quilcore.exe"));

    connector.StartRestSus(4242);
    connector.EndRestSus(0);
    const std::wstring ambrel = folder + L"\\Ambrel.exe";
    for (int i = 0; i < 200 && standins::Calls(ambrel).size() < 2; ++i)
        Sleep(50);
    const std::wstring quoted = L"\"" + ambrel + L"\"";
    EXPECT_EQ((std::vector<std::wstring>{quoted + L" /StartRestSus /ID:4242", quoted + L" /EndRestSus /ID:0"}),
              standins::Calls(ambrel));
}

TEST_F(ConnectorTest, InstallFolderLosesOneTrailingBackslash) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder + L"\\\\"));
    CBrnAppCnctor connector;
    EXPECT_TRUE(connector.IsValid());
    EXPECT_EQ(folder + L"\\\\Quilcore.exe", connector.GetCorePath());
}

TEST_F(ConnectorTest, ALibraryWithoutTheExportStillStartsTheEngine) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    ASSERT_TRUE(DeleteFileW((folder + L"\\Quilif.dll").c_str()));
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/KVQCmnDlg.dll"), folder + L"\\Quilif.dll"));
    CBrnAppCnctor connector;
    EXPECT_TRUE(connector.IsValid());
    EXPECT_EQ(1u, standins::LoggedMessages(L"CBrnAppCnctor::CBrnAppCnctor").size());
    std::vector<OddInfo> drives(26);
    DWORD count = 26;
    EXPECT_FALSE(connector.GetOddsInfo(drives.data(), &count));
    handles::ProcessHandles engine;
    ASSERT_TRUE(connector.ExecuteBrnApp(L"job.ini", &engine));
    WaitForSingleObject(engine.Process.Get(), 10000);
}

TEST_F(ConnectorTest, InvalidWhenAnythingIsMissing) {
    {
        CBrnAppCnctor connector;
        EXPECT_FALSE(connector.IsValid());
        EXPECT_EQ(std::vector<std::wstring>{L"0x00000002, SOFTWARE\\Orvelle\\Quillan"},
                  standins::LoggedMessages(L"CBrnAppCnctor::GetInstFolderPath"));
        handles::ProcessHandles engine;
        EXPECT_FALSE(connector.ExecuteBrnApp(L"job.ini", &engine));
    }
    struct Case {
        const wchar_t* name;
        bool folderInstead;  // replace the file by a folder of its name
        std::wstring logged;
    };
    const Case cases[] = {
        {L"Quilcore.exe", true, L"Quilcore.exe"},
        {L"Quilif.dll", false, L"Quilif.dll"},
        {L"Ambrel.exe", false, L"Ambrel.exe"},
    };
    int n = 0;
    for (const Case& c : cases) {
        logring::ResetRing();
        const std::wstring folder = dir_ / (L"Q" + std::to_wstring(n++));
        ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
        const std::wstring path = folder + L"\\" + c.name;
        ASSERT_TRUE(DeleteFileW(path.c_str()));
        if (c.folderInstead) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        }
        CBrnAppCnctor connector;
        EXPECT_FALSE(connector.IsValid()) << Wide2Utf8(c.name);
        EXPECT_TRUE(connector.GetCorePath().empty());
        EXPECT_TRUE(connector.GetAuxAppPath().empty());
        EXPECT_EQ(std::vector<std::wstring>{path}, standins::LoggedMessages(L"CBrnAppCnctor::CBrnAppCnctor"));
    }

    // A library file that does not load.
    logring::ResetRing();
    const std::wstring folder = dir_ / L"Qbad";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    ASSERT_TRUE(testsupport::WriteFileBytes(folder + L"\\Quilif.dll", "not a library"));
    EXPECT_FALSE(CBrnAppCnctor().IsValid());
    const auto messages = standins::LoggedMessages(L"CBrnAppCnctor::CBrnAppCnctor");
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(L", " + folder + L"\\Quilif.dll", messages[0].substr(10));

    // Only a plain string value names the folder.
    ASSERT_TRUE(testsupport::SetHklmString(standins::kBurnKey, L"InstFolder", folder, REG_EXPAND_SZ));
    EXPECT_FALSE(CBrnAppCnctor().IsValid());
}

}  // namespace

namespace {

// What a window's user meets while the UI thread is busy: the time another thread's WM_GETTEXT to the
// window takes to be answered, sent once the UI thread has been told to go on.
struct TextProbe {
    HWND window = nullptr;
    handles::UniqueHandle go;
    DWORD answeredMs = 0;
    wchar_t text[64] = {};

    static DWORD WINAPI Run(void* self) {
        auto* probe = static_cast<TextProbe*>(self);
        WaitForSingleObject(probe->go.Get(), INFINITE);
        Sleep(200);  // the UI thread is inside its call by now
        const DWORD start = GetTickCount();
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(probe->window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(probe->text), SMTO_NORMAL, 20000,
                            &copied);
        probe->answeredMs = GetTickCount() - start;
        return 0;
    }
};

// Serves the UI thread's messages until the thread ends.
void PumpUntilEnded(HANDLE thread) {
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, 30000, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1)
            return;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// The suspension of the backup product over two make pages and the program's end: each call waits for the
// one before it, even when an end call is slow, so the product sees start, end, start, end and then the
// end with the id 0 (and a log line, since that id is not this process's). The UI thread waits for none of
// them: its calls return at once and its windows answer meanwhile. Only the program's end waits, until
// every queued call has been made and the last one has ended.
TEST_F(ConnectorTest, SuspensionEndsForItsProcessAndOnceMoreAtTheEnd) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    const std::wstring ambrel = folder + L"\\Ambrel.exe";
    const std::wstring quoted = L"\"" + ambrel + L"\" ";
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    constexpr DWORD kEndCallMs = 4000;
    constexpr DWORD kPromptMs = 500;
    ASSERT_TRUE(standins::Control(ambrel, L"SleepMs", std::to_wstring(kEndCallMs)));
    ASSERT_TRUE(standins::Control(ambrel, L"SleepWhen", L"/EndRestSus"));
    ASSERT_TRUE(standins::Control(ambrel, L"RecordEnd", L"1"));

    HWND window = CreateWindowExW(0, L"STATIC", L"Make the disc", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    TextProbe probe;
    probe.window = window;
    probe.go.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    handles::UniqueHandle prober(CreateThread(nullptr, 0, TextProbe::Run, &probe, 0, nullptr));
    ASSERT_TRUE(prober);

    DWORD firstEnd = 0;
    DWORD endOfProgram = 0;
    {
        CKVQSuspend suspend;
        for (int page = 0; page < 2; ++page) {
            if (page == 1)
                SetEvent(probe.go.Get());
            DWORD start = GetTickCount();
            // The second page's start comes while the first page's end call still runs.
            suspend.Start();
            EXPECT_EQ(suspend.ProcessId, GetCurrentProcessId());
            EXPECT_LT(GetTickCount() - start, kPromptMs) << "page " << page << " waited for the previous call";
            if (page == 1)
                PumpUntilEnded(prober.Get());
            // The page stays open until its start has begun: one that has not would be taken back.
            const auto startBegun = [&] {
                const std::vector<std::wstring> calls = standins::Calls(ambrel);
                return std::count(calls.begin(), calls.end(), quoted + L"/StartRestSus /ID:" + pid) == page + 1;
            };
            for (int i = 0; i < 400 && !startBegun(); ++i)
                Sleep(50);
            ASSERT_TRUE(startBegun());
            start = GetTickCount();
            if (page == 0)
                firstEnd = start;
            suspend.End();
            EXPECT_LT(GetTickCount() - start, kPromptMs) << "the end call was waited for by its caller";
            EXPECT_EQ(suspend.ProcessId, 0u);
        }
        EXPECT_TRUE(standins::LoggedMessages(L"CKVQSuspend::End").empty());
        CKVQSuspend::EndAtExit(60000);
        endOfProgram = GetTickCount();
    }
    DestroyWindow(window);
    EXPECT_LT(probe.answeredMs, kPromptMs) << "the window did not answer while a call waited";
    EXPECT_STREQ(probe.text, L"Make the disc");
    // The end with the id 0 can only have started once both slow end calls had run, one after the other,
    // and the program's end waited for it to end too.
    EXPECT_GE(endOfProgram - firstEnd, 3 * kEndCallMs - 50) << "the program ended before the queue was made";
    // Each call is recorded when it starts and when it ends; the building's end added none.
    std::vector<std::wstring> expected;
    for (const std::wstring& call :
         {L"/StartRestSus /ID:" + pid, L"/EndRestSus /ID:" + pid, L"/StartRestSus /ID:" + pid,
          L"/EndRestSus /ID:" + pid, std::wstring(L"/EndRestSus /ID:0")}) {
        expected.push_back(quoted + call);
        expected.push_back(L"end " + quoted + call);
    }
    EXPECT_EQ(standins::Calls(ambrel), expected);
    EXPECT_EQ(standins::LoggedMessages(L"CKVQSuspend::End"), std::vector<std::wstring>{L""});
    EXPECT_TRUE(standins::LoggedMessages(L"CKVQSuspend::EndAtExit").empty());
    EXPECT_TRUE(standins::LoggedMessages(L"CBrnAppCnctor::StartRestSus").empty());
    EXPECT_TRUE(standins::LoggedMessages(L"CBrnAppCnctor::EndRestSus").empty());
}

// A page that closes while its start still waits behind an earlier call that hangs takes the start back,
// and no end follows it; a start that has begun gets its end. The next page's start then waits again.
TEST_F(ConnectorTest, AStartNotBegunWhenItsPageClosesIsDroppedWithItsEnd) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    const std::wstring ambrel = folder + L"\\Ambrel.exe";
    const std::wstring quoted = L"\"" + ambrel + L"\" ";
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    standins::HangingCalls calls(ambrel, dir_ / L"release");
    ASSERT_TRUE(calls.Hang(L"/EndRestSus"));
    const std::wstring startCall = quoted + L"/StartRestSus /ID:" + pid;
    const std::wstring endCall = quoted + L"/EndRestSus /ID:" + pid;
    {
        CKVQSuspend suspend;
        // The limit outlasts the test: only the release ends the first end call.
        suspend.Connector.SetAuxCallWaitLimit(600000);
        suspend.Start();
        for (int i = 0; i < 400 && !calls.Began(startCall); ++i)
            Sleep(50);
        ASSERT_TRUE(calls.Began(startCall));
        suspend.End();
        for (int i = 0; i < 400 && !calls.Began(endCall); ++i)
            Sleep(50);
        ASSERT_TRUE(calls.Began(endCall));

        // The second page: its start waits for the hanging end and is taken back when the page closes.
        suspend.Start();
        suspend.End();
        EXPECT_EQ(suspend.ProcessId, 0u);

        // The third page's start waits for the hanging end, begins once it ends, and gets its end.
        suspend.Start();
        ASSERT_TRUE(calls.Release());
        for (int i = 0; i < 400 && calls.Begun().size() < 3; ++i)
            Sleep(50);
        suspend.End();
        g_AuxCalls.Drain();
        CKVQSuspend::EndAtExit(60000);
    }
    EXPECT_EQ(calls.Begun(),
              (std::vector<std::wstring>{startCall, endCall, startCall, endCall, quoted + L"/EndRestSus /ID:0"}));
    EXPECT_TRUE(standins::LoggedMessages(L"CBrnAppCnctor::StartRestSus").empty());
    EXPECT_TRUE(standins::LoggedMessages(L"CKVQSuspend::EndAtExit").empty());
}

// The program's end gives all calls left one limit together, not one each: with calls that hang it
// returns once that limit has passed, before the next call's own wait would have ended, and logs the call
// still running and the one given up, which is never made.
TEST_F(ConnectorTest, TheProgramsEndWaitsForTheCallsWithinOneLimitAndLogsWhatIsLeft) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    const std::wstring ambrel = folder + L"\\Ambrel.exe";
    const std::wstring quoted = L"\"" + ambrel + L"\" ";
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    standins::HangingCalls calls(ambrel, dir_ / L"release");
    ASSERT_TRUE(calls.Hang(L"RestSus"));
    constexpr DWORD kCallLimitMs = 5000;
    constexpr DWORD kExitLimitMs = 7000;
    DWORD took = 0;
    {
        CKVQSuspend suspend;
        suspend.Connector.SetAuxCallWaitLimit(kCallLimitMs);
        suspend.Start();
        for (int i = 0; i < 400 && calls.Begun().empty(); ++i)
            Sleep(50);
        ASSERT_EQ(calls.Begun().size(), 1u);
        suspend.End();
        // The end waits up to its limit for the hanging start, then hangs itself; the end with the id 0
        // would wait for it as long again.
        const DWORD start = GetTickCount();
        CKVQSuspend::EndAtExit(kExitLimitMs);
        took = GetTickCount() - start;
    }
    EXPECT_GE(took, kExitLimitMs - 50);
    EXPECT_LT(took, 2 * kCallLimitMs - 500) << "each call got a limit of its own";
    EXPECT_EQ(standins::LoggedMessages(L"CBrnAppCnctor::EndRestSus"),
              std::vector<std::wstring>{L"0x00000102, /StartRestSus /ID:" + pid});
    EXPECT_EQ(standins::LoggedMessages(L"CKVQSuspend::EndAtExit"),
              (std::vector<std::wstring>{L"0x00000102, /EndRestSus /ID:" + pid, L"/EndRestSus /ID:0"}));
    // The queue's thread has ended: what was given up can no longer begin.
    ASSERT_TRUE(calls.Release());
    EXPECT_EQ(calls.Begun(),
              (std::vector<std::wstring>{quoted + L"/StartRestSus /ID:" + pid, quoted + L"/EndRestSus /ID:" + pid}));
}

// A previous call that hangs holds the next one back only up to the limit, with a log line naming it.
TEST_F(ConnectorTest, AHangingAuxiliaryCallDelaysTheNextOnlyUpToTheLimit) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    const std::wstring ambrel = folder + L"\\Ambrel.exe";
    constexpr DWORD kHangMs = 6000;
    constexpr DWORD kLimitMs = 1000;
    ASSERT_TRUE(standins::Control(ambrel, L"SleepMs", std::to_wstring(kHangMs)));
    ASSERT_TRUE(standins::Control(ambrel, L"SleepWhen", L"/StartRestSus"));
    ASSERT_TRUE(standins::Control(ambrel, L"RecordEnd", L"1"));
    CBrnAppCnctor connector;
    connector.SetAuxCallWaitLimit(kLimitMs);
    connector.StartRestSus(4242);
    DWORD start = GetTickCount();
    connector.EndRestSus(4242);
    EXPECT_LT(GetTickCount() - start, 500u) << "the caller waited for the previous call";
    g_AuxCalls.Drain();
    const DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, kLimitMs - 50);  // the tick count moves in steps of up to 16 ms
    EXPECT_LT(waited, kHangMs - 1000);
    EXPECT_EQ(standins::LoggedMessages(L"CBrnAppCnctor::EndRestSus"),
              std::vector<std::wstring>{L"0x00000102, /StartRestSus /ID:4242"});
    EXPECT_TRUE(standins::LoggedMessages(L"CBrnAppCnctor::StartRestSus").empty());

    // The end call ran while the hanging start still did.
    for (int i = 0; i < 300 && standins::Calls(ambrel).size() < 4; ++i)
        Sleep(50);
    const std::wstring quoted = L"\"" + ambrel + L"\" ";
    EXPECT_EQ(standins::Calls(ambrel),
              (std::vector<std::wstring>{quoted + L"/StartRestSus /ID:4242", quoted + L"/EndRestSus /ID:4242",
                                         L"end " + quoted + L"/EndRestSus /ID:4242",
                                         L"end " + quoted + L"/StartRestSus /ID:4242"}));
}

// The order holds between consecutive calls whoever makes them: a call through a connector built for it
// waits for the slow call another connector made, even when its own connector is gone before it is made.
TEST_F(ConnectorTest, CallsThroughDifferentConnectorsKeepTheirOrder) {
    const std::wstring folder = dir_ / L"Quillan";
    ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
    const std::wstring ambrel = folder + L"\\Ambrel.exe";
    ASSERT_TRUE(standins::Control(ambrel, L"SleepMs", L"2000"));
    ASSERT_TRUE(standins::Control(ambrel, L"SleepWhen", L"/StartRestSus"));
    ASSERT_TRUE(standins::Control(ambrel, L"RecordEnd", L"1"));
    {
        CBrnAppCnctor first;
        first.StartRestSus(4242);
    }
    {
        CBrnAppCnctor second;
        second.EndRestSus(4242);
    }
    g_AuxCalls.Drain();
    for (int i = 0; i < 300 && standins::Calls(ambrel).size() < 4; ++i)
        Sleep(50);
    const std::wstring quoted = L"\"" + ambrel + L"\" ";
    EXPECT_EQ(
        standins::Calls(ambrel),
        (std::vector<std::wstring>{quoted + L"/StartRestSus /ID:4242", L"end " + quoted + L"/StartRestSus /ID:4242",
                                   quoted + L"/EndRestSus /ID:4242", L"end " + quoted + L"/EndRestSus /ID:4242"}));
    EXPECT_TRUE(standins::LoggedMessages(L"CBrnAppCnctor::EndRestSus").empty());
}

// Without the burning product each start fails with the program starter's log line and nothing shown.
TEST_F(ConnectorTest, SuspensionWithoutTheBurningProductOnlyLogs) {
    CKVQSuspend suspend;
    EXPECT_FALSE(suspend.Connector.IsValid());
    suspend.ProcessId = GetCurrentProcessId();
    suspend.Connector.StartRestSus(suspend.ProcessId);
    suspend.End();
    EXPECT_EQ(suspend.ProcessId, 0u);
    g_AuxCalls.Drain();
    EXPECT_EQ(standins::LoggedMessages(L"ExecuteFile").size(), 2u);
    EXPECT_TRUE(standins::LoggedMessages(L"CKVQSuspend::End").empty());
}

}  // namespace
