// The progress dialog in process: the worker's result reaches the caller, a missing record or function
// ends it with -1, the owner is disabled meanwhile, Esc, Enter and Alt+F4 change nothing, and the worker
// has ended when the dialog returns.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "MiniPrgrss.h"
#include "WindowDriver.h"
#include "resources/resource.h"

namespace {

// Runs the progress dialog over a real owner window, with a worker that notes what it sees while
// the dialog is up. The test sets the result, the owner and whether to press keys; Worker fills in
// the rest on its own thread. The fields are plain, so the test reads them only after Run has
// returned.
struct WorkerProbe {
    int result = 0;
    HWND owner = nullptr;
    bool ownerEnabled = true;
    DWORD threadId = 0;
    bool pressKeys = false;
    bool dialogSurvivedKeys = false;
};

// Recognises the dialog by its progress control rather than its title; the owner window has no
// such control and is passed over.
HWND FindProgressDialog() {
    for (HWND window : testsupport::VisibleTopWindows(GetCurrentProcessId())) {
        if (GetDlgItem(window, IDC_PROGRESS))
            return window;
    }
    return nullptr;
}

int Worker(void* argument) {
    auto* probe = static_cast<WorkerProbe*>(argument);
    probe->threadId = GetCurrentThreadId();
    probe->ownerEnabled = IsWindowEnabled(probe->owner) != FALSE;
    if (probe->pressKeys) {
        HWND dialog = nullptr;
        // The worker may run before the dialog is visible, so it waits up to 5 seconds for it.
        testsupport::WaitUntil([&] { return (dialog = FindProgressDialog()) != nullptr; }, 5000);
        testsupport::PostKey(dialog, VK_ESCAPE);
        testsupport::PostKey(dialog, VK_RETURN);
        testsupport::PostKey(dialog, VK_F4, true);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        // Posting returns at once, so the dialog's thread needs time to handle the messages before
        // the dialog is looked at.
        Sleep(300);
        probe->dialogSurvivedKeys = IsWindow(dialog) && IsWindowVisible(dialog);
    }
    return probe->result;
}

class ProgressDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, owner_);
    }
    void TearDown() override { DestroyWindow(owner_); }
    HWND owner_ = nullptr;
};

// An id that can no longer be opened counts as ended. Otherwise the zero timeout only asks for the
// thread's state and does not wait for it.
bool ThreadEnded(DWORD threadId) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    if (!thread)
        return true;
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

TEST_F(ProgressDialogTest, TheWorkersResultReachesTheCaller) {
    // The list includes -1, which Run also returns for a missing record, to show that a worker's
    // own -1 passes through unchanged.
    for (int result : {0, 1, 2, 3, -1}) {
        WorkerProbe probe;
        probe.result = result;
        probe.owner = owner_;
        MkDiscDlg::PrepareParam param{Worker, &probe, L"Z:\\missing\\lang.ini"};
        EXPECT_EQ(result, MiniPrgrss::Run(owner_, &param));
        // The worker saw the owner disabled, yet it must be enabled again once Run returns.
        EXPECT_FALSE(probe.ownerEnabled) << result;
        EXPECT_TRUE(IsWindowEnabled(owner_)) << result;
        EXPECT_NE(0u, probe.threadId);
        EXPECT_TRUE(ThreadEnded(probe.threadId)) << result;
    }
}

TEST_F(ProgressDialogTest, AMissingRecordOrFunctionEndsWithMinusOne) {
    EXPECT_EQ(-1, MiniPrgrss::Run(owner_, nullptr));
    MkDiscDlg::PrepareParam noFunction{nullptr, nullptr, L""};
    EXPECT_EQ(-1, MiniPrgrss::Run(owner_, &noFunction));
    // The early way out must not leave the owner disabled either.
    EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ProgressDialogTest, KeysAndClosingDoNothing) {
    WorkerProbe probe;
    probe.result = 2;
    probe.owner = owner_;
    probe.pressKeys = true;
    MkDiscDlg::PrepareParam param{Worker, &probe, L""};
    // The worker is still running while the keys arrive, so a dialog that closed early would show
    // up in the probe.
    EXPECT_EQ(2, MiniPrgrss::Run(owner_, &param));
    EXPECT_TRUE(probe.dialogSurvivedKeys);
}

}  // namespace
