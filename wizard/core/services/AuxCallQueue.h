// The calls of the burning product's auxiliary program, made in the order they were posted on one thread
// of their own: each call waits, up to its own limit, for the previous call's process to end before it
// starts, so the backup product sees an end and the next start in that order, and no caller waits for the
// backup product. A call that has not begun can be taken back, and the program's end makes what is left
// within one limit for all of it.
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

    // Queues the call and returns at once with its ticket for Withdraw. When no thread can be had, the
    // call is made here, waiting as the thread would, and the ticket is 0.
    DWORD Post(AuxCall call);
    // Takes the call back unless it has begun (its process started) or been given up: true when it will
    // never be made.
    bool Withdraw(DWORD ticket);
    // Returns once every posted call has been made: at most each call's limit and its start per call.
    void Drain();
    // The program's end: waits, at most limitMs for all of them together, until every posted call has been
    // made and the last one has ended. What is then left is logged under functionName: the last call while
    // its process still runs ("0x00000102, " and its arguments), then each call never made (its arguments),
    // which is given up. Ends the thread; a later Post starts another.
    void Finish(DWORD limitMs, const wchar_t* functionName);

  private:
    struct Queued {
        DWORD Ticket = 0;
        AuxCall Call;
    };

    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    // Under lock_.
    bool StartThread(const wchar_t* functionName);
    // Waits for the previous call as the thread would, then starts the call.
    void MakeHere(const AuxCall& call);
    void Start(const AuxCall& call);
    void LogTimedOutWait(const AuxCall& call, DWORD waited);

    handles::CriticalSection lock_;
    handles::UniqueHandle posted_;  // auto-reset: a call was queued or taken back, or the thread is to end
    handles::UniqueHandle idle_;    // manual-reset: nothing queued and no call being made
    handles::UniqueHandle thread_;  // under lock_
    std::deque<Queued> calls_;      // under lock_; the first stays here until its process is started
    DWORD lastTicket_ = 0;          // under lock_
    bool stop_ = false;             // under lock_
    // The previous call's process until the next call has waited for it, and its arguments. Only the
    // thread that makes the calls touches them (a caller, under lock_, when there is no thread, and
    // Finish once the thread has ended).
    handles::UniqueHandle previous_;
    std::wstring previousArguments_;
};

// The program's one queue, so that calls made through different connectors keep their order: built
// before the entry point, which finishes it before it returns.
extern CAuxCallQueue g_AuxCalls;
