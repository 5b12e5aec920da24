// CCheck: verifies one piece without the image: its digest against its info file, and its info file's
// whole-image digest against the hash file.
#pragma once
#include <windows.h>

#include <string>

#include "HarluneExitCode.h"
#include "PieceNaming.h"

class CCheck {
  public:
    // The program uses BlockSize and PieceSize; tests give smaller ones.
    explicit CCheck(DWORD blockSize = BlockSize, unsigned long long pieceSize = PieceSize)
        : blockSize_(blockSize), pieceSize_(pieceSize) {}
    virtual ~CCheck() = default;
    CCheck(const CCheck&) = delete;
    CCheck& operator=(const CCheck&) = delete;

    // 0: the piece is intact; 1: intact and the last of its image; else an error.
    int DoCheck(const std::wstring& hashFilePath, const std::wstring& piecePath);
    // Reads the hash file's text (at most 1024 bytes): 0, 302 when larger, else 901, 903 or 950.
    int ReadHashFile(const std::wstring& path, std::wstring* text);

  private:
    DWORD blockSize_;
    unsigned long long pieceSize_;
    std::wstring piecePath_;
    std::wstring infPath_;
    std::wstring hashFilePath_;
    std::wstring hashFileText_;
    std::wstring baseHash_;
    std::wstring pieceHash_;
    int splitNum_ = 0;
    int index_ = 0;
};
