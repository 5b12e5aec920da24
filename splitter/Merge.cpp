// The merge action: piece 1 starts the work file, each later piece is appended and hashed in place, and the
// last one turns the verified work file into the image.
#include "Merge.h"

#include "FileHashUtils.h"
#include "FileIO.h"
#include "InfFiles.h"
#include "Log.h"
#include "PieceWorker.h"
#include "winutil/Paths.h"

namespace {

// Appends the piece to the work file on this thread while a second thread hashes the work file from the
// offset, reading back only what has been written: the digest that hashing the file after the copy would
// give, with the copy's writing hidden behind the hashing. 0 with the digest, kReadFailed when the append
// failed, kHashFailed when the hashing did.
int AppendAndHash(const std::wstring& piece,
                  const std::wstring& work,
                  unsigned long long offset,
                  DWORD blockSize,
                  std::wstring* digest) {
    auto hash = [&](CWriteProgress* writer) {
        return CFileHashUtils::CalcFileHash(digest, work, offset, blockSize, writer) ? kSuccess : kHashFailed;
    };
    CWriteProgress progress;
    CBackgroundTask hashing;
    const bool threaded = progress.Usable() && hashing.Start([&]() { return hash(&progress); });
    const bool copied = CFileIO::Copy(piece, work, blockSize, threaded ? &progress : nullptr) != 0;
    const int hashed = threaded ? hashing.Join() : (copied ? hash(nullptr) : kHashFailed);
    return copied ? hashed : kReadFailed;
}

}  // namespace

CMerge::CMerge(DWORD blockSize, unsigned long long pieceSize) : blockSize_(blockSize), pieceSize_(pieceSize) {}

int CMerge::DoMerge(const std::wstring& mergeFolder, const std::wstring& piecePath) {
    if (mergeFolder.empty() || piecePath.empty() || blockSize_ == 0 || pieceSize_ == 0)
        return kInternalError;
    piecePath_ = piecePath;
    mergeFolder_ = mergeFolder;
    infPath_ = MakeInfFilePath(piecePath_);
    imagePath_ = MakeMergeFilePath(piecePath_, mergeFolder_, false);
    workPath_ = MakeMergeFilePath(piecePath_, mergeFolder_, true);
    progressPath_ = MakeInfFilePath(workPath_);

    if (!FileExists(piecePath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Merge001 : File not found %ls", piecePath_.c_str());
        return kInputMissing;
    }
    if (!FileExists(infPath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Merge002 - File not found %ls", piecePath_.c_str());
        return kInputMissing;
    }
    int folderResult =
        CheckFolder(mergeFolder_, L"Merge003 : Dir not found %ls", L"Merge004 : Specified dir is not dir %ls");
    if (folderResult != kSuccess)
        return folderResult;
    if (GetFileAttributesW(imagePath_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        PrintLogWithCode(kOutputExists, kLogNormal, kLogError, L"Merge005 : File already exist %ls",
                         imagePath_.c_str());
        return kOutputExists;
    }
    // A count that the piece cannot belong to would leave the merge waiting for a piece that never comes.
    if (!ReadSplitInf(infPath_, &pieceSplitNum_, &pieceIndex_, &pieceBaseHash_, &pieceHash_) ||
        !PieceNumbersPossible(pieceSplitNum_, pieceIndex_, CFileIO::GetFileSizeSt(piecePath_), pieceSize_)) {
        PrintLogWithCode(kInfoReadFailed, kLogNormal, kLogError, L"Merge008 : Inf file read error %ls",
                         infPath_.c_str());
        return kInfoReadFailed;
    }

    int result = CheckOutputNames();
    if (result != kSuccess)
        return result;
    if (pieceIndex_ == 1) {
        PrintLogMessage(kLogNormal, kLogInfo, L"Merge009 : Initial merge start");
        result = InitialMerge();
        if (result != kSuccess) {
            PrintLogMessage(kLogNormal, kLogError, L"Merge010 : Initial merge error");
            return result;
        }
        PrintLogMessage(kLogNormal, kLogInfo, L"Merge011 : Initial merge end");
        if (pieceSplitNum_ == 1) {
            PrintLogMessage(kLogNormal, kLogInfo, L"Merge012 : Final verify start");
            result = FinalVerify();
            if (result != kSuccessLast) {
                PrintLogMessage(kLogNormal, kLogError, L"Merge013 : Final verify error");
                return result;
            }
            PrintLogMessage(kLogNormal, kLogInfo, L"Merge014 : Final verify end");
        }
    } else {
        PrintLogMessage(kLogNormal, kLogInfo, L"Merge015 : Append merge start");
        result = AppendMerge();
        if (result != kSuccess) {
            PrintLogMessage(kLogNormal, kLogError, L"Merge016 : Append merge error");
            return result;
        }
        PrintLogMessage(kLogNormal, kLogInfo, L"Merge017 : Appned merge end");
        if (progressSplitNum_ == pieceIndex_) {
            PrintLogMessage(kLogNormal, kLogInfo, L"Merge018 : Final verify start");
            result = FinalVerify();
            if (result != kSuccessLast) {
                PrintLogMessage(kLogNormal, kLogError, L"Merge019 : Final verify error");
                return result;
            }
            PrintLogMessage(kLogNormal, kLogInfo, L"Merge020 : Final verify end");
        }
    }
    return result;
}

// Every name the merge makes is checked before the work file is written, so that a refusal leaves nothing
// behind: a work file without its progress file would make every rerun fail. The naming gives no name that
// does not fit; the lines name the file as it would be.
int CMerge::CheckOutputNames() {
    const auto wouldBe = [&](bool work) {
        return winutil::JoinPath(mergeFolder_, FileNameOf(MakeMergeFilePath(piecePath_, L".", work)));
    };
    if (workPath_.empty()) {
        PrintLogWithCode(kWorkCopyFailed, kLogNormal, kLogError, L"Merge023 : File file copy error %ls %ls",
                         piecePath_.c_str(), wouldBe(true).c_str());
        return kWorkCopyFailed;
    }
    if (!FitsProfileApi(progressPath_)) {
        PrintLogWithCode(kInfoWriteFailed, kLogNormal, kLogError, L"Merge026 : Inf file write error %ls",
                         progressPath_.c_str());
        return kInfoWriteFailed;
    }
    if (imagePath_.empty()) {
        PrintLogWithCode(kWorkRenameFailed, kLogNormal, kLogError, L"Merge036 : File rename  error %ls",
                         workPath_.c_str());
        return kWorkRenameFailed;
    }
    return kSuccess;
}

int CMerge::InitialMerge() {
    if (GetFileAttributesW(workPath_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        PrintLogWithCode(kOutputExists, kLogNormal, kLogError, L"Merge021 : File already exist %ls", workPath_.c_str());
        return kOutputExists;
    }
    if (GetFileAttributesW(progressPath_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        PrintLogWithCode(kOutputExists, kLogNormal, kLogError, L"Merge022 : File already exist %ls",
                         progressPath_.c_str());
        return kOutputExists;
    }
    if (!CopyFileW(piecePath_.c_str(), workPath_.c_str(), TRUE) || !winutil::ClearReadOnly(workPath_)) {
        PrintLogWithCode(kWorkCopyFailed, kLogNormal, kLogError, L"Merge023 : File file copy error %ls %ls",
                         piecePath_.c_str(), workPath_.c_str());
        return kWorkCopyFailed;
    }
    std::wstring digest;
    if (!CFileHashUtils::CalcFileHash(&digest, workPath_, 0, blockSize_)) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Merge024 : Calc file hash error %ls", workPath_.c_str());
        return kHashFailed;
    }
    if (!SameDigest(digest, pieceHash_)) {
        PrintLogWithCode(kMergePieceHashMismatch, kLogNormal, kLogError, L"Merge025 : Split hash unmatch");
        return kMergePieceHashMismatch;
    }
    if (!WriteMergeInf(pieceBaseHash_, progressPath_, pieceSplitNum_, 1)) {
        // A partial progress file would only fail the next piece with an unreadable file.
        DeleteFileW(progressPath_.c_str());
        PrintLogWithCode(kInfoWriteFailed, kLogNormal, kLogError, L"Merge026 : Inf file write error %ls",
                         progressPath_.c_str());
        return kInfoWriteFailed;
    }
    progressBaseHash_ = pieceBaseHash_;
    progressSplitNum_ = pieceSplitNum_;
    progressMergedIndex_ = 1;
    return kSuccess;
}

int CMerge::AppendMerge() {
    if (!FileExists(progressPath_)) {
        PrintLogWithCode(kMergeProgressMissing, kLogNormal, kLogError, L"Merge027 : File not found %ls",
                         workPath_.c_str());
        return kMergeProgressMissing;
    }
    if (!FileExists(workPath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Merge039 - File not found %ls", workPath_.c_str());
        return kInputMissing;
    }
    if (!ReadMergeInf(progressPath_, &progressBaseHash_, &progressSplitNum_, &progressMergedIndex_) ||
        !MergeNumbersPossible(progressSplitNum_, progressMergedIndex_)) {
        PrintLogWithCode(kInfoReadFailed, kLogNormal, kLogError, L"Merge028 : Inf File read error %ls",
                         progressPath_.c_str());
        return kInfoReadFailed;
    }
    if (!SameDigest(pieceBaseHash_, progressBaseHash_)) {
        PrintLogWithCode(kMergeOtherImage, kLogNormal, kLogError, L"Merge029 : Base hash unmatch");
        return kMergeOtherImage;
    }
    if (pieceIndex_ != progressMergedIndex_ + 1) {
        PrintLogWithCode(kMergeOutOfOrder, kLogNormal, kLogError, L"Merge030 : Unexpected index");
        return kMergeOutOfOrder;
    }
    // The appended piece is hashed back from the work file while it is being appended.
    std::wstring digest;
    unsigned long long offset = (static_cast<unsigned long long>(pieceIndex_) - 1) * pieceSize_;
    int appended = AppendAndHash(piecePath_, workPath_, offset, blockSize_, &digest);
    if (appended == kReadFailed) {
        PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Merge031 : File append error %ls %ls",
                         piecePath_.c_str(), workPath_.c_str());
        return kReadFailed;
    }
    if (appended != kSuccess) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Merge032 : Calc hash error %ls", workPath_.c_str());
        return kHashFailed;
    }
    if (!SameDigest(digest, pieceHash_)) {
        PrintLogWithCode(kMergePieceHashMismatch, kLogNormal, kLogError, L"Merge033 : Split hash unmatch");
        return kMergePieceHashMismatch;
    }
    if (!WriteMergeInf(L"", progressPath_, -1, pieceIndex_)) {
        PrintLogWithCode(kInfoWriteFailed, kLogNormal, kLogError, L"Merge034 : Inf file write error %ls",
                         progressPath_.c_str());
        return kInfoWriteFailed;
    }
    progressMergedIndex_ = pieceIndex_;
    return kSuccess;
}

// The work file is verified before it takes the image's name, so that a file of that name is always the
// image the pieces were cut from.
int CMerge::FinalVerify() {
    std::wstring digest;
    if (!CFileHashUtils::CalcFileHash(&digest, workPath_, 0, blockSize_)) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Merge037 : Calc hash error %ls", workPath_.c_str());
        return kHashFailed;
    }
    if (!SameDigest(digest, pieceBaseHash_)) {
        PrintLogWithCode(kMergeImageHashMismatch, kLogNormal, kLogError, L"Merge038 : Final base hash unmatch");
        return kMergeImageHashMismatch;
    }
    if (GetFileAttributesW(progressPath_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesW(progressPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(progressPath_.c_str())) {
            PrintLogWithCode(kProgressDeleteFailed, kLogNormal, kLogError, L"Merge035 : File delete error %ls",
                             progressPath_.c_str());
            return kProgressDeleteFailed;
        }
    }
    if (!MoveFileW(workPath_.c_str(), imagePath_.c_str())) {
        PrintLogWithCode(kWorkRenameFailed, kLogNormal, kLogError, L"Merge036 : File rename  error %ls",
                         workPath_.c_str());
        return kWorkRenameFailed;
    }
    return kSuccessLast;
}
