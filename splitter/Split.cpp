// The split action: one pass over the image hashes all of it and writes the requested pieces; each piece
// is then compared with the image before its info file is written, and the hash file comes last.
#include "Split.h"

#include <cstring>
#include <memory>
#include <new>

#include "Hash.h"
#include "InfFiles.h"
#include "Log.h"
#include "PieceWorker.h"

namespace {

// The folder part of a path; empty when the path names no folder (the current one).
std::wstring FolderOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return std::wstring();
    // "X:\name" keeps the root's backslash: "X:" alone would be the drive's current folder.
    if (cut == 2 && path[1] == L':')
        return path.substr(0, 3);
    return path.substr(0, cut);
}

int CheckOutputFolder(const std::wstring& folder) {
    bool isFile = false;
    if (FolderExists(folder, &isFile))
        return kSuccess;
    if (isFile) {
        PrintLogWithCode(kNotAFolder, kLogNormal, kLogError, L"Split007 : Specified dir is not dir %ls", folder.c_str());
        return kNotAFolder;
    }
    PrintLogWithCode(kFolderMissing, kLogNormal, kLogError, L"Split006 : Dir not found %ls", folder.c_str());
    return kFolderMissing;
}

}  // namespace

CSplit::CSplit(DWORD blockSize, unsigned long long pieceSize) : blockSize_(blockSize), pieceSize_(pieceSize) {}

int CSplit::PrepareSplit() {
    if (!FileExists(imagePath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Split001 : File not found %ls", imagePath_.c_str());
        return kInputMissing;
    }
    imageSize_ = CFileIO::GetFileSizeSt(imagePath_);
    if (imageSize_ == 0) {
        PrintLogWithCode(kImageEmpty, kLogNormal, kLogError, L"Split002 : File size is 0 %ls", imagePath_.c_str());
        return kImageEmpty;
    }
    pieceCount_ = static_cast<unsigned>((imageSize_ + pieceSize_ - 1) / pieceSize_);

    if (indexes_.size() == 1) {
        start_ = indexes_[0] == 0 ? 1 : indexes_[0];
        end_ = indexes_[0] == 0 ? pieceCount_ : indexes_[0];
    } else if (indexes_.size() == 2) {
        start_ = indexes_[0];
        end_ = indexes_[1];
    } else {
        PrintLogWithCode(kInternalError, kLogNormal, kLogError, L"Split003 : Invalid index array %d",
                         static_cast<int>(indexes_.size()));
        return kInternalError;
    }
    if (start_ < 1 || start_ > pieceCount_ || end_ < 1 || end_ > pieceCount_) {
        if (indexes_.size() == 1) {
            PrintLogWithCode(kIndexOutOfRange, kLogNormal, kLogError, L"Split003 : Split Index out of Range %d\n",
                             static_cast<int>(indexes_[0]));
        } else {
            PrintLogWithCode(kIndexOutOfRange, kLogNormal, kLogError, L"Split005 : Split Index out of Range %d\n",
                             static_cast<int>(indexes_[0]));
        }
        return kIndexOutOfRange;
    }
    if (end_ < start_)
        std::swap(start_, end_);

    int folderResult = CheckOutputFolder(splitFolder_);
    if (folderResult != kSuccess)
        return folderResult;
    if (!hashFilePath_.empty() && FileExists(hashFilePath_)) {
        PrintLogWithCode(kOutputExists, kLogNormal, kLogError, L"Split008 : File already exist %ls",
                         hashFilePath_.c_str());
        return kOutputExists;
    }
    if (!hashFilePath_.empty()) {
        // Its folder is checked with the other outputs, so that a missing one stops the run before any
        // piece is written rather than after all of them.
        std::wstring hashFolder = FolderOf(hashFilePath_);
        if (!hashFolder.empty()) {
            int folderResult = CheckOutputFolder(hashFolder);
            if (folderResult != kSuccess)
                return folderResult;
        }
    }
    pieces_.clear();
    for (unsigned i = start_; i <= end_; ++i) {
        CSplitInf piece;
        piece.m_index = static_cast<int>(i);
        piece.SetSplitFilePath(MakeSplitFilePath(imagePath_, splitFolder_, i));
        piece.SetInfFilePath(MakeInfFilePath(piece.GetSplitFilePath()));
        if (FileExists(piece.GetSplitFilePath())) {
            PrintLogWithCode(kOutputExists, kLogNormal, kLogError, L"Split009 : File already exist %ls",
                             piece.GetSplitFilePath().c_str());
            return kOutputExists;
        }
        if (FileExists(piece.GetInfFilePath())) {
            PrintLogWithCode(kOutputExists, kLogNormal, kLogError, L"Split010 : File already exist %ls",
                             piece.GetInfFilePath().c_str());
            return kOutputExists;
        }
        pieces_.push_back(piece);
        if (i == end_)
            break;  // the end may be the largest unsigned value
    }
    return kSuccess;
}

// Reads the image once: every block goes into the whole-image hash, and the blocks of the requested pieces
// are also written and hashed per piece by two worker threads, one block behind the reader. Two block
// buffers alternate so that the reader fills one while the workers still use the other. When the last
// requested piece is complete and the image goes on, the pieces are verified on a third thread while the
// rest of the image is only hashed, with one block buffer and two half-size ones for the verification.
int CSplit::SplitPass(std::wstring* imageDigest, CBackgroundTask* verification) {
    CFileIO image;
    std::unique_ptr<BYTE[]> spare(new (std::nothrow) BYTE[blockSize_]);
    if (!spare || !image.InitRead(blockSize_)) {
        PrintLogWithCode(kOutOfMemory, kLogNormal, kLogError, L"Split011 : Allocate memory error %ls",
                         imagePath_.c_str());
        return kOutOfMemory;
    }
    if (!image.Open(imagePath_)) {
        PrintLogWithCode(kOpenFailed, kLogNormal, kLogError, L"Split012 : Open Error %ls", imagePath_.c_str());
        return kOpenFailed;
    }
    CFileIO pieceFile;
    pieceFile.InitWrite(0);
    CHash wholeHash;
    if (!wholeHash.Init()) {
        PrintLogWithCode(kHashFailed, kLogDetail, kLogError, L"Split : Calc hash initilize error");
        return kHashFailed;
    }
    CHash pieceHash;
    CPieceWorker writer;
    CPieceWorker hasher;
    int inFlightSlot = -1;  // the buffer that the workers may still be reading
    auto waitWorkers = [&]() -> int {
        int written = writer.Wait();
        int hashed = hasher.Wait();
        inFlightSlot = -1;
        if (written != kSuccess) {
            PrintLogWithCode(kWriteFailed, kLogNormal, kLogError, L"Split018 : Write Error %ls",
                             pieceFile.Path().c_str());
            return written;
        }
        if (hashed != kSuccess) {
            PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split019 : Calc hash AddData error %ls",
                             pieceFile.Path().c_str());
        }
        return hashed;
    };

    unsigned current = start_;
    size_t listPos = 0;
    bool pieceOpen = false;
    bool allWritten = false;  // the end piece is complete; the rest of the image is only hashed
    unsigned long long written = 0;
    unsigned long long position = 0;
    long long blockNumber = 1;
    unsigned long long blockPiece = 1;
    int slot = 0;

    auto endPiece = [&]() -> int {
        int result = waitWorkers();
        if (result != kSuccess)
            return result;
        PrintLogMessage(kLogNormal, kLogInfo, L"Split021 : END INDEX %d  NEXTPOS = %lld", static_cast<int>(current),
                        static_cast<long long>(position));
        pieceFile.Close();
        std::wstring digest;
        if (!pieceHash.GetHashString(&digest)) {
            PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split024 : Get Hash String Error %ls",
                             pieceFile.Path().c_str());
            return kHashFailed;
        }
        pieces_[listPos].SetHash(digest);
        pieces_[listPos].m_size = written;
        PrintLogMessage(kLogNormal, kLogInfo, L"Split022 : Sprit file size = %lld", static_cast<long long>(written));
        PrintLogMessage(kLogNormal, kLogInfo, L"Split023 : Sprit Hash %ls", digest.c_str());
        pieceHash.Release();
        pieceOpen = false;
        if (current < end_) {
            ++current;
            ++listPos;
        } else {
            allWritten = true;
        }
        return kSuccess;
    };

    PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - Current INDEX %d", 1);
    for (;;) {
        if (inFlightSlot == slot) {
            int result = waitWorkers();
            if (result != kSuccess)
                return result;
        }
        const BYTE* data = nullptr;
        DWORD got = 0;
        int readOk = 0;
        if (slot == 0) {
            readOk = image.Read(&data, &got);
        } else {
            data = spare.get();
            readOk = image.ReadInto(spare.get(), blockSize_, &got);
        }
        if (!readOk) {
            waitWorkers();
            PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split013 : Read ERROR %ls", imagePath_.c_str());
            return kReadFailed;
        }
        PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - READ size %d", static_cast<int>(got));

        unsigned long long pieceStart = (current - 1ULL) * pieceSize_;
        if (!allWritten && !pieceOpen && position == pieceStart) {
            PrintLogMessage(kLogNormal, kLogInfo, L"Split014 : START INDEX %d  POS = %lld", static_cast<int>(current),
                            static_cast<long long>(position));
            if (!pieceFile.Open(pieces_[listPos].GetSplitFilePath())) {
                PrintLogWithCode(kOpenFailed, kLogNormal, kLogError, L"Split015 : Open Error %ls",
                                 pieces_[listPos].GetSplitFilePath().c_str());
                return kOpenFailed;
            }
            if (!pieceHash.Init()) {
                PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split016 : Calc hash initilize error %ls",
                                 pieces_[listPos].GetSplitFilePath().c_str());
                return kHashFailed;
            }
            pieceOpen = true;
            written = 0;
        }

        if (got == 0) {
            // The image ends on a block boundary; before its size it ends only when something cut it short.
            if (position < imageSize_) {
                waitWorkers();
                PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split020 : Unexpected read length %d %ls", 0,
                                 imagePath_.c_str());
                return kReadFailed;
            }
            if (pieceOpen) {
                int result = endPiece();
                if (result != kSuccess)
                    return result;
            }
            break;
        }

        bool ownBlock = pieceOpen && blockPiece == current;
        if (ownBlock) {
            int result = waitWorkers();
            if (result != kSuccess)
                return result;
            PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - %d INDEX %d POS = %lld write to file",
                            static_cast<int>(blockNumber), static_cast<int>(current), static_cast<long long>(position));
            writer.Post(&pieceFile, nullptr, data, got);
            hasher.Post(nullptr, &pieceHash, data, got);
            inFlightSlot = slot;
            written += got;
        }
        if (!wholeHash.AddData(got, data)) {
            waitWorkers();
            PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split017 : Calc hash AddData error %ls",
                             imagePath_.c_str());
            return kHashFailed;
        }
        bool endOfImage = false;
        if (got < blockSize_) {
            if (position + blockSize_ <= imageSize_) {
                waitWorkers();
                PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split020 : Unexpected read length %d %ls",
                                 static_cast<int>(got), imagePath_.c_str());
                return kReadFailed;
            }
            endOfImage = true;
        }
        position += blockSize_;
        if (ownBlock && (position == current * pieceSize_ || endOfImage)) {
            int result = endPiece();
            if (result != kSuccess)
                return result;
            if (allWritten && !endOfImage && position < imageSize_) {
                // Only the reader's own buffer is needed from here on. Without a thread the pieces are
                // verified after the pass.
                spare.reset();
                // Its lines wait until the image's digest is logged, in the order the work is described.
                verification->Start([this]() {
                    HoldLogOfThisThread();
                    return VerifyPieces(blockSize_ / 2 ? blockSize_ / 2 : 1);
                });
            }
        }
        if (endOfImage) {
            PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - exit READ loop");
            break;
        }
        ++blockNumber;
        blockPiece = position / pieceSize_ + 1;
        PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - Current INDEX %d", static_cast<int>(blockPiece));
        slot = allWritten ? 0 : slot ^ 1;
    }
    int result = waitWorkers();
    if (result != kSuccess)
        return result;
    image.Close();
    std::wstring digest;
    if (!wholeHash.GetHashString(&digest)) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split026 : Get Hash String Error %ls",
                         imagePath_.c_str());
        return kHashFailed;
    }
    PrintLogMessage(kLogNormal, kLogInfo, L"Split025 : Base Hash %ls", digest.c_str());
    *imageDigest = digest;
    return kSuccess;
}

int CSplit::VerifyPieces(DWORD bufferSize) {
    for (const CSplitInf& piece : pieces_) {
        PrintLogMessage(kLogNormal, kLogInfo, L"Split027 : Verify Data Start Index = %d", piece.m_index);
        int result = VerifyData(imagePath_, (piece.m_index - 1ULL) * pieceSize_, piece.m_size, piece.GetSplitFilePath(),
                                bufferSize);
        if (result != kSuccess) {
            PrintLogWithCode(result, kLogNormal, kLogError, L"Split028 : VerifyData Error");
            return result;
        }
        PrintLogMessage(kLogNormal, kLogInfo, L"Split029 : Verify Data Success");
    }
    return kSuccess;
}

int CSplit::DoSplit(const std::wstring& imagePath,
                    const std::vector<unsigned>& indexes,
                    const std::wstring& splitFolder,
                    const std::wstring& hashFilePath) {
    if (imagePath.empty() || splitFolder.empty() || blockSize_ == 0 || pieceSize_ == 0 ||
        pieceSize_ % blockSize_ != 0) {
        return kInternalError;
    }
    imagePath_ = imagePath;
    indexes_ = indexes;
    splitFolder_ = splitFolder;
    hashFilePath_ = hashFilePath;
    int result = PrepareSplit();
    if (result != kSuccess)
        return result;

    std::wstring imageDigest;
    // Declared before the verification, so that its held lines are written after it has ended, on every path.
    struct HeldLines {
        ~HeldLines() { ReleaseHeldLog(); }
    } heldLines;
    CBackgroundTask verification;
    result = SplitPass(&imageDigest, &verification);
    if (result != kSuccess)
        return result;
    // Every piece is verified before any info file is written.
    result = verification.Started() ? verification.Join() : VerifyPieces(blockSize_);
    ReleaseHeldLog();
    if (result != kSuccess)
        return result;

    for (const CSplitInf& piece : pieces_) {
        if (!WriteSplitInf(imageDigest, static_cast<int>(pieceCount_), piece.m_index, piece.GetHash(),
                           piece.GetInfFilePath())) {
            // A half-written info file would pass for a finished piece with the wizard, which checks only
            // that it exists.
            DeleteFileW(piece.GetInfFilePath().c_str());
            PrintLogWithCode(kInfoWriteFailed, kLogNormal, kLogError, L"Split030 : Inf file write error %ls",
                             piece.GetInfFilePath().c_str());
            return kInfoWriteFailed;
        }
    }
    if (!hashFilePath_.empty() && WriteBaseHash(hashFilePath_, imageDigest) != kSuccess) {
        PrintLogWithCode(kHashFileWriteFailed, kLogNormal, kLogError, L"Split031 : Hash file write error %ls",
                         hashFilePath_.c_str());
        return kHashFileWriteFailed;
    }
    return kSuccess;
}

int CSplit::VerifyData(const std::wstring& imagePath,
                       unsigned long long offset,
                       unsigned long long expectedSize,
                       const std::wstring& piecePath,
                       DWORD bufferSize) {
    if (piecePath.empty())
        return kInternalError;
    if (bufferSize == 0)
        bufferSize = blockSize_;
    CFileIO image;
    if (!image.InitRead(bufferSize)) {
        PrintLogWithCode(kOutOfMemory, kLogNormal, kLogError, L"Split032 : Allocate memory error %ls",
                         imagePath.c_str());
        return kOutOfMemory;
    }
    if (!image.Open(imagePath)) {
        PrintLogMessage(kLogNormal, kLogError, L"Split033 : Open Error %ls", imagePath.c_str());
        return kOpenFailed;
    }
    CFileIO piece;
    if (!piece.InitRead(bufferSize)) {
        PrintLogWithCode(kOutOfMemory, kLogNormal, kLogError, L"Split034 : Allocate memory error %ls",
                         piecePath.c_str());
        return kOutOfMemory;
    }
    if (!piece.Open(piecePath)) {
        PrintLogWithCode(kOpenFailed, kLogNormal, kLogError, L"Split035 : Open Error %ls", piecePath.c_str());
        return kOpenFailed;
    }
    if (!image.SetFilePointer(static_cast<long long>(offset), FILE_BEGIN)) {
        PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split036 : SetFilePointer Failed %ls",
                         imagePath.c_str());
        return kReadFailed;
    }
    unsigned long long total = 0;
    for (int block = 1;; ++block) {
        const BYTE* imageData = nullptr;
        DWORD imageCount = 0;
        if (!image.Read(&imageData, &imageCount)) {
            PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split037 : Read ERROR %ls", imagePath.c_str());
            return kReadFailed;
        }
        const BYTE* pieceData = nullptr;
        DWORD pieceCount = 0;
        if (!piece.Read(&pieceData, &pieceCount)) {
            PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split038 : Read ERROR %ls", piecePath.c_str());
            return kReadFailed;
        }
        if (imageCount == 0) {
            if (pieceCount == 0)
                break;
            PrintLogWithCode(kPieceWrongSize, kLogNormal, kLogError,
                             L"Split039 : Invalid split file size(Wim file EOF)");
            return kPieceWrongSize;
        }
        if (pieceCount == 0)
            break;
        if (imageCount != pieceCount || std::memcmp(imageData, pieceData, pieceCount) != 0) {
            PrintLogWithCode(kPieceDiffers, kLogNormal, kLogError, L"Split040 : Byte Compare ERROR");
            return kPieceDiffers;
        }
        total += pieceCount;
        PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::VerifyData() - Read %d Byte %d total %lld", block,
                        static_cast<int>(pieceCount), static_cast<long long>(total));
    }
    PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::VerifyData() - EOF");
    if (total != expectedSize) {
        PrintLogWithCode(kPieceWrongSize, kLogNormal, kLogError, L"Split : Invalid split file size %lld",
                         static_cast<long long>(total));
        return kPieceWrongSize;
    }
    return kSuccess;
}

int CSplit::WriteBaseHash(const std::wstring& path, const std::wstring& digest) {
    CFileIO file;
    return WriteBaseHash(path, digest, file);
}

int CSplit::WriteBaseHash(const std::wstring& path, const std::wstring& digest, CFileIO& file) {
    if (digest.empty())
        return kInternalError;
    file.InitWrite(0);
    if (!file.Open(path)) {
        PrintLogMessage(kLogDetail, kLogError, L"CSplit::WriteBaseHash() - Open Error %ls", path.c_str());
        return kOpenFailed;
    }
    std::string bytes = StringToAnsiBytes(digest);
    const char zero = '\0';
    if (!file.Write(bytes.data(), static_cast<DWORD>(bytes.size())) || !file.Write(&zero, 1)) {
        PrintLogMessage(kLogDetail, kLogError, L"CSplit::WriteBaseHash() - Write Error %ls", path.c_str());
        file.Close();
        DeleteFileW(path.c_str());
        return kWriteFailed;
    }
    file.Close();
    return kSuccess;
}
