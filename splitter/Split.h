// CSplit: cuts an image into pieces, writes the requested pieces with their info files after verifying
// each against the image, and last the whole image's hash file.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "FileIO.h"
#include "HarluneExitCode.h"
#include "PieceNaming.h"

class CBackgroundTask;

// One requested piece of a split.
class CSplitInf {
  public:
    CSplitInf() = default;
    virtual ~CSplitInf() = default;
    CSplitInf(const CSplitInf&) = default;
    CSplitInf& operator=(const CSplitInf&) = default;

    std::wstring GetHash() const { return hash_; }
    void SetHash(const std::wstring& hash) { hash_ = hash; }
    std::wstring GetSplitFilePath() const { return splitFilePath_; }
    void SetSplitFilePath(const std::wstring& path) { splitFilePath_ = path; }
    std::wstring GetInfFilePath() const { return infFilePath_; }
    void SetInfFilePath(const std::wstring& path) { infFilePath_ = path; }

    int m_index = 0;
    unsigned long long m_size = 0;

  private:
    std::wstring hash_;
    std::wstring splitFilePath_;
    std::wstring infFilePath_;
};

class CSplit {
  public:
    // The program always uses BlockSize and PieceSize; tests give smaller ones (the block must divide the
    // piece).
    explicit CSplit(DWORD blockSize = BlockSize, unsigned long long pieceSize = PieceSize);
    virtual ~CSplit() = default;
    CSplit(const CSplit&) = delete;
    CSplit& operator=(const CSplit&) = delete;

    int DoSplit(const std::wstring& imagePath,
                const std::vector<unsigned>& indexes,
                const std::wstring& splitFolder,
                const std::wstring& hashFilePath);
    int PrepareSplit();
    // Compares a piece with the image from the offset, through two buffers of bufferSize bytes (0: the
    // block size).
    int VerifyData(const std::wstring& imagePath,
                   unsigned long long offset,
                   unsigned long long expectedSize,
                   const std::wstring& piecePath,
                   DWORD bufferSize = 0);
    // Creates the hash file new: the digest in ANSI and one 0 byte. A file that could not be written in
    // full is deleted again, so that its presence always means a finished split.
    int WriteBaseHash(const std::wstring& path, const std::wstring& digest);
    int WriteBaseHash(const std::wstring& path, const std::wstring& digest, CFileIO& file);

    const std::vector<CSplitInf>& Pieces() const { return pieces_; }
    unsigned PieceCount() const { return pieceCount_; }

  private:
    // The names of the pieces, their info files and the hash file, before anything is written.
    int CheckOutputNames();
    int SplitPass(std::wstring* imageDigest, CBackgroundTask* verification);
    int VerifyPieces(DWORD bufferSize);

    DWORD blockSize_;
    unsigned long long pieceSize_;
    std::wstring imagePath_;
    std::vector<unsigned> indexes_;
    unsigned start_ = 0;
    unsigned end_ = 0;
    std::wstring splitFolder_;
    std::wstring hashFilePath_;
    unsigned long long imageSize_ = 0;
    unsigned pieceCount_ = 0;
    std::vector<CSplitInf> pieces_;
};
