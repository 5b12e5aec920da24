// CFileIO: a Windows file handle with 64-bit positions, reading through one buffer of its own or writing
// the caller's data; failures return 0 and leave a detail line in the log. CWriteProgress lets a reader on
// another thread follow a file while it is written.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "HarluneExitCode.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"

// How far a writer on one thread has got with a file that a reader on another thread follows.
class CWriteProgress {
  public:
    CWriteProgress() : moved_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    CWriteProgress(const CWriteProgress&) = delete;
    CWriteProgress& operator=(const CWriteProgress&) = delete;

    // False when no event could be had: then nobody can follow the writer.
    bool Usable() const { return moved_.Valid(); }
    // The writer's side: the file now ends at `end`; or no more bytes come (failed: the file is incomplete).
    void Advance(unsigned long long end);
    void Finish(bool failed);
    // The reader's side: waits until the file reaches past `position` or the writer is done. False when the
    // writer failed; else where the file ends now, and whether that is its end.
    bool WaitPast(unsigned long long position, unsigned long long* end, bool* finished);

  private:
    handles::CriticalSection lock_;
    handles::UniqueHandle moved_;  // auto-reset: the writer moved on
    unsigned long long end_ = 0;
    bool finished_ = false;
    bool failed_ = false;
};

class CFileIO {
  public:
    CFileIO() = default;
    virtual ~CFileIO();
    CFileIO(const CFileIO&) = delete;
    CFileIO& operator=(const CFileIO&) = delete;

    // Read mode with a buffer of `size` bytes; 0 when it cannot be had.
    int InitRead(DWORD size);
    // Write mode; with append the file must exist and writes go to its end, without it the file is created
    // new and must not exist.
    void InitWrite(int append);
    // Before Open: lets one writer and readers of the same file work on it at the same time (the merge
    // hashes what it appends while it appends it). Off by default: a writer has the file to itself.
    void SetSharedAccess(bool shared) { shared_ = shared; }
    int Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return handle_.Valid(); }

    // One read of the buffer's size at the current position; *count is 0 at the end of the file.
    int Read(const BYTE** data, DWORD* count);
    // The same, of at most `limit` bytes.
    int ReadAtMost(DWORD limit, const BYTE** data, DWORD* count);
    // One read of up to `size` bytes into the caller's memory.
    int ReadInto(BYTE* destination, DWORD size, DWORD* count);
    // One write at the current position; a short write is a failure. Virtual so that tests can stand in
    // a disk that refuses data.
    virtual int Write(const void* data, DWORD count);
    int SetFilePointer(long long offset, DWORD moveMethod);
    unsigned long long GetFileSize();

    const std::wstring& Path() const { return path_; }
    DWORD GetLastError() const { return lastError_; }

    // Size of a named file; 0 for an empty file and on any failure.
    static unsigned long long GetFileSizeSt(const std::wstring& path);
    // Appends the whole source to the end of the existing destination. With a progress, readers of the
    // destination may follow: it is told where the destination ends after each block, and when the copy is
    // over (on every path).
    static int Copy(const std::wstring& source,
                    const std::wstring& destination,
                    DWORD blockSize = BlockSize,
                    CWriteProgress* progress = nullptr);

  private:
    void Free();

    int writeMode_ = 0;
    int append_ = 0;
    handles::UniqueFile handle_;
    std::unique_ptr<BYTE[]> buffer_;
    DWORD bufferSize_ = 0;
    std::wstring path_;
    DWORD lastError_ = 0;
    bool shared_ = false;
};

// Existence and folder tests: the shared Windows helpers.
using winutil::FileExists;
using winutil::FolderExists;

// kSuccess when the folder exists; otherwise logs the action's own line with the folder and returns
// kNotAFolder when a file takes its name, kFolderMissing when nothing does.
int CheckFolder(const std::wstring& folder, const wchar_t* missingFormat, const wchar_t* notAFolderFormat);
