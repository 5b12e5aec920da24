// CMerge: rebuilds an image from its pieces, one piece per run in ascending order, checking every step
// against the SHA-256 digests of the pieces' info files.
#pragma once
#include <windows.h>

#include <string>

#include "HarluneExitCode.h"
#include "PieceNaming.h"

class CMerge {
  public:
    explicit CMerge(DWORD blockSize = BlockSize, unsigned long long pieceSize = PieceSize);
    virtual ~CMerge() = default;
    CMerge(const CMerge&) = delete;
    CMerge& operator=(const CMerge&) = delete;

    // 0: the piece was merged and more are to come; 1: the image was rebuilt and verified; else an error.
    int DoMerge(const std::wstring& mergeFolder, const std::wstring& piecePath);
    int InitialMerge();
    int AppendMerge();
    // 1 when the work file holds the image; only then is it given the image's name.
    int FinalVerify();

  private:
    // The names of the work, progress and image files, before anything is written.
    int CheckOutputNames();

    DWORD blockSize_;
    unsigned long long pieceSize_;
    std::wstring piecePath_;
    std::wstring infPath_;
    std::wstring mergeFolder_;
    std::wstring workPath_;
    std::wstring progressPath_;
    std::wstring imagePath_;
    std::wstring pieceBaseHash_;
    std::wstring pieceHash_;
    int pieceSplitNum_ = 0;
    int pieceIndex_ = 0;
    std::wstring progressBaseHash_;
    int progressSplitNum_ = 0;
    int progressMergedIndex_ = 0;
};
