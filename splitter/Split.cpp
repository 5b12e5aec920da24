// The split action: one pass over the image hashes all of it and writes the requested pieces; each piece
// is then compared with the image before its info file is written, and the hash file comes last.
#include "Split.h"

#include <cstring>
#include <memory>
#include <new>

#include "Hash.h"
#include "InfFiles.h"
#include "Log.h"
#include "PieceNaming.h"
#include "PieceWorker.h"
#include "RunFiles.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

namespace {

int CheckOutputFolder(const std::wstring& folder) {
    return CheckFolder(folder, L"Split006 : Dir not found %ls", L"Split007 : Specified dir is not dir %ls");
}

// True when the file can be made new: it is made and deleted again at once, on close. The hash file is
// written after every piece, so a name that the system refuses must show before the first one.
bool CanBeMade(const std::wstring& path) {
    handles::UniqueFile probe(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return probe.Valid();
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
    pieceCount_ = static_cast<unsigned>(PieceCountOf(imageSize_, pieceSize_));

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
        std::wstring hashFolder = winutil::FolderOf(hashFilePath_);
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
    return CheckOutputNames();
}

// Every name the run makes is checked before the first piece is written, so that a refusal leaves nothing
// behind: a piece without its info file would make every rerun fail.
int CSplit::CheckOutputNames() {
    for (const CSplitInf& piece : pieces_) {
        if (piece.GetSplitFilePath().empty()) {
            // Named in the line as it would be; the naming gives no name that does not fit.
            const std::wstring name = FileNameOf(MakeSplitFilePath(imagePath_, L".", piece.m_index));
            PrintLogWithCode(kOpenFailed, kLogNormal, kLogError, L"Split015 : Open Error %ls",
                             winutil::JoinPath(splitFolder_, name).c_str());
            return kOpenFailed;
        }
        if (!FitsProfileApi(piece.GetInfFilePath())) {
            PrintLogWithCode(kInfoWriteFailed, kLogNormal, kLogError, L"Split030 : Inf file write error %ls",
                             piece.GetInfFilePath().c_str());
            return kInfoWriteFailed;
        }
    }
    if (hashFilePath_.empty())
        return kSuccess;
    // Not a file of the set (a piece or an info file of any index, by any spelling), not a device, and a
    // name the system makes as a file.
    CRunFiles set;
    set.AddFile(imagePath_);
    set.AddPieces(imagePath_, splitFolder_);
    if (set.Names(hashFilePath_) || NamesDevice(hashFilePath_) || NamesDevice(winutil::FullPath(hashFilePath_)) ||
        !CanBeMade(hashFilePath_)) {
        PrintLogWithCode(kHashFileWriteFailed, kLogNormal, kLogError, L"Split031 : Hash file write error %ls",
                         hashFilePath_.c_str());
        return kHashFileWriteFailed;
    }
    return kSuccess;
}

namespace {

// The image read once, block by block. Every block goes into the whole-image hash on the reading thread;
// the blocks of a requested piece are also written and hashed per piece by two worker threads, one block
// behind the reader, through two buffers that take turns: the reader fills one while the workers still
// use the other.
class CImagePass {
  public:
    CImagePass(const std::wstring& imagePath,
               unsigned long long imageSize,
               DWORD blockSize,
               unsigned long long pieceSize)
        : imagePath_(imagePath), imageSize_(imageSize), blockSize_(blockSize), pieceSize_(pieceSize) {}
    CImagePass(const CImagePass&) = delete;
    CImagePass& operator=(const CImagePass&) = delete;

    int Open();
    // Blocks that belong to no requested piece: only hashed, up to the offset or the image's end.
    int HashUpTo(unsigned long long offset);
    int HashRest() { return HashUpTo(~0ULL); }
    // The piece's blocks, from its start (the reader's position) to its end or the image's.
    int WritePiece(CSplitInf* piece);
    bool ImageEnded() const { return ended_ || position_ >= imageSize_; }
    // From here on only the reader's own buffer is needed.
    void ReleaseSpareBuffer() { spare_.reset(); }
    int ImageDigest(std::wstring* digest);

  private:
    struct Block {
        const BYTE* data = nullptr;
        DWORD count = 0;
    };

    int ReadBlock(Block* block);
    // An empty read ends the image; before its size only something that cut the image short ends it.
    int CheckImageEnd();
    // Adds the block to the whole-image hash and moves past it; a short block must be the image's last.
    int HashBlock(const Block& block);
    // The detail line on where reading goes on, or that it stops.
    void NextBlock();
    int OpenPiece(const CSplitInf& piece);
    // Hands the block to the workers once they are done with the one before.
    int PostPieceBlock(const Block& block, const CSplitInf& piece);
    // Waits for the block in flight; reports a failure of its write or hash.
    int WaitWorkers();
    int EndPiece(CSplitInf* piece);

    const std::wstring& imagePath_;
    const unsigned long long imageSize_;
    const DWORD blockSize_;
    const unsigned long long pieceSize_;
    CFileIO image_;                  // reads into its own buffer: slot 0
    std::unique_ptr<BYTE[]> spare_;  // slot 1, while pieces are written
    CHash imageHash_;
    unsigned long long position_ = 0;  // image offset of the next block
    long long blockNumber_ = 1;
    int slot_ = 0;
    bool ended_ = false;
    // Declared after the buffers: the workers are stopped before the memory they read goes away.
    CFileIO pieceFile_;
    CHash pieceHash_;
    unsigned long long pieceWritten_ = 0;
    CPieceWorker writer_;
    CPieceWorker hasher_;
};

int CImagePass::Open() {
    spare_.reset(new (std::nothrow) BYTE[blockSize_]);
    if (!spare_ || !image_.InitRead(blockSize_)) {
        PrintLogWithCode(kOutOfMemory, kLogNormal, kLogError, L"Split011 : Allocate memory error %ls",
                         imagePath_.c_str());
        return kOutOfMemory;
    }
    if (!image_.Open(imagePath_)) {
        PrintLogWithCode(kOpenFailed, kLogNormal, kLogError, L"Split012 : Open Error %ls", imagePath_.c_str());
        return kOpenFailed;
    }
    pieceFile_.InitWrite(0);
    if (!imageHash_.Init()) {
        PrintLogWithCode(kHashFailed, kLogDetail, kLogError, L"Split : Calc hash initilize error");
        return kHashFailed;
    }
    PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - Current INDEX %d", 1);
    return kSuccess;
}

int CImagePass::HashUpTo(unsigned long long offset) {
    while (!ended_ && position_ < offset) {
        Block block;
        int result = ReadBlock(&block);
        if (result != kSuccess)
            return result;
        if (block.count == 0)
            return CheckImageEnd();
        result = HashBlock(block);
        if (result != kSuccess)
            return result;
        NextBlock();
    }
    return kSuccess;
}

int CImagePass::WritePiece(CSplitInf* piece) {
    const unsigned long long pieceEnd = static_cast<unsigned long long>(piece->m_index) * pieceSize_;
    Block block;
    int result = ReadBlock(&block);
    if (result != kSuccess)
        return result;
    result = OpenPiece(*piece);
    if (result != kSuccess)
        return result;
    for (;;) {
        if (block.count == 0) {
            // The image ends on a block boundary inside the piece.
            result = CheckImageEnd();
            return result != kSuccess ? result : EndPiece(piece);
        }
        result = PostPieceBlock(block, *piece);
        if (result != kSuccess)
            return result;
        result = HashBlock(block);
        if (result != kSuccess)
            return result;
        const bool pieceDone = ended_ || position_ == pieceEnd;
        if (pieceDone) {
            result = EndPiece(piece);
            if (result != kSuccess)
                return result;
        }
        NextBlock();
        if (pieceDone)
            return kSuccess;
        slot_ ^= 1;
        result = ReadBlock(&block);
        if (result != kSuccess)
            return result;
    }
}

int CImagePass::ImageDigest(std::wstring* digest) {
    image_.Close();
    std::wstring text;
    if (!imageHash_.GetHashString(&text)) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split026 : Get Hash String Error %ls",
                         imagePath_.c_str());
        return kHashFailed;
    }
    PrintLogMessage(kLogNormal, kLogInfo, L"Split025 : Base Hash %ls", text.c_str());
    *digest = text;
    return kSuccess;
}

int CImagePass::ReadBlock(Block* block) {
    // The workers only ever hold the other slot's block: each post waits for the one before.
    int readOk = 0;
    if (slot_ == 0 || !spare_) {
        readOk = image_.Read(&block->data, &block->count);
    } else {
        block->data = spare_.get();
        readOk = image_.ReadInto(spare_.get(), blockSize_, &block->count);
    }
    if (!readOk) {
        WaitWorkers();
        PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split013 : Read ERROR %ls", imagePath_.c_str());
        return kReadFailed;
    }
    PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - READ size %d", static_cast<int>(block->count));
    return kSuccess;
}

int CImagePass::CheckImageEnd() {
    ended_ = true;
    if (position_ < imageSize_) {
        WaitWorkers();
        PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split020 : Unexpected read length %d %ls", 0,
                         imagePath_.c_str());
        return kReadFailed;
    }
    return kSuccess;
}

int CImagePass::HashBlock(const Block& block) {
    if (!imageHash_.AddData(block.count, block.data)) {
        WaitWorkers();
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split017 : Calc hash AddData error %ls",
                         imagePath_.c_str());
        return kHashFailed;
    }
    if (block.count < blockSize_) {
        if (position_ + blockSize_ <= imageSize_) {
            WaitWorkers();
            PrintLogWithCode(kReadFailed, kLogNormal, kLogError, L"Split020 : Unexpected read length %d %ls",
                             static_cast<int>(block.count), imagePath_.c_str());
            return kReadFailed;
        }
        ended_ = true;
    }
    position_ += blockSize_;
    return kSuccess;
}

void CImagePass::NextBlock() {
    if (ended_) {
        PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - exit READ loop");
        return;
    }
    ++blockNumber_;
    PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - Current INDEX %d",
                    static_cast<int>(position_ / pieceSize_ + 1));
}

int CImagePass::OpenPiece(const CSplitInf& piece) {
    PrintLogMessage(kLogNormal, kLogInfo, L"Split014 : START INDEX %d  POS = %lld", piece.m_index,
                    static_cast<long long>(position_));
    if (!pieceFile_.Open(piece.GetSplitFilePath())) {
        PrintLogWithCode(kOpenFailed, kLogNormal, kLogError, L"Split015 : Open Error %ls",
                         piece.GetSplitFilePath().c_str());
        return kOpenFailed;
    }
    if (!pieceHash_.Init()) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split016 : Calc hash initilize error %ls",
                         piece.GetSplitFilePath().c_str());
        return kHashFailed;
    }
    pieceWritten_ = 0;
    return kSuccess;
}

int CImagePass::PostPieceBlock(const Block& block, const CSplitInf& piece) {
    int result = WaitWorkers();
    if (result != kSuccess)
        return result;
    PrintLogMessage(kLogDetail, kLogInfo, L"CSplit::DoSplit() - %d INDEX %d POS = %lld write to file",
                    static_cast<int>(blockNumber_), piece.m_index, static_cast<long long>(position_));
    writer_.Post(&pieceFile_, nullptr, block.data, block.count);
    hasher_.Post(nullptr, &pieceHash_, block.data, block.count);
    pieceWritten_ += block.count;
    return kSuccess;
}

int CImagePass::WaitWorkers() {
    int written = writer_.Wait();
    int hashed = hasher_.Wait();
    if (written != kSuccess) {
        PrintLogWithCode(kWriteFailed, kLogNormal, kLogError, L"Split018 : Write Error %ls", pieceFile_.Path().c_str());
        return written;
    }
    if (hashed != kSuccess) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split019 : Calc hash AddData error %ls",
                         pieceFile_.Path().c_str());
    }
    return hashed;
}

int CImagePass::EndPiece(CSplitInf* piece) {
    int result = WaitWorkers();
    if (result != kSuccess)
        return result;
    PrintLogMessage(kLogNormal, kLogInfo, L"Split021 : END INDEX %d  NEXTPOS = %lld", piece->m_index,
                    static_cast<long long>(position_));
    pieceFile_.Close();
    std::wstring digest;
    if (!pieceHash_.GetHashString(&digest)) {
        PrintLogWithCode(kHashFailed, kLogNormal, kLogError, L"Split024 : Get Hash String Error %ls",
                         pieceFile_.Path().c_str());
        return kHashFailed;
    }
    piece->SetHash(digest);
    piece->m_size = pieceWritten_;
    PrintLogMessage(kLogNormal, kLogInfo, L"Split022 : Sprit file size = %lld", static_cast<long long>(pieceWritten_));
    PrintLogMessage(kLogNormal, kLogInfo, L"Split023 : Sprit Hash %ls", digest.c_str());
    pieceHash_.Release();
    return kSuccess;
}

}  // namespace

// The split pass in the order of the image: the blocks before the first requested piece are only hashed;
// the requested pieces are written; when the image goes on after them, the written pieces are verified on
// a thread of their own (with two half-size buffers, the spare one given back) while the rest is only
// hashed.
int CSplit::SplitPass(std::wstring* imageDigest, CBackgroundTask* verification) {
    CImagePass pass(imagePath_, imageSize_, blockSize_, pieceSize_);
    int result = pass.Open();
    if (result == kSuccess)
        result = pass.HashUpTo((start_ - 1ULL) * pieceSize_);
    for (size_t i = 0; result == kSuccess && i < pieces_.size(); ++i)
        result = pass.WritePiece(&pieces_[i]);
    if (result != kSuccess)
        return result;
    if (!pass.ImageEnded()) {
        pass.ReleaseSpareBuffer();
        // Its lines wait until the image's digest is logged, in the order the work is described. Without a
        // thread the pieces are verified after the pass.
        verification->Start([this]() {
            HoldLogOfThisThread();
            return VerifyPieces(blockSize_ / 2 ? blockSize_ / 2 : 1);
        });
    }
    result = pass.HashRest();
    if (result != kSuccess)
        return result;
    return pass.ImageDigest(imageDigest);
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
