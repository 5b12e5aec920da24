// The files that one run reads or writes, and whether another path leads to one of them by any spelling:
// a "\\?\" or "\\.\" prefix, an 8.3 short name of the file or of a folder on its way, "." and "..", another
// case, a relative path, or another link to the same file or folder.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "winutil/Paths.h"

class CCmdParams;

// Where a path leads, as far as it can be told before anything is written.
struct PathLocation {
    std::wstring longPath;         // full, with long names as far as it exists, without "\\?\" or "\\.\"
    std::wstring name;             // its final component
    std::wstring folderPath;       // the rest
    winutil::FileIdentity file;    // when the file exists
    winutil::FileIdentity folder;  // when the folder it is in exists
};

PathLocation LocatePath(const std::wstring& path);

// True for a path in the NT spelling ("\??\...") or naming a stream (a ":" after the drive part, as in
// "name:stream" or "name::$DATA", which is the file itself): the system opens either as a file that the
// other spellings of a file still to be made do not show.
bool IsNtOrStreamPath(const std::wstring& path);

// True when the path names a device rather than a file: anything in the "\\.\" or "\\?\" namespace but a
// drive letter's or a share's files (a disk "\\.\PhysicalDrive0", a volume "\\.\C:" or
// "\\?\Volume{...}", a pipe, a port), or a local name the system takes for a device ("NUL", "com1.log").
bool NamesDevice(const std::wstring& path);

class CRunFiles {
  public:
    // A file of the run, named as the run names it; it may exist or be still to be made.
    void AddFile(const std::wstring& path);
    // Every piece of the image or piece `named` in the folder, whatever its index, and the pieces' info
    // files: the name with ".tzr", or with "." and three or more digits, and those with ".inf" added.
    void AddPieces(const std::wstring& named, const std::wstring& folder);
    // True when writing to the path would write to one of the files.
    bool Names(const std::wstring& path) const;
    // True when the file is one of the files as they are now, pieces made since included: what a link
    // leads to is known only once it is opened.
    bool Holds(const winutil::FileIdentity& file) const;

  private:
    struct PieceSet {
        PathLocation folder;
        std::wstring folderAsGiven;
        std::vector<std::wstring> stems;  // piece names up to and with their last ".", as given and long
    };
    std::vector<std::wstring> givenFiles_;
    std::vector<PathLocation> files_;
    std::vector<PieceSet> pieceSets_;
};

// Every file that the command line names or implies, for any action it could run: the image, the pieces
// and info files a split makes (of any index) and its hash file; a checked piece, its info file and the
// hash file; every piece of a merged set with its info file, the work and progress files and the rebuilt
// image.
CRunFiles RunFilesOf(const CCmdParams& params);
