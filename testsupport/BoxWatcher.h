// Finds the message boxes of a process, records their caption and text, and answers them as a user would.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "winutil/Handles.h"

namespace testsupport {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
    int answer = 0;         // the button pressed
    bool expected = false;  // false: nobody asked for this box, the test must fail
};

// A thread that looks for message boxes of one process every few milliseconds. Each box takes the next
// expected answer; a box that was not expected is recorded as such and closed with Cancel (or OK), so a
// stray box never hangs a test.
class BoxWatcher {
  public:
    explicit BoxWatcher(DWORD processId);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // Buttons (IDOK, IDYES ...) for the next boxes, in order.
    void Expect(const std::vector<int>& answers);
    // Boxes seen so far; they are removed from the watcher.
    std::vector<SeenBox> Take();
    // Waits until at least n boxes have been seen or the time is up.
    bool WaitForBoxes(size_t n, DWORD timeoutMs);

  private:
    static DWORD WINAPI ThreadMain(void* self);
    void Poll();
    void Handle(HWND box);

    DWORD processId_;
    handles::UniqueHandle stop_;
    handles::UniqueHandle thread_;
    handles::CriticalSection lock_;
    std::deque<int> answers_;
    std::vector<SeenBox> seen_;
    std::vector<HWND> handled_;
};

// The watcher over the test program's own message boxes. The test main starts it and, after every test,
// fails the test for any box that the test neither expected nor took.
BoxWatcher& OwnBoxes();

}  // namespace testsupport
