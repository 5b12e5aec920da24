// The check action: one piece, its info file and the hash file; nothing is written.
#include "Check.h"

#include "FileHashUtils.h"
#include "FileIO.h"
#include "InfFiles.h"
#include "Log.h"
#include "PieceNaming.h"

namespace {
// This one number is both the read buffer's size and the largest hash file accepted, so a single
// Read can take in the whole file: 1024 bytes pass, 1025 are refused.
constexpr DWORD kHashFileLimit = 1024;
}

// Logs each failure itself, and DoCheck then logs its own line with the exit code. The text is
// assigned only after a good read, so on any failure the caller's string keeps its old value.
int CCheck::ReadHashFile(const std::wstring& path, std::wstring* text) {
    CFileIO file;
    if (!file.InitRead(kHashFileLimit)) {
        PrintLogMessage(kLogNormal, kLogError, L"Check009 : Allocate memory error %ls\n", path.c_str());
        return kOutOfMemory;
    }
    if (!file.Open(path)) {
        PrintLogMessage(kLogNormal, kLogError, L"Check010 : Open Error %ls", path.c_str());
        return kOpenFailed;
    }
    if (file.GetFileSize() > kHashFileLimit) {
        PrintLogMessage(kLogNormal, kLogError, L"Check011 : Invalid hash file %ls", path.c_str());
        return kCheckHashFileTooLarge;
    }
    const BYTE* data = nullptr;
    DWORD count = 0;
    if (!file.Read(&data, &count)) {
        PrintLogMessage(kLogNormal, kLogError, L"Check : Read Error %ls", path.c_str());
        return kReadFailed;
    }
    *text = AnsiBytesToString(count, reinterpret_cast<const char*>(data));
    return kSuccess;
}

// Runs from cheap tests to costly ones: names, existence, the hash file, the info file's numbers,
// and only then the digest over the whole piece. The first failure decides the exit code, so a
// piece with several faults reports just the earliest.
int CCheck::DoCheck(const std::wstring& hashFilePath, const std::wstring& piecePath) {
    if (hashFilePath.empty() || piecePath.empty())
        return kInternalError;
    hashFilePath_ = hashFilePath;
    piecePath_ = piecePath;
    infPath_ = MakeInfFilePath(piecePath_);

    if (!FileExists(piecePath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Check001 : File not found  %ls", piecePath_.c_str());
        return kInputMissing;
    }
    if (!FileExists(hashFilePath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Check002 : File not found  %ls",
                         hashFilePath_.c_str());
        return kInputMissing;
    }
    if (!FileExists(infPath_)) {
        PrintLogWithCode(kInputMissing, kLogNormal, kLogError, L"Check003 : File not found  %ls", infPath_.c_str());
        return kInputMissing;
    }
    // Only the too-large result keeps its own code. Failures to allocate, open or read all leave
    // here as kReadFailed, and the more exact cause is found only in the line ReadHashFile logged.
    int result = ReadHashFile(hashFilePath_, &hashFileText_);
    if (result == kCheckHashFileTooLarge) {
        PrintLogWithCode(kCheckHashFileTooLarge, kLogNormal, kLogError, L"Check : Invalid Hashfile %ls",
                         hashFilePath_.c_str());
        return kCheckHashFileTooLarge;
    }
    if (result != kSuccess) {
        PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Check005 : Read Error %ls", hashFilePath_.c_str());
        return kReadFailed;
    }
    // Numbers that no split can have written (an index past the count, a short piece before the last)
    // would make the check call a piece the last one, or never.
    if (!ReadSplitInf(infPath_, &splitNum_, &index_, &baseHash_, &pieceHash_) ||
        !PieceNumbersPossible(splitNum_, index_, CFileIO::GetFileSizeSt(piecePath_), pieceSize_)) {
        PrintLogWithCode(kInfoReadFailed, kLogNormal, kLogError, L"Check006 : Inf file read error %ls",
                         infPath_.c_str());
        return kInfoReadFailed;
    }
    std::wstring digest;
    // Offset 0 covers the piece from its first byte. No writer is passed, so the hash simply reads
    // until the file ends.
    if (!CFileHashUtils::CalcFileHash(&digest, piecePath_, 0, blockSize_)) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Check007 : Calc file hash error %ls",
                         piecePath_.c_str());
        return kHashFailed;
    }
    if (!SameDigest(digest, pieceHash_)) {
        PrintLogWithCode(kCheckPieceHashMismatch, kLogNormal, kLogError, L"Check008 : Split hash unmatch");
        return kCheckPieceHashMismatch;
    }
    // Reached only when the piece matches its own digest, so a mismatch here means that the piece
    // is intact but its info file and the hash file name different whole-image digests.
    if (!SameDigest(hashFileText_, baseHash_)) {
        PrintLogWithCode(kCheckBaseHashMismatch, kLogNormal, kLogError, L"Check : Base hash unmatch");
        return kCheckBaseHashMismatch;
    }
    // With three pieces, index 3 gives kSuccessLast and index 2 gives kSuccess, so a caller must
    // accept both values as success.
    return index_ == splitNum_ ? kSuccessLast : kSuccess;
}
