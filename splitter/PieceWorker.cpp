// The split's second threads: a block worker handed one block at a time through two events, and a
// one-job background task.
#include "PieceWorker.h"

// Runs work beside the calling thread. Post stores one block's fields and signals work_; the
// thread handles the block and signals done_, which Wait needs before it takes the result, so the
// fields need no lock. done_ starts signalled, so a Wait before the first Post returns 0 at once.
// A background task instead runs one job and hands its result over through Join.
CPieceWorker::CPieceWorker()
    : work_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), done_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    if (work_ && done_)
        thread_.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
}

CPieceWorker::~CPieceWorker() {
    if (thread_) {
        Wait();
        // Set while the worker is idle, before the wake-up that makes it read the flag.
        stop_ = true;
        SetEvent(work_.Get());
        WaitForSingleObject(thread_.Get(), INFINITE);
    }
}

void CPieceWorker::Post(CFileIO* file, CHash* hash, const BYTE* data, DWORD count) {
    file_ = file;
    hash_ = hash;
    data_ = data;
    count_ = count;
    if (!thread_) {
        Handle();
        return;
    }
    // Must come before work_ is set, or a quick worker's done_ could be erased and Wait would
    // never return.
    ResetEvent(done_.Get());
    SetEvent(work_.Get());
}

int CPieceWorker::Wait() {
    if (thread_)
        WaitForSingleObject(done_.Get(), INFINITE);
    int result = result_;
    result_ = 0;
    return result;
}

void CPieceWorker::Handle() {
    if (file_ && !file_->Write(data_, count_)) {
        result_ = kWriteFailed;
    } else if (hash_ && !hash_->AddData(count_, data_)) {
        result_ = kHashFailed;
    }
}

DWORD WINAPI CPieceWorker::ThreadMain(void* self) {
    auto* worker = static_cast<CPieceWorker*>(self);
    for (;;) {
        WaitForSingleObject(worker->work_.Get(), INFINITE);
        if (worker->stop_)
            return 0;
        worker->Handle();
        SetEvent(worker->done_.Get());
    }
}

CBackgroundTask::~CBackgroundTask() {
    Join();
}

bool CBackgroundTask::Start(std::function<int()> job) {
    job_ = std::move(job);
    thread_.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    started_ = thread_.Valid();
    return started_;
}

int CBackgroundTask::Join() {
    if (thread_) {
        WaitForSingleObject(thread_.Get(), INFINITE);
        // With the handle gone, a later Join, such as the destructor's, returns at once with the
        // same result.
        thread_.Reset();
    }
    return result_;
}

DWORD WINAPI CBackgroundTask::ThreadMain(void* self) {
    auto* task = static_cast<CBackgroundTask*>(self);
    task->result_ = task->job_();
    return 0;
}
