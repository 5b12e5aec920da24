// Second threads of a split. CPieceWorker writes a piece's blocks, or feeds the piece's hasher, while the
// reading thread hashes the whole image; one block is in flight at most. CBackgroundTask runs one job,
// such as the verification of the written pieces, while the reading thread hashes the rest of the image.
#pragma once
#include <windows.h>

#include <functional>

#include "FileIO.h"
#include "Hash.h"
#include "winutil/Handles.h"

class CPieceWorker {
  public:
    CPieceWorker();
    ~CPieceWorker();
    CPieceWorker(const CPieceWorker&) = delete;
    CPieceWorker& operator=(const CPieceWorker&) = delete;

    // Hands one block over, to be written to the file or added to the hasher (whichever is given). The
    // caller must not touch the block's memory, the file or the hasher until Wait has returned. Without a
    // thread the block is handled at once.
    void Post(CFileIO* file, CHash* hash, const BYTE* data, DWORD count);
    // Waits for the block handed over last: 0, kWriteFailed or kHashFailed. Reports a failure once.
    int Wait();

  private:
    static DWORD WINAPI ThreadMain(void* self);
    void Handle();

    handles::UniqueHandle work_;  // auto-reset: a block was posted
    handles::UniqueHandle done_;  // manual-reset: no block in flight
    handles::UniqueHandle thread_;
    bool stop_ = false;
    CFileIO* file_ = nullptr;
    CHash* hash_ = nullptr;
    const BYTE* data_ = nullptr;
    DWORD count_ = 0;
    int result_ = 0;
};

class CBackgroundTask {
  public:
    CBackgroundTask() = default;
    // Waits for a job that is still running: it may use its owner's data.
    ~CBackgroundTask();
    CBackgroundTask(const CBackgroundTask&) = delete;
    CBackgroundTask& operator=(const CBackgroundTask&) = delete;

    // Starts the job on its own thread; false (and the job not run) when no thread can be had.
    bool Start(std::function<int()> job);
    bool Started() const { return started_; }
    // Waits for the job and returns its result.
    int Join();

  private:
    static DWORD WINAPI ThreadMain(void* self);

    std::function<int()> job_;
    handles::UniqueHandle thread_;
    bool started_ = false;
    int result_ = 0;
};
