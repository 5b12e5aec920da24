// The make page in this process under a hidden host that stands for the frame and records what the page
// posts: AC power from a scripted status, Next and Back while the page is busy or the engine runs, the page
// closed during an engine run, a description that cannot be shown, and the suspension calls around it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "MakeDiscFixture.h"
#include "PageProtocol.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/ini/Settings.h"
#include "makedisc/MkDiscDlg.h"
#include "resources/resource.h"

using namespace makedisctest;

namespace {

constexpr wchar_t kHostClass[] = L"MkDiscPageTestHost";
constexpr DWORD kDeadlineMs = 60000;

// Answers of the AC line status in turn; the last one repeats.
class ScriptedPower : public PowerStatus {
  public:
    explicit ScriptedPower(std::vector<BYTE> lines) : lines_(std::move(lines)) {}
    bool Query(SYSTEM_POWER_STATUS* status) override {
        *status = {};
        status->ACLineStatus = lines_[next_ < lines_.size() ? next_ : lines_.size() - 1];
        ++next_;
        return true;
    }

  private:
    std::vector<BYTE> lines_;
    size_t next_ = 0;
};

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Posted> g_posted;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STEP_FORWARD || message == WM_STEP_BACKWARD || message == WM_PAGE_ERROR) {
        g_posted.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Dispatches this thread's messages until `done` holds or the deadline passes.
template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs = kDeadlineMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

class MkDiscPage : public MakeDiscTest {
  protected:
    void SetUp() override {
        MakeDiscTest::SetUp();
        g_posted.clear();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kHostClass;
        RegisterClassW(&wc);
        host_ = CreateWindowExW(0, kHostClass, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(host_);
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, host_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STEP_DESCRIPTION)), nullptr, nullptr);

        // The burning product: the engine stand-in, which waits for a release file when asked to.
        quillan_ = dir_ / L"Quillan";
        ASSERT_TRUE(standins::InstallBurningProduct(quillan_, quillan_));
        engine_ = quillan_ + L"\\Quilcore.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_burnengine.exe"), engine_));
        release_ = dir_ / L"release";
        ASSERT_TRUE(standins::Control(engine_, L"HoldUntil", release_));

        ASSERT_TRUE(discsettest::WriteIni(dir_ / L"Language.ini",
                                          {L"[MakeDisc]", L"StepDescription=Make the disc",
                                           L"Msg_MakingDiscFailed=Writing %DiscName% failed.",
                                           L"Msg_PrepareDataToMakeDisc=Preparing %DiscName% failed."}));
        g_LangGnrlMsgData.Msg_ConnectAcPower = L"Connect the AC adapter.";
        data_ = dir_ / L"data";
        ASSERT_TRUE(discsettest::MakeFolder(data_));
        ASSERT_TRUE(discsettest::MakeFile(data_ + L"\\setup.exe", "setup"));
        message_ = dir_ / L"message.txt";
        ASSERT_TRUE(testsupport::WriteUtf16File(message_, L"Insert a blank disc for %DiscName%."));
        DiscData disc = FilesDisc(data_);
        disc.Message = message_;
        disc.Name = L"Tools disc";
        Block(disc, DVD1);
    }
    void TearDown() override {
        if (page_ && IsWindow(page_))
            DestroyWindow(page_);
        if (host_)
            DestroyWindow(host_);
        MkDiscDlg::UsePowerStatus(nullptr);
        standins::RemoveProducts();
        MakeDiscTest::TearDown();
    }
    bool Open() {
        page_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MKDISC), host_, MkDiscDlg::DlgProc,
                                   reinterpret_cast<LPARAM>(&block_));
        return page_ != nullptr;
    }
    std::wstring PageText() const {
        wchar_t text[512] = {};
        GetDlgItemTextW(page_, -1, text, 512);
        return text;
    }
    size_t EngineRuns() const {
        size_t runs = 0;
        for (const std::wstring& line : standins::Calls(engine_))
            runs += line.find(L"/F:") != std::wstring::npos;
        return runs;
    }
    std::vector<std::wstring> AuxCalls() const { return standins::Calls(quillan_ + L"\\Ambrel.exe"); }
    bool EngineStarted() {
        return PumpUntil([&] { return EngineRuns() > 0; });
    }
    void Release() { ASSERT_TRUE(discsettest::MakeFile(release_)); }
    bool Posted(size_t n) {
        return PumpUntil([&] { return g_posted.size() >= n; });
    }

    HWND host_ = nullptr;
    HWND page_ = nullptr;
    std::wstring quillan_, engine_, release_, data_, message_;
};

// First in this file: the page's suspension keeps the connector it built at the first page message of the
// process, which must find this test's burning product. Two pages in a row with a slow end call: the next
// page's start waits for the end, the closing page does not wait for its own.
TEST_F(MkDiscPage, OpensWithTheDescriptionAndStartsTheSuspension) {
    const std::wstring ambrel = quillan_ + L"\\Ambrel.exe";
    constexpr DWORD kEndCallMs = 3000;
    ASSERT_TRUE(standins::Control(ambrel, L"SleepMs", std::to_wstring(kEndCallMs)));
    ASSERT_TRUE(standins::Control(ambrel, L"SleepWhen", L"/EndRestSus"));
    ASSERT_TRUE(standins::Control(ambrel, L"RecordEnd", L"1"));
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(Open());
        EXPECT_EQ(PageText(), L"Insert a blank disc for Tools disc.");
        wchar_t step[128] = {};
        GetDlgItemTextW(host_, IDC_STEP_DESCRIPTION, step, 128);
        EXPECT_STREQ(step, L"Make the disc");
        const DWORD start = GetTickCount();
        DestroyWindow(page_);
        EXPECT_LT(GetTickCount() - start, kEndCallMs) << "the page waited for its own end call";
    }
    // Each call of the auxiliary program is recorded when it starts and when it ends.
    ASSERT_TRUE(PumpUntil([&] { return AuxCalls().size() >= 8; }, 20000));
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    const std::wstring startCall = L"\"" + ambrel + L"\" /StartRestSus /ID:" + pid;
    const std::wstring endCall = L"\"" + ambrel + L"\" /EndRestSus /ID:" + pid;
    std::vector<std::wstring> expected;
    for (int page = 0; page < 2; ++page) {
        for (const std::wstring& call : {startCall, endCall}) {
            expected.push_back(call);
            expected.push_back(L"end " + call);
        }
    }
    EXPECT_EQ(AuxCalls(), expected);
    EXPECT_TRUE(g_posted.empty());
}

TEST_F(MkDiscPage, DescriptionOrDiscThatCannotBeShownIsAPageError) {
    struct Case {
        const char* name;
        std::string bytes;  // empty with missing: no file
        bool missing;
        DWORD made;
    };
    const Case cases[] = {
        {"missing file", "", true, 0},
        {"empty file", "", false, 0},
        {"no disc left at the made count", "\xFF\xFEx\0", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_posted.clear();
        DeleteFileW(message_.c_str());
        if (!c.missing) {
            ASSERT_TRUE(testsupport::WriteFileBytes(message_, c.bytes));
        }
        made_ = c.made;
        ASSERT_TRUE(Open());
        ASSERT_TRUE(Posted(1));
        EXPECT_EQ(g_posted[0].message, WM_PAGE_ERROR);
        EXPECT_EQ(g_posted[0].wParam, static_cast<WPARAM>(PageError_Unknown));
        EXPECT_EQ(g_posted[0].lParam, 1);
        // Nothing more happens: Next is not taken.
        PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(g_posted.size(), 1u);
        DestroyWindow(page_);
        page_ = nullptr;
    }
}

TEST_F(MkDiscPage, OnBatteryTheBoxRepeatsUntilPowerOrCancel) {
    ASSERT_TRUE(Open());
    // Unknown status, Cancel: the page stays idle and nothing is posted.
    ScriptedPower battery({255});
    MkDiscDlg::UsePowerStatus(&battery);
    testsupport::OwnBoxes().Expect({IDCANCEL});
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return testsupport::OwnBoxes().WaitForBoxes(1, 0); }));
    std::vector<testsupport::SeenBox> boxes = testsupport::OwnBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Connect the AC adapter.");
    EXPECT_EQ(boxes[0].caption, L"Recovery Maker");
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(g_posted.empty());
    EXPECT_EQ(EngineRuns(), 0u);

    // Offline twice, OK each time, then mains: the disc is made.
    ScriptedPower returning({0, 0, 1});
    MkDiscDlg::UsePowerStatus(&returning);
    testsupport::OwnBoxes().Expect({IDOK, IDOK});
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    ASSERT_TRUE(EngineStarted());
    EXPECT_EQ(testsupport::OwnBoxes().Take().size(), 2u);
    Release();
    ASSERT_TRUE(Posted(1));
    EXPECT_EQ(g_posted[0].message, WM_STEP_FORWARD);
    EXPECT_EQ(result_, MkDiscResult_Success);
    EXPECT_EQ(made_, 1u);
}

TEST_F(MkDiscPage, NextAndBackQueuedWhileBusyOrWhileTheEngineRunsAreIgnored) {
    ScriptedPower mains({1});
    MkDiscDlg::UsePowerStatus(&mains);
    ASSERT_TRUE(Open());
    // The second Next and the Back arrive while the progress dialog runs the preparation.
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    PostMessageW(page_, WM_PAGE_BACK, 0, 0);
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    ASSERT_TRUE(EngineStarted());
    // And during the engine's run.
    PostMessageW(page_, WM_PAGE_BACK, 0, 0);
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    PumpUntil([] { return false; }, 1500);
    EXPECT_TRUE(g_posted.empty());
    Release();
    ASSERT_TRUE(Posted(1));
    PumpUntil([] { return false; }, 500);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].message, WM_STEP_FORWARD);
    EXPECT_EQ(result_, MkDiscResult_Success);
    EXPECT_EQ(made_, 1u);
    EXPECT_EQ(EngineRuns(), 1u);
    // The job files of a written disc are gone.
    EXPECT_TRUE(NamesIn(Temp()).empty());

    // After the outcome is posted, Back changes nothing.
    PostMessageW(page_, WM_PAGE_BACK, 0, 0);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(result_, MkDiscResult_Success);
}

TEST_F(MkDiscPage, BackWhileIdleAborts) {
    ASSERT_TRUE(Open());
    PostMessageW(page_, WM_PAGE_BACK, 0, 0);
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    ASSERT_TRUE(Posted(1));
    PumpUntil([] { return false; }, 300);
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].message, WM_STEP_BACKWARD);
    EXPECT_EQ(result_, MkDiscResult_Aborted);
    EXPECT_EQ(EngineRuns(), 0u);
}

TEST_F(MkDiscPage, ClosedDuringAnEngineRunKeepsTheEnginesFilesAndLeavesItRunning) {
    ScriptedPower mains({1});
    MkDiscDlg::UsePowerStatus(&mains);
    ASSERT_TRUE(Open());
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    ASSERT_TRUE(EngineStarted());
    const std::vector<std::wstring> jobFiles = NamesIn(Temp());
    ASSERT_EQ(jobFiles.size(), 2u);
    SendMessageW(page_, WM_PAGE_CLOSE, 0, 0);
    page_ = nullptr;
    // The job files stay for the engine, which is still waiting.
    EXPECT_EQ(NamesIn(Temp()), jobFiles);
    EXPECT_FALSE(testsupport::FileExists(engine_ + L".1.list"));
    Release();
    // The engine ends by itself and still finds its files.
    ASSERT_TRUE(PumpUntil([&] { return testsupport::FileExists(engine_ + L".1.list"); }));
    EXPECT_TRUE(g_posted.empty());
}

}  // namespace
