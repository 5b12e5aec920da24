// AutoPlay suppression: the shell's query sent from another thread and from another process (the stand-in
// shell) to windows of registered and unregistered threads; registering twice, unregistering, and the
// object's end.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "DesktopStandIns.h"
#include "LogReader.h"
#include "StandIns.h"
#include "core/services/AutoPlayCancel.h"
#include "winutil/Handles.h"

namespace {

// A thread with one window that serves its messages until the object ends.
class WindowThread {
  public:
    WindowThread() {
        ready_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        thread_.Reset(CreateThread(nullptr, 0, Run, this, 0, &id_));
        if (thread_)
            WaitForSingleObject(ready_.Get(), 10000);
    }
    ~WindowThread() {
        if (!thread_)
            return;
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_.Get(), 10000);
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;
    DWORD Id() const { return id_; }
    HWND Window() const { return window_; }

  private:
    static DWORD WINAPI Run(void* param) {
        auto* self = static_cast<WindowThread*>(param);
        self->window_ =
            CreateWindowW(L"STATIC", L"AutoPlay target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(self->ready_.Get());
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        DestroyWindow(self->window_);
        return 0;
    }
    handles::UniqueHandle ready_;
    handles::UniqueHandle thread_;
    DWORD id_ = 0;
    HWND window_ = nullptr;
};

std::wstring Hex(DWORD value) {
    wchar_t text[16] = {};
    swprintf(text, 16, L"0x%08x", static_cast<unsigned>(value));
    return text;
}

// The answer to the query sent from this (another) thread, as the shell's send would see it.
DWORD QueryFromThread(HWND window) {
    const UINT message = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer))
        return 0xFFFFFFFF;
    return static_cast<DWORD>(answer);
}

class AutoPlayCancelTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        ASSERT_NE(nullptr, ui_.Window());
        ASSERT_NE(nullptr, worker_.Window());
    }
    // Both threads' answers, to a send from a thread and to one from another process.
    void ExpectAnswers(DWORD ui, DWORD worker, const char* when) {
        EXPECT_EQ(ui, QueryFromThread(ui_.Window())) << when;
        EXPECT_EQ(worker, QueryFromThread(worker_.Window())) << when;
        EXPECT_EQ(ui, standins::QueryCancelAutoPlayFromShell(ui_.Window())) << when;
        EXPECT_EQ(worker, standins::QueryCancelAutoPlayFromShell(worker_.Window())) << when;
    }
    WindowThread ui_;
    WindowThread worker_;
};

TEST_F(AutoPlayCancelTest, OnlyRegisteredThreadsAnswer) {
    CKVQAutoPlayCancel cancel;
    ExpectAnswers(0, 0, "nothing registered");
    ASSERT_EQ(0u, cancel.Register(ui_.Id()));
    ExpectAnswers(1, 0, "UI thread registered");
    ASSERT_EQ(0u, cancel.Register(worker_.Id()));
    ExpectAnswers(1, 1, "both registered");
    EXPECT_TRUE(cancel.Unregister(worker_.Id()));
    ExpectAnswers(1, 0, "worker unregistered");
    EXPECT_TRUE(cancel.Unregister(ui_.Id()));
    ExpectAnswers(0, 0, "both unregistered");
    EXPECT_TRUE(standins::LoggedEntries().empty());
}

TEST_F(AutoPlayCancelTest, RegisteringTwiceKeepsOneHook) {
    CKVQAutoPlayCancel cancel;
    EXPECT_EQ(0u, cancel.Register(ui_.Id()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), cancel.Register(ui_.Id()));
    EXPECT_EQ(1u, QueryFromThread(ui_.Window()));
    // One removal leaves no second hook behind that would still answer.
    EXPECT_TRUE(cancel.Unregister(ui_.Id()));
    EXPECT_EQ(0u, QueryFromThread(ui_.Window()));
    EXPECT_FALSE(cancel.Unregister(ui_.Id()));
    EXPECT_FALSE(cancel.Unregister(worker_.Id()));
    EXPECT_EQ(0u, QueryFromThread(worker_.Window()));
    // A thread can come back after it left.
    EXPECT_EQ(0u, cancel.Register(ui_.Id()));
    EXPECT_EQ(1u, QueryFromThread(ui_.Window()));
    EXPECT_TRUE(standins::LoggedEntries().empty());
}

TEST_F(AutoPlayCancelTest, TheObjectsEndUnhooksEveryThread) {
    {
        CKVQAutoPlayCancel cancel;
        ASSERT_EQ(0u, cancel.Register(ui_.Id()));
        ASSERT_EQ(0u, cancel.Register(worker_.Id()));
        ExpectAnswers(1, 1, "registered");
    }
    ExpectAnswers(0, 0, "after the object's end");
}

TEST_F(AutoPlayCancelTest, TwoObjectsKeepTheirOwnThreads) {
    // The program's own object lives beside any other: each unhooks only what it hooked.
    CKVQAutoPlayCancel other;
    ASSERT_EQ(0u, g_AutoPlayCancel.Register(ui_.Id()));
    ASSERT_EQ(0u, other.Register(worker_.Id()));
    EXPECT_FALSE(other.Unregister(ui_.Id()));
    ExpectAnswers(1, 1, "one thread each");
    EXPECT_TRUE(g_AutoPlayCancel.Unregister(ui_.Id()));
    ExpectAnswers(0, 1, "program's object unregistered");
}

TEST_F(AutoPlayCancelTest, AFailedHookIsLoggedAndReturned) {
    CKVQAutoPlayCancel cancel;
    // No such thread: nothing can be hooked.
    const DWORD result = cancel.Register(0xFFFFFFF0);
    EXPECT_NE(0u, result);
    EXPECT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), result);
    const auto messages = standins::LoggedMessages(L"CKVQAutoPlayCancel::Register");
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(Hex(result), messages[0]);
    EXPECT_FALSE(cancel.Unregister(0xFFFFFFF0));
    // The failure left nothing behind: the next registration hooks normally.
    EXPECT_EQ(0u, cancel.Register(ui_.Id()));
    EXPECT_EQ(1u, QueryFromThread(ui_.Window()));
}

}  // namespace
