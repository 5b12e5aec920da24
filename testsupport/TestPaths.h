// Paths into the build and source trees as a test under Wine sees them, and throw-away folders.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "winutil/Files.h"

namespace testsupport {

// A file of the build tree, such as L"wizard/Brenlow.exe".
std::wstring BuildPath(const std::wstring& relative);
// A file of the build whose programs are under test, such as L"wizard/Brenlow.exe": what a program-level
// test starts, and the stand-in libraries that program loads. This build tree, or the shipped i686 one when
// the test runs as <name>_i686 (cmake/Tests.cmake).
std::wstring ProgramPath(const std::wstring& relative);
// A file of the source tree, such as L"wizard/tests/data/x.ini".
std::wstring SourcePath(const std::wstring& relative);

// Writes bytes to a file, replacing it; false on any failure.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
// Writes text as UTF-16LE with a byte-order mark.
bool WriteUtf16File(const std::wstring& path, const std::wstring& text);
// Reads a whole file; false when it cannot be read.
bool ReadFileBytes(const std::wstring& path, std::string* bytes);
// A file's lines decoded from the code page, each ended by the separator (the last one may lack it);
// empty when the file cannot be read.
std::vector<std::wstring> ReadFileLines(const std::wstring& path, UINT codePage, const std::string& separator);
using winutil::FileExists;
bool CopyFileTo(const std::wstring& from, const std::wstring& to);
std::wstring Narrow2Wide(const std::string& s);
std::string Wide2Utf8(const std::wstring& s);

// Removes a folder with everything in it; true when it is gone.
bool RemoveTree(const std::wstring& folder);

// The 8.3 spelling of an existing path; "<no short name>" when the system gives none, so that it never
// passes for a path.
std::wstring ShortPath(const std::wstring& path);

// True when the test runs under Wine, which exports its version from ntdll.
bool UnderWine();

// Points `link` at the folder `target`, a link on the way to what lies below it, as a user can point a
// junction in %TEMP%'s path; a link already there is pointed anew. Under Wine a host symbolic link, made by
// the host's "ln" (Wine starts host programs too), and waited for until it leads to the target. False where
// that cannot be done: elsewhere than under Wine.
bool PointLink(const std::wstring& link, const std::wstring& target);
// Removes such a link, not what it leads to; true when it is gone.
bool RemoveLink(const std::wstring& link);

// Such a link, removed when this object ends, whatever the test asserted before.
class ScopedLink {
  public:
    explicit ScopedLink(std::wstring path) : path_(std::move(path)) {}
    ~ScopedLink() { RemoveLink(path_); }
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;
    bool PointAt(const std::wstring& target) const { return PointLink(path_, target); }
    const std::wstring& Path() const { return path_; }

  private:
    std::wstring path_;
};

// A new empty folder under the temporary folder, removed with its contents when this object ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

  private:
    std::wstring path_;
};

}  // namespace testsupport
