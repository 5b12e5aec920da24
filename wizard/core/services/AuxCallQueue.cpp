// The auxiliary program's call queue and its thread.
#include "AuxCallQueue.h"

#include <utility>

#include "Utilities.h"
#include "core/common/Log.h"

CAuxCallQueue g_AuxCalls;

namespace {

// A wait for a call's process that did not see it end: the outcome and the call.
std::wstring UnendedCall(DWORD waited, const std::wstring& arguments) {
    return LogHexPath(waited == WAIT_FAILED ? GetLastError() : waited, arguments);
}

}  // namespace

CAuxCallQueue::CAuxCallQueue()
    : posted_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), idle_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

CAuxCallQueue::~CAuxCallQueue() {
    Drain();
    handles::UniqueHandle thread;
    {
        handles::Lock lock(lock_);
        stop_ = true;
        thread = std::move(thread_);
    }
    if (thread) {
        SetEvent(posted_.Get());
        WaitForSingleObject(thread.Get(), INFINITE);
    }
}

DWORD CAuxCallQueue::Post(AuxCall call) {
    handles::Lock lock(lock_);
    if (!thread_ && !StartThread(call.FunctionName)) {
        MakeHere(call);
        return 0;
    }
    const DWORD ticket = ++lastTicket_;
    Queued queued;
    queued.Ticket = ticket;
    queued.Call = std::move(call);
    calls_.push_back(std::move(queued));
    ResetEvent(idle_.Get());
    SetEvent(posted_.Get());
    return ticket;
}

bool CAuxCallQueue::Withdraw(DWORD ticket) {
    handles::Lock lock(lock_);
    for (auto it = calls_.begin(); ticket != 0 && it != calls_.end(); ++it) {
        if (it->Ticket == ticket) {
            calls_.erase(it);
            // The thread may be waiting on this call's behalf: it looks again.
            SetEvent(posted_.Get());
            return true;
        }
    }
    return false;
}

void CAuxCallQueue::Drain() {
    {
        handles::Lock lock(lock_);
        if (!thread_)
            return;
    }
    WaitForSingleObject(idle_.Get(), INFINITE);
}

void CAuxCallQueue::Finish(DWORD limitMs, const wchar_t* functionName) {
    const DWORD start = GetTickCount();
    const auto timeLeft = [&] {
        const DWORD spent = GetTickCount() - start;
        return spent < limitMs ? limitMs - spent : 0;
    };
    bool running = false;
    {
        handles::Lock lock(lock_);
        running = static_cast<bool>(thread_);
    }
    if (running)
        WaitForSingleObject(idle_.Get(), timeLeft());

    std::deque<Queued> notMade;
    handles::UniqueHandle thread;
    {
        handles::Lock lock(lock_);
        stop_ = true;
        notMade.swap(calls_);
        thread = std::move(thread_);
    }
    // The thread only waits on events it is woken from, or starts a process: it ends at once.
    if (thread) {
        SetEvent(posted_.Get());
        WaitForSingleObject(thread.Get(), INFINITE);
    }
    {
        handles::Lock lock(lock_);
        stop_ = false;
        SetEvent(idle_.Get());
    }

    if (previous_) {
        const DWORD waited = WaitForSingleObject(previous_.Get(), timeLeft());
        if (waited != WAIT_OBJECT_0)
            Log(functionName, UnendedCall(waited, previousArguments_));
        previous_.Reset();
        previousArguments_.clear();
    }
    for (const Queued& queued : notMade)
        Log(functionName, queued.Call.Arguments);
}

bool CAuxCallQueue::StartThread(const wchar_t* functionName) {
    if (stop_ || !posted_ || !idle_)
        return false;
    thread_.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread_) {
        Log(functionName, LogHex(GetLastError()));
        return false;
    }
    return true;
}

DWORD WINAPI CAuxCallQueue::ThreadMain(void* self) {
    static_cast<CAuxCallQueue*>(self)->Run();
    return 0;
}

void CAuxCallQueue::Run() {
    // The first call's wait for the previous one: whose it is and when it began, so that looking again
    // after a post or a withdrawal does not start its limit anew.
    DWORD waitingTicket = 0;
    DWORD waitBegan = 0;
    for (;;) {
        Queued next;
        {
            handles::Lock lock(lock_);
            if (stop_)
                return;
            if (calls_.empty())
                SetEvent(idle_.Get());
            else
                next = calls_.front();
        }
        if (next.Ticket == 0) {
            WaitForSingleObject(posted_.Get(), INFINITE);
            continue;
        }
        // A slow end must not be overtaken by the next start, or it would lift the new suspension; a call
        // that hangs delays the next one only so long.
        if (previous_) {
            if (waitingTicket != next.Ticket) {
                waitingTicket = next.Ticket;
                waitBegan = GetTickCount();
            }
            const DWORD spent = GetTickCount() - waitBegan;
            const DWORD limit = next.Call.WaitLimitMs;
            const HANDLE objects[] = {previous_.Get(), posted_.Get()};
            const DWORD waited = WaitForMultipleObjects(2, objects, FALSE, spent < limit ? limit - spent : 0);
            if (waited == WAIT_OBJECT_0 + 1)
                continue;
            if (waited != WAIT_OBJECT_0)
                LogTimedOutWait(next.Call, waited);
            previous_.Reset();
        }
        {
            handles::Lock lock(lock_);
            if (stop_)
                return;
            // Taken back while it waited.
            if (calls_.empty() || calls_.front().Ticket != next.Ticket)
                continue;
            calls_.pop_front();
        }
        Start(next.Call);
    }
}

void CAuxCallQueue::MakeHere(const AuxCall& call) {
    if (previous_) {
        const DWORD waited = WaitForSingleObject(previous_.Get(), call.WaitLimitMs);
        if (waited != WAIT_OBJECT_0)
            LogTimedOutWait(call, waited);
        previous_.Reset();
    }
    Start(call);
}

void CAuxCallQueue::Start(const AuxCall& call) {
    handles::ProcessHandles started;
    // A failed start is logged by the starter.
    if (ExecuteFile(call.Program, call.Arguments, false, &started, nullptr)) {
        previous_ = std::move(started.Process);
        previousArguments_ = call.Arguments;
    }
}

void CAuxCallQueue::LogTimedOutWait(const AuxCall& call, DWORD waited) {
    Log(call.FunctionName, UnendedCall(waited, previousArguments_));
}
