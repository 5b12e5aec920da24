// Buffered file access with 64-bit positions for the split, merge and check actions.
#include "FileIO.h"

#include <new>

#include "Log.h"

// Wraps a Windows file handle for block-wise reading and writing, and lets a second thread follow
// a growing file. An object is first put into read or write mode by InitRead or InitWrite, then
// opened, then used; choosing a mode again closes the file and drops the buffer. Copy joins a
// reading and a writing object and reports each written block to a CWriteProgress, whose lock
// guards the end position and whose event wakes the follower. Errors come back as 0, with the
// Windows code kept in the object where a system call failed.
CFileIO::~CFileIO() {
    Free();
}

void CFileIO::Free() {
    Close();
    buffer_.reset();
    bufferSize_ = 0;
}

int CFileIO::InitRead(DWORD size) {
    Free();
    writeMode_ = 0;
    append_ = 0;
    // A size of 0 still allocates one byte, so the buffer pointer is valid, but bufferSize_ stays
    // 0 and reads ask for nothing.
    buffer_.reset(new (std::nothrow) BYTE[size ? size : 1]);
    if (!buffer_)
        return 0;
    bufferSize_ = size;
    return 1;
}

// No buffer is allocated, so Read and ReadAtMost fail in this mode; ReadInto still works because
// Open also asks for read access.
void CFileIO::InitWrite(int append) {
    Free();
    writeMode_ = 1;
    append_ = append;
}

int CFileIO::Open(const std::wstring& path) {
    Close();
    path_ = path;
    if (writeMode_) {
        // CREATE_NEW fails on an existing file, so one is never overwritten, and OPEN_EXISTING
        // fails on a missing one, so appending never creates a file.
        handle_.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, shared_ ? FILE_SHARE_READ : 0, nullptr,
                                  append_ ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    } else {
        // Windows checks sharing in both directions: a reader must permit writing to open a file
        // that a writer holds, and that writer must permit reading. Both sides therefore need
        // shared access set before Open.
        DWORD share = shared_ ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
        handle_.Reset(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    }
    if (!handle_) {
        lastError_ = ::GetLastError();
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::Open():ERROR %#08x %d %ls\n", lastError_,
                        static_cast<int>(lastError_), path.c_str());
        return 0;
    }
    // The position is set to the end once; later writes move it on by themselves.
    if (writeMode_ && append_)
        return SetFilePointer(0, FILE_END);
    return 1;
}

void CFileIO::Close() {
    handle_.Reset();
}

int CFileIO::Read(const BYTE** data, DWORD* count) {
    return ReadAtMost(bufferSize_, data, count);
}

// The limit is capped by the buffer: 1000 asked of a 256-byte buffer reads at most 256. The
// returned pointer belongs to this object, and the next buffered read overwrites its bytes.
int CFileIO::ReadAtMost(DWORD limit, const BYTE** data, DWORD* count) {
    if (!buffer_ || !ReadInto(buffer_.get(), limit < bufferSize_ ? limit : bufferSize_, count))
        return 0;
    *data = buffer_.get();
    return 1;
}

// The end of the file is a success with a count of 0; only the return value tells it from an
// error.
int CFileIO::ReadInto(BYTE* destination, DWORD size, DWORD* count) {
    *count = 0;
    if (!IsOpen() || !destination)
        return 0;
    DWORD got = 0;
    if (!ReadFile(handle_.Get(), destination, size, &got, nullptr)) {
        lastError_ = ::GetLastError();
        return 0;
    }
    *count = got;
    return 1;
}

int CFileIO::Write(const void* data, DWORD count) {
    if (!data || !IsOpen())
        return 0;
    // Lets Copy pass on the empty read at the end of its source without a special case.
    if (count == 0)
        return 1;
    DWORD written = 0;
    if (!WriteFile(handle_.Get(), data, count, &written, nullptr)) {
        lastError_ = ::GetLastError();
        return 0;
    }
    if (written != count) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::Write():Can't write all data\n");
        return 0;
    }
    return 1;
}

int CFileIO::SetFilePointer(long long offset, DWORD moveMethod) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    if (!IsOpen() || !SetFilePointerEx(handle_.Get(), distance, nullptr, moveMethod)) {
        // On a closed object no system call was made, so a fixed code replaces whatever stale
        // error the thread holds.
        lastError_ = IsOpen() ? ::GetLastError() : ERROR_INVALID_HANDLE;
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::SetFilePointer():ERROR %#08x %d %lld\n", lastError_,
                        static_cast<int>(lastError_), offset);
        return 0;
    }
    return 1;
}

unsigned long long CFileIO::GetFileSize() {
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(handle_.Get(), &size))
        return 0;
    return static_cast<unsigned long long>(size.QuadPart);
}

// Opens without shared access, so a file that is still open for writing elsewhere also gives 0.
unsigned long long CFileIO::GetFileSizeSt(const std::wstring& path) {
    if (path.empty())
        return 0;
    CFileIO file;
    if (!file.InitRead(256)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::GetFileSizeSt() - Source file Init Error %ls\n",
                        path.c_str());
        return 0;
    }
    if (!file.Open(path)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::GetFileSizeSt() - Open Error %ls", path.c_str());
        return 0;
    }
    return file.GetFileSize();
}

void CWriteProgress::Advance(unsigned long long end) {
    {
        // The lock is released before the event is set, so the woken reader need not wait for it.
        handles::Lock lock(lock_);
        end_ = end;
    }
    if (moved_)
        SetEvent(moved_.Get());
}

void CWriteProgress::Finish(bool failed) {
    {
        // Both flags change under one lock, so a reader cannot see a failed writer as one that
        // finished well.
        handles::Lock lock(lock_);
        finished_ = true;
        failed_ = failed;
    }
    if (moved_)
        SetEvent(moved_.Get());
}

// The comparison is strict: at position 100 an end of 100 waits and an end of 101 returns. A
// signal sent before the wait stays set, and several may merge into one, so the loop always
// rereads the state. An auto-reset event wakes one thread, so one reader follows a writer.
bool CWriteProgress::WaitPast(unsigned long long position, unsigned long long* end, bool* finished) {
    for (;;) {
        {
            handles::Lock lock(lock_);
            if (failed_)
                return false;
            if (finished_ || position < end_) {
                *end = end_;
                *finished = finished_;
                return true;
            }
        }
        WaitForSingleObject(moved_.Get(), INFINITE);
    }
}

int CFileIO::Copy(const std::wstring& source,
                  const std::wstring& destination,
                  DWORD blockSize,
                  CWriteProgress* progress) {
    // A reader that follows the copy must hear that it is over, however it ends.
    struct Over {
        // Declared before both files, so on an early return its destructor runs after theirs and
        // the reader hears of the failure once they are closed.
        CWriteProgress* progress;
        bool copied = false;
        ~Over() {
            if (progress)
                progress->Finish(!copied);
        }
    } over{progress};
    if (source.empty() || destination.empty() || !FileExists(source)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::Copy() - Source file not found %ls\n", source.c_str());
        return 0;
    }
    CFileIO in;
    if (!in.InitRead(blockSize)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::Copy() - Source file Init Error %ls\n", source.c_str());
        return 0;
    }
    if (!in.Open(source)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::Copy() - Open Error %ls", source.c_str());
        return 0;
    }
    CFileIO out;
    out.InitWrite(1);
    out.SetSharedAccess(progress != nullptr);
    if (!out.Open(destination)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileIO::Copy() - Open Error %ls", destination.c_str());
        return 0;
    }
    // Published before the first block, so a reader can start at once on the bytes the destination
    // already had.
    unsigned long long end = out.GetFileSize();
    if (progress)
        progress->Advance(end);
    unsigned long long total = 0;
    for (unsigned long long block = 1;; ++block) {
        const BYTE* data = nullptr;
        DWORD got = 0;
        if (!in.Read(&data, &got) || !out.Write(data, got)) {
            PrintLogMessage(kLogDetail, kLogInfo, L"CFileIO::Copy() - Read ERROR");
            return 0;
        }
        if (got == 0) {
            PrintLogMessage(kLogDetail, kLogInfo, L"CFileIO::Copy() - EOF Read %lld Byte %d total %lld", block, 0,
                            total);
            // Closed before the readers hear of the end, so that they find every byte in place.
            out.Close();
            over.copied = true;
            return 1;
        }
        total += got;
        // Reported only after the write succeeded, as an absolute end: 500 bytes already there
        // plus 64 copied gives 564.
        if (progress)
            progress->Advance(end + total);
        PrintLogMessage(kLogDetail, kLogInfo, L"CFileIO::Copy() - Read %lld Byte %d total %lld", block,
                        static_cast<int>(got), total);
    }
}

// Each format must take exactly one wide string, the folder.
int CheckFolder(const std::wstring& folder, const wchar_t* missingFormat, const wchar_t* notAFolderFormat) {
    bool isFile = false;
    if (FolderExists(folder, &isFile))
        return kSuccess;
    if (isFile) {
        PrintLogWithCode(kNotAFolder, kLogNormal, kLogError, notAFolderFormat, folder.c_str());
        return kNotAFolder;
    }
    PrintLogWithCode(kFolderMissing, kLogNormal, kLogError, missingFormat, folder.c_str());
    return kFolderMissing;
}
