// CFileHashUtils: the SHA-256 of a file's bytes from an offset to its end.
#pragma once
#include <windows.h>

#include <string>

#include "HarluneExitCode.h"

class CFileHashUtils {
  public:
    // 1 with the digest text, or 0 with the text unchanged. An offset at or past the end hashes no bytes.
    static int CalcFileHash(std::wstring* digest,
                            const std::wstring& path,
                            unsigned long long offset,
                            DWORD blockSize = BlockSize);
};
