// The split's second threads: a block worker handed one block at a time through two events, and a
// one-job background task.
#include "PieceWorker.h"

CPieceWorker::CPieceWorker() {
    work_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    done_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (work_ && done_)
        thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
}

CPieceWorker::~CPieceWorker() {
    if (thread_) {
        Wait();
        stop_ = true;
        SetEvent(work_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (work_)
        CloseHandle(work_);
    if (done_)
        CloseHandle(done_);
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
    ResetEvent(done_);
    SetEvent(work_);
}

int CPieceWorker::Wait() {
    if (thread_)
        WaitForSingleObject(done_, INFINITE);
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
        WaitForSingleObject(worker->work_, INFINITE);
        if (worker->stop_)
            return 0;
        worker->Handle();
        SetEvent(worker->done_);
    }
}

CBackgroundTask::~CBackgroundTask() {
    Join();
}

bool CBackgroundTask::Start(std::function<int()> job) {
    job_ = std::move(job);
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    started_ = thread_ != nullptr;
    return started_;
}

int CBackgroundTask::Join() {
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return result_;
}

DWORD WINAPI CBackgroundTask::ThreadMain(void* self) {
    auto* task = static_cast<CBackgroundTask*>(self);
    task->result_ = task->job_();
    return 0;
}
