// hashbench hash <file> | copy <source> <destination>: the benchmark's reference work done with Harlune's
// own services: the SHA-256 of a whole file (same provider, same blocks), or a block copy to a new file.
#include <windows.h>

#include <cstdio>
#include <string>

#include "FileHashUtils.h"
#include "FileIO.h"

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"hash") {
        std::wstring digest;
        if (!CFileHashUtils::CalcFileHash(&digest, argv[2], 0)) {
            std::fprintf(stderr, "hashbench: cannot hash %ls\n", argv[2]);
            return 1;
        }
        std::printf("%ls\n", digest.c_str());
        return 0;
    }
    if (argc == 4 && std::wstring(argv[1]) == L"copy") {
        // CFileIO::Copy appends, so the destination starts empty; it must not exist yet.
        HANDLE h = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "hashbench: cannot create %ls\n", argv[3]);
            return 1;
        }
        CloseHandle(h);
        if (!CFileIO::Copy(argv[2], argv[3])) {
            std::fprintf(stderr, "hashbench: cannot copy %ls\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: hashbench hash <file> | copy <source> <destination>\n");
    return 2;
}
