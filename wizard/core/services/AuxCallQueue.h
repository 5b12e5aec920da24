// The calls of the burning product's auxiliary program, made in the order they were posted on one thread
// of their own: each call waits, up to its own limit, for the previous call's process to end before it
// starts, so the backup product sees an end and the next start in that order, and no caller waits for the
// backup product.
#pragma once
#include <windows.h>

#include <deque>
#include <string>

#include "winutil/Handles.h"

struct AuxCall {
    std::wstring Program;
    std::wstring Arguments;
    const wchar_t* FunctionName = L"";  // the caller's name for the log line of a wait that ran out
    DWORD WaitLimitMs = 0;              // how long this call waits for the previous one to end
};

class CAuxCallQueue {
  public:
    CAuxCallQueue();
    // Drains the queue, then ends the thread.
    ~CAuxCallQueue();
    CAuxCallQueue(const CAuxCallQueue&) = delete;
    CAuxCallQueue& operator=(const CAuxCallQueue&) = delete;

    // Queues the call and returns at once. When no thread can be had, the call is made here, waiting as
    // the thread would.
    void Post(AuxCall call);
    // Returns once every posted call has been made: at most each call's limit and its start per call.
    void Drain();

  private:
    static DWORD WINAPI ThreadMain(void* self);
    // Under lock_.
    bool StartThread(const wchar_t* functionName);
    void Make(const AuxCall& call);

    handles::CriticalSection lock_;
    handles::UniqueHandle posted_;  // auto-reset: a call was queued, or the thread is to end
    handles::UniqueHandle idle_;    // manual-reset: nothing queued and no call being made
    handles::UniqueHandle thread_;  // under lock_
    std::deque<AuxCall> calls_;     // under lock_
    bool stop_ = false;             // under lock_
    // The previous call's process until the next call has waited for it, and its arguments. Only the
    // thread that makes the calls touches them (a caller, under lock_, when there is no thread).
    handles::UniqueHandle previous_;
    std::wstring previousArguments_;
};

// The program's one queue, so that calls made through different connectors keep their order: built
// before the entry point, drained and ended after it.
extern CAuxCallQueue g_AuxCalls;
