// CFileHashUtils: the SHA-256 of a file's bytes from an offset to its end, also of a file that another
// thread is still writing (its CWriteProgress tells the hash how far the writer has got).
#pragma once
#include <windows.h>

#include <string>

#include "FileIO.h"
#include "HarluneExitCode.h"

class CFileHashUtils {
  public:
    // 1 with the digest text, or 0 with the text unchanged. An offset at or past the end hashes no bytes.
    // With a writer's progress, the file is read only as far as the writer has got, until it is finished.
    static int CalcFileHash(std::wstring* digest,
                            const std::wstring& path,
                            unsigned long long offset,
                            DWORD blockSize = BlockSize,
                            CWriteProgress* writer = nullptr);
};
