// Reads the wizard's log ring the way a support engineer would: the newest entry and its fields.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace logring {

// Full path of the ring file under the common application-data folder.
std::wstring LogFilePath();
// Creates "Orvelle\Zarvik" under the common application-data folder (the products' own folders).
bool EnsureProductFolders();
// Deletes the ring file so a test starts from an empty ring.
void ResetRing();
UINT LastIndex();
// Entry N split at its TABs; empty when absent.
std::vector<std::wstring> Entry(UINT index);
// The newest entry's fields.
std::vector<std::wstring> Newest();
// All entries written after a given LastLogIndex, oldest first (the ring may wrap).
std::vector<std::vector<std::wstring>> EntriesSince(UINT lastIndexBefore);
// The messages that one function logged after a given LastLogIndex, oldest first.
std::vector<std::wstring> LoggedMessages(const std::wstring& function, UINT since = 0);
// The functions that logged after a given LastLogIndex, one per entry.
std::vector<std::wstring> LoggedFunctions(UINT since = 0);
// {function, message} of each entry after a given LastLogIndex.
std::vector<std::pair<std::wstring, std::wstring>> LoggedEntries(UINT since = 0);

}  // namespace logring
