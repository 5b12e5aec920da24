// Hashes a file, or its tail from an offset, in blocks through one buffer; a file still being written is
// followed up to where its writer has got.
#include "FileHashUtils.h"

#include "FileIO.h"
#include "Hash.h"
#include "Log.h"

// Opens the file through CFileIO, moves to the offset and feeds each block to a CHash until a read
// returns no bytes. With a writer, every round first asks WaitPast how far the file reaches and
// trims the read to that point; once the writer has finished, full blocks are read to the real
// end. If the writer reports failure, the hash is abandoned. The caller's digest is assigned as
// the last step, after everything else has succeeded.
int CFileHashUtils::CalcFileHash(std::wstring* digest,
                                 const std::wstring& path,
                                 unsigned long long offset,
                                 DWORD blockSize,
                                 CWriteProgress* writer) {
    if (path.empty())
        return 0;
    if (!FileExists(path)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileHashUtils::CalcFileHash() - Source file not found %ls\n",
                        path.c_str());
        return 0;
    }
    CFileIO file;
    // The writer keeps its handle open while this one reads.
    file.SetSharedAccess(writer != nullptr);
    if (!file.InitRead(blockSize)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileHashUtils::CalcFileHash() - Source file Init Error %ls\n",
                        path.c_str());
        return 0;
    }
    if (!file.Open(path)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileHashUtils::CalcFileHash() - Open Error %ls", path.c_str());
        return 0;
    }
    // Windows accepts a position beyond the end of a file, so a large offset does not fail here;
    // the first read then returns no bytes.
    if (offset != 0 && !file.SetFilePointer(static_cast<long long>(offset), FILE_BEGIN)) {
        PrintLogMessage(kLogDetail, kLogError, L"CFileHashUtils::CalcFileHash() - SetFilePointer Failed");
        return 0;
    }
    CHash hash;
    if (!hash.Init()) {
        PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash()) - Hash Initilize Error");
        return 0;
    }
    unsigned long long total = 0;
    // Counts from 1 and includes the final empty read: a file of two blocks logs its end as read
    // 3.
    long long reads = 1;
    for (;; ++reads) {
        DWORD want = blockSize;
        bool complete = true;
        if (writer) {
            unsigned long long end = 0;
            // The position is absolute in the file, while total counts only the bytes hashed since
            // the offset, hence the sum.
            if (!writer->WaitPast(offset + total, &end, &complete))
                return 0;
            // With offset 100, 50 bytes hashed and an end of 180, 30 bytes are there, so a 64-byte
            // block is cut to 30 and a 16-byte block stays whole. The cast cannot lose bits,
            // because the difference is smaller than want.
            if (!complete && end - (offset + total) < want)
                want = static_cast<DWORD>(end - (offset + total));
        }
        const BYTE* data = nullptr;
        DWORD got = 0;
        // Before the writer is done, every byte it reported is there: an empty read is a failure.
        if (!file.ReadAtMost(want, &data, &got) || (got == 0 && !complete)) {
            PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash() - Read ERROR");
            return 0;
        }
        // An empty read gets this far only when there is no writer or the writer has finished, so
        // it is the true end of the file.
        if (got == 0)
            break;
        if (!hash.AddData(got, data)) {
            PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash() - Add Hash Data Error %ls",
                            path.c_str());
            return 0;
        }
        total += got;
        PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash() - Read %lld Byte %d total %lld", reads,
                        static_cast<int>(got), total);
    }
    PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash() - EOF Read %lld Byte %d total %lld", reads,
                    0, total);
    std::wstring text;
    if (!hash.GetHashString(&text)) {
        PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash() - Get Hash String Error %ls",
                        path.c_str());
        return 0;
    }
    PrintLogMessage(kLogDetail, kLogInfo, L"CFileHashUtils::CalcFileHash() - Get Hash String %ls", text.c_str());
    *digest = text;
    return 1;
}
