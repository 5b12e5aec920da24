// The exit codes of Harlune: every action returns one of these and it becomes the process exit code.
#pragma once
#include <windows.h>

// Transfer and hashing block of every bulk file operation; it divides PieceSize.
constexpr DWORD BlockSize = 16777216;

enum HarluneExitCode : int {
    kSuccess = 0,
    kSuccessLast = 1,  // check: the last piece; merge: the image was rebuilt and verified
    kOutputExists = 10,
    kInputMissing = 11,
    kFolderMissing = 12,
    kNotAFolder = 13,
    kInvalidCommandLine = 30,
    kIndexOutOfRange = 100,
    kImageEmpty = 101,
    kPieceDiffers = 102,
    kPieceWrongSize = 103,
    kMergeOutOfOrder = 201,
    kMergeProgressMissing = 202,
    kMergeOtherImage = 203,
    kMergePieceHashMismatch = 204,
    kMergeImageHashMismatch = 205,
    kCheckBaseHashMismatch = 300,
    kCheckPieceHashMismatch = 301,
    kCheckHashFileTooLarge = 302,
    kOpenFailed = 901,
    kReadFailed = 903,
    kInfoReadFailed = 904,
    kWriteFailed = 905,
    kInfoWriteFailed = 906,
    kHashFileWriteFailed = 907,
    kWorkCopyFailed = 908,
    kProgressDeleteFailed = 909,
    kWorkRenameFailed = 910,
    kOutOfMemory = 950,
    kHashFailed = 953,
    kStartupFailed = 990,
    kInternalError = 999,
};
