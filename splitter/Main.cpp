// Harlune.exe: splits an image into hashed pieces, checks a piece, or merges the pieces back.
#include "Harlune.h"

int wmain(int argc, wchar_t** argv) {
    return HarluneMain(argc, argv);
}
