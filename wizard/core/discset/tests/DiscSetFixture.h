// Shared fixture of the disc-set and state-INI tests: settings and storage-drive registry value set for a
// test and restored after it, recovery folders, sparse images and the log lines of one function.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "LogReader.h"
#include "TestPaths.h"
#include "core/ini/Settings.h"

namespace discsettest {

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\TestDiscSetStorage";
constexpr wchar_t kStorageValue[] = L"Letter";

// Empty file, or one of the given bytes.
bool MakeFile(const std::wstring& path, const std::string& bytes = std::string());
// A file of the given size that occupies no disk space on the host (its length set, nothing written).
bool MakeSparseFile(const std::wstring& path, ULONGLONG size);
bool MakeFolder(const std::wstring& path);
// Writes an INI file as UTF-16LE with a byte-order mark; lines are joined with CR LF.
bool WriteIni(const std::wstring& path, const std::vector<std::wstring>& lines);

// A recovery folder: recovery.inf (ImageInfo as given), optional companions, recovery.wim of imageSize.
bool MakeRecoveryFolder(const std::wstring& folder,
                        ULONGLONG imageSize,
                        bool withKq = true,
                        bool withCrc = true,
                        const std::wstring& imageInfo = L"Win64");

// The system temporary folder without its trailing backslash, where pieces are planned.
std::wstring TempFolderNoSlash();

// The long names of what a search for the pattern finds, in the order it finds them. The search matches
// 8.3 short names too, which the system makes for names that are not 8.3 themselves (the temporary folder
// is on a drive that has them).
std::vector<std::wstring> SearchMatches(const std::wstring& pattern);

// What the log ring received since it was reset (LogReader.h).
using logring::LoggedFunctions;
using logring::LoggedMessages;

// Resets the log ring, keeps the program-wide settings and points the storage drive at a test value.
class DiscSetTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the storage drive's letter in the registry (the first character of the value counts).
    void SetStorageLetter(wchar_t letter);
    void RemoveStorageLetter();

    testsupport::TempDir dir_;

  private:
    ActIni::AppData savedApp_;
    ActIni::OptclDiscData savedDisc_;
    ActIni::RcvDataData savedRcv_;
};

}  // namespace discsettest
