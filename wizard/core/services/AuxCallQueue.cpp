// The auxiliary program's call queue and its thread.
#include "AuxCallQueue.h"

#include <utility>

#include "Utilities.h"
#include "core/common/Log.h"

CAuxCallQueue g_AuxCalls;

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

void CAuxCallQueue::Post(AuxCall call) {
    handles::Lock lock(lock_);
    if (!thread_ && !StartThread(call.FunctionName)) {
        Make(call);
        return;
    }
    calls_.push_back(std::move(call));
    ResetEvent(idle_.Get());
    SetEvent(posted_.Get());
}

void CAuxCallQueue::Drain() {
    {
        handles::Lock lock(lock_);
        if (!thread_)
            return;
    }
    WaitForSingleObject(idle_.Get(), INFINITE);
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
    auto* queue = static_cast<CAuxCallQueue*>(self);
    for (;;) {
        AuxCall call;
        bool haveCall = false;
        {
            handles::Lock lock(queue->lock_);
            if (!queue->calls_.empty()) {
                call = std::move(queue->calls_.front());
                queue->calls_.pop_front();
                haveCall = true;
            } else if (queue->stop_) {
                return 0;
            } else {
                SetEvent(queue->idle_.Get());
            }
        }
        if (haveCall)
            queue->Make(call);
        else
            WaitForSingleObject(queue->posted_.Get(), INFINITE);
    }
}

void CAuxCallQueue::Make(const AuxCall& call) {
    // A slow end must not be overtaken by the next start, or it would lift the new suspension; a call that
    // hangs delays the next one only so long.
    if (previous_) {
        const DWORD waited = WaitForSingleObject(previous_.Get(), call.WaitLimitMs);
        if (waited != WAIT_OBJECT_0)
            Log(call.FunctionName, LogHexPath(waited == WAIT_FAILED ? GetLastError() : waited, previousArguments_));
        previous_.Reset();
    }
    handles::ProcessHandles started;
    // A failed start is logged by the starter.
    if (ExecuteFile(call.Program, call.Arguments, false, &started, nullptr)) {
        previous_ = std::move(started.Process);
        previousArguments_ = call.Arguments;
    }
}
