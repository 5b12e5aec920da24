// The make page in this process under a hidden host that stands for the frame and records what the page
// posts: AC power from a scripted status, Next and Back while the page is busy or the engine runs, the page
// closed during an engine run, a description that cannot be shown, the suspension calls around it, what
// each way of ending a disc leaves in the temporary folder, and a flag file that cannot be made.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "FuncMgr.h"
#include "MakeDiscFixture.h"
#include "PageProtocol.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/ini/Settings.h"
#include "makedisc/MkDiscDlg.h"
#include "pages/FnshLogic.h"
#include "resources/resource.h"

using namespace makedisctest;

// The step machine's pages: this program asks only where the step machine would go, it opens none.
const PageTable& WizardPages() {
    static const PageTable pages = {};
    return pages;
}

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

        ASSERT_TRUE(discsettest::WriteIni(
            dir_ / L"Language.ini",
            {L"[MakeDisc]", L"StepDescription=Make the disc", L"Msg_MakingDiscFailed=Writing %DiscName% failed.",
             L"Msg_PrepareDataToMakeDisc=Preparing %DiscName% failed.",
             L"Msg_MakingSplitWimFileFailed=Splitting %DiscName% failed."}));
        g_LangGnrlMsgData.Msg_ConnectAcPower = L"Connect the AC adapter.";
        g_LangGnrlMsgData.Msg_BurnAppNotInstalled = L"The burning product is missing.";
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
    // An image disc of two pieces on one DVD (a sparse image of 2 GiB and 1 MiB), split by the splitter
    // stand-in.
    void UseImageDisc(const std::wstring& hashFileName = L"recovery.hash") {
        g_ActRcvDataData.Inf_ImageInfo_32.clear();
        g_ActRcvDataData.Inf_ImageInfo_64.clear();
        g_ActRcvDataData.WimHashFileName = hashFileName;
        g_ActOptclDiscData.DVD1_Size = 4300;
        g_ActAppData.SplitWimToolSccssExitCodeList = L"0";
        recovery_ = dir_ / L"recovery";
        constexpr ULONGLONG kImageSize = 2049ull * 1048576;
        ASSERT_TRUE(discsettest::MakeRecoveryFolder(recovery_, kImageSize));
        splitter_ = dir_ / L"splitter.exe";
        DeleteFileW((splitter_ + L".calls").c_str());
        DeleteFileW((splitter_ + L".ctl").c_str());
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_splitter.exe"), splitter_));
        g_ActAppData.SplitWimToolPath = splitter_;
        DiscData disc = PlannedImageDisc(recovery_, DVD1);
        ASSERT_EQ(kImageSize, disc.ImageSize);
        disc.Message = message_;
        disc.Name = L"Recovery 1";
        Block(disc, DVD1);
    }
    // What a crashed earlier run left in the temporary folder under the names the pieces have.
    void MakeStaleFiles() {
        for (const std::wstring& name : stale_)
            ASSERT_TRUE(discsettest::MakeFile(Temp() + L"\\" + name, "stale"));
    }
    void ExpectOnlyStaleFiles() {
        EXPECT_EQ(stale_, NamesIn(Temp()));
        for (const std::wstring& name : stale_)
            EXPECT_EQ("stale", ReadBytes(Temp() + L"\\" + name));
    }

    const std::vector<std::wstring> stale_ = {L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"};
    HWND host_ = nullptr;
    HWND page_ = nullptr;
    std::wstring quillan_, engine_, release_, data_, message_, recovery_, splitter_;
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
        // A start that has not begun when its page closes is taken back: the page stays until its start
        // has begun, the second page's once the first page's end has ended.
        const size_t begun = page == 0 ? 1 : 5;
        ASSERT_TRUE(PumpUntil([&] { return AuxCalls().size() >= begun; }, 20000));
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
    // The job files of a written disc are gone; the disc's own folder they lay in goes with the page.
    const std::vector<std::wstring> own = NamesIn(Temp());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(NamesIn(Temp() + L"\\" + own[0]).empty());

    // After the outcome is posted, Back changes nothing.
    PostMessageW(page_, WM_PAGE_BACK, 0, 0);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(result_, MkDiscResult_Success);
    SendMessageW(page_, WM_PAGE_CLOSE, 0, 0);
    page_ = nullptr;
    EXPECT_TRUE(NamesIn(Temp()).empty());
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
    // The job files lie in the disc's own folder.
    const std::vector<std::wstring> own = NamesIn(Temp());
    ASSERT_EQ(own.size(), 1u);
    const std::wstring folder = Temp() + L"\\" + own[0];
    const std::vector<std::wstring> jobFiles = NamesIn(folder);
    ASSERT_EQ(jobFiles.size(), 2u);
    SendMessageW(page_, WM_PAGE_CLOSE, 0, 0);
    page_ = nullptr;
    // The job files and their folder stay for the engine, which is still waiting.
    EXPECT_EQ(NamesIn(Temp()), own);
    EXPECT_EQ(NamesIn(folder), jobFiles);
    EXPECT_FALSE(testsupport::FileExists(engine_ + L".1.list"));
    Release();
    // The engine ends by itself and still finds its files.
    ASSERT_TRUE(PumpUntil([&] { return testsupport::FileExists(engine_ + L".1.list"); }));
    EXPECT_TRUE(g_posted.empty());
}

TEST_F(MkDiscPage, NothingTheWizardMadeStaysInTheTemporaryFolderOnceTheDiscEnds) {
    ScriptedPower mains({1});
    MkDiscDlg::UsePowerStatus(&mains);
    Release();
    const std::wstring discFolder = dir_ / L"disc";
    ASSERT_TRUE(standins::Control(engine_, L"DiscFolder", discFolder));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool removeEngine;  // once the page is open
        std::vector<int> answers;
        std::vector<std::wstring> boxes;
        int result;
        int detail;
        size_t engineRuns;
        // Only what was there before remains as soon as the outcome is posted, not only once the page closes.
        bool goneBeforeClose;
    };
    const std::wstring runFailed = L"Writing Tools disc failed.";
    const std::wstring splitFailed = L"Splitting Recovery 1 failed.";
    auto failOnPiece2 = [this] {
        UseImageDisc();
        ASSERT_TRUE(standins::Control(splitter_, L"Writes2", L"piece"));
        ASSERT_TRUE(standins::Control(splitter_, L"ExitCode2", L"10"));
    };
    const Case cases[] = {
        {"a failed run, Retry with the same job files, then Cancel",
         [this] { ASSERT_TRUE(standins::Control(engine_, L"ExitCode", L"116")); },
         false,
         {IDRETRY, IDCANCEL},
         {runFailed, runFailed},
         MkDiscResult_Failure,
         116,
         2,
         false},
        {"the job files cannot be written, Retry, then Cancel",
         [this] { RemoveGeneralList(); },
         false,
         {IDRETRY, IDCANCEL},
         {L"Preparing Tools disc failed.", L"Preparing Tools disc failed."},
         MkDiscResult_Failure,
         0,
         0,
         true},
        {"no burning product any more",
         [] {},
         true,
         {IDOK},
         {L"The burning product is missing."},
         MkDiscResult_Failure,
         0,
         0,
         false},
        {"the split fails on piece 2, Cancel",
         failOnPiece2,
         false,
         {IDCANCEL},
         {splitFailed},
         MkDiscResult_Failure,
         MkDiscDetail_SplitFailed,
         0,
         true},
        {"the split fails on piece 2, Retry makes the disc",
         failOnPiece2,
         false,
         {IDRETRY},
         {splitFailed},
         MkDiscResult_Success,
         0,
         1,
         false},
        {"a hash file named like a file of the recovery data, Cancel",
         [this] { UseImageDisc(L"recovery.crc"); },
         false,
         {IDCANCEL},
         {splitFailed},
         MkDiscResult_Failure,
         MkDiscDetail_SplitFailed,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_posted.clear();
        DeleteFileW((engine_ + L".calls").c_str());
        ASSERT_TRUE(standins::Control(engine_, L"ExitCode", L"0"));
        testsupport::RemoveTree(discFolder);
        testsupport::RemoveTree(Temp());
        ASSERT_TRUE(discsettest::MakeFolder(Temp()));
        DiscData files = FilesDisc(data_);
        files.Message = message_;
        files.Name = L"Tools disc";
        Block(files, DVD1);
        MakeStaleFiles();
        c.arrange();
        result_ = -1;
        detail_ = -1;

        ASSERT_TRUE(Open());
        if (c.removeEngine) {
            ASSERT_TRUE(DeleteFileW(engine_.c_str()));
        }
        testsupport::OwnBoxes().Expect(c.answers);
        PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
        ASSERT_TRUE(Posted(1));
        std::vector<std::wstring> texts;
        for (const testsupport::SeenBox& box : testsupport::OwnBoxes().Take())
            texts.push_back(box.text);
        EXPECT_EQ(c.boxes, texts);
        EXPECT_EQ(g_posted[0].message, WM_STEP_FORWARD);
        EXPECT_EQ(c.result, result_);
        if (c.result == MkDiscResult_Failure) {
            EXPECT_EQ(c.detail, detail_);
        }
        // A Retry of the run used the job files of the first.
        const std::vector<std::wstring> runs = standins::Calls(engine_);
        ASSERT_EQ(c.engineRuns, runs.size());
        if (runs.size() == 2) {
            EXPECT_EQ(runs[0], runs[1]);
        }
        if (c.goneBeforeClose) {
            ExpectOnlyStaleFiles();
        }
        if (c.result == MkDiscResult_Success) {
            // The disc holds the pieces of the attempt that worked.
            const std::vector<std::wstring> written = NamesIn(discFolder);
            EXPECT_EQ(
                (std::vector<std::wstring>{L"recovery.002", L"recovery.002.inf", L"recovery.crc", L"recovery.hash",
                                           L"recovery.inf", L"recovery.kq", L"recovery.tzr", L"recovery.tzr.inf"}),
                written);
            const std::string second = ReadBytes(discFolder + L"\\recovery.002");
            const std::string named = "piece 2 of " + testsupport::Wide2Utf8(recovery_ + L"\\recovery.wim");
            EXPECT_EQ(1048576u, second.size());
            EXPECT_EQ(named, second.substr(0, named.size()));
        }

        SendMessageW(page_, WM_PAGE_CLOSE, 0, 0);
        page_ = nullptr;
        ExpectOnlyStaleFiles();
        if (!recovery_.empty()) {
            EXPECT_EQ("crc", ReadBytes(recovery_ + L"\\recovery.crc"));
            EXPECT_EQ((std::vector<std::wstring>{L"recovery.crc", L"recovery.inf", L"recovery.kq", L"recovery.wim"}),
                      NamesIn(recovery_));
        }

        // Put back what the case changed.
        if (c.removeEngine) {
            ASSERT_TRUE(testsupport::CopyFileTo(testsupport::BuildPath(L"standins/standin_burnengine.exe"), engine_));
        }
        SetGeneralList({});
        g_ActRcvDataData.WimHashFileName = L"recovery.hash";
        if (!recovery_.empty()) {
            testsupport::RemoveTree(recovery_);
            recovery_.clear();
        }
    }
}

TEST_F(MkDiscPage, AFlagFileThatCannotBeMadeFailsTheDiscWhichStaysRecorded) {
    const std::wstring state = dir_ / L"state.ini";
    ASSERT_TRUE(testsupport::WriteFileBytes(state, std::string("\xFF\xFE", 2)));
    g_ActAppData.TamselSetStateIni = state;
    // A file stands where the flag's folder must go.
    ASSERT_TRUE(discsettest::MakeFile(dir_ / L"flags", "not a folder"));
    discs_[1].Flag = dir_ / L"flags\\Tools.flg";
    ScriptedPower mains({1});
    MkDiscDlg::UsePowerStatus(&mains);
    Release();
    detail_ = 77;

    ASSERT_TRUE(Open());
    PostMessageW(page_, WM_PAGE_NEXT, 0, 0);
    ASSERT_TRUE(Posted(1));
    EXPECT_EQ(g_posted[0].message, WM_STEP_FORWARD);
    EXPECT_EQ(EngineRuns(), 1u);
    // The engine wrote the disc: the state INI keeps it written, the flag's failure fails it with the exit code.
    wchar_t completed[8] = {};
    GetPrivateProfileStringW(L"Disc_DVD1_1_1", L"Completed", L"", completed, 8, state.c_str());
    EXPECT_STREQ(completed, L"1");
    EXPECT_EQ(result_, MkDiscResult_Failure);
    EXPECT_EQ(detail_, 0);
    EXPECT_EQ(made_, 0u);
    EXPECT_EQ("not a folder", ReadBytes(dir_ / L"flags"));

    // So the step machine goes on to the finish page, which shows the failure, and asks for no disc again.
    EXPECT_EQ(3, DecideNextStep(2, true, result_, made_, block_.CheckedCount, false));
    LangIni::FnshData texts;
    FnshDlg::View view;
    ASSERT_TRUE(FnshDlg::MakeView(texts, result_, L"Recovery discs", block_.Discs, block_.DiscCount,
                                  block_.CheckedCount, block_.CheckedIndexes, made_, detail_, &view));
    EXPECT_EQ(view.IconId, FnshDlg::kFailureIconId);
}

}  // namespace
