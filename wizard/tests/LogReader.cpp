// Log ring reader for tests.
#include "LogReader.h"

#include <shlobj.h>

#include "winutil/Files.h"

namespace logring {

// Reads back a log kept as an INI file: LastLogIndex under [Info] names the newest entry, and
// [Value] holds the entries as Log1 up to Log1000, each a line of TAB-separated fields. Nothing is
// cached, so each call sees the file as it stands. A test passes an index taken earlier, or 0
// after ResetRing, and EntriesSince walks from there to the newest; the Logged functions filter
// that walk.
std::wstring CommonAppData() {
    wchar_t folder[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, TRUE);
    return folder;
}

std::wstring LogFilePath() {
    return CommonAppData() + L"\\Orvelle\\Zarvik\\Brenlow\\Brenlow.log";
}

bool EnsureProductFolders() {
    const std::wstring orvelle = CommonAppData() + L"\\Orvelle";
    // Both results are ignored because creating a folder that exists also fails; the check at the
    // end decides.
    CreateDirectoryW(orvelle.c_str(), nullptr);
    CreateDirectoryW((orvelle + L"\\Zarvik").c_str(), nullptr);
    return winutil::FolderExists(orvelle + L"\\Zarvik");
}

void ResetRing() {
    DeleteFileW(LogFilePath().c_str());
}

UINT LastIndex() {
    return GetPrivateProfileIntW(L"Info", L"LastLogIndex", 0, LogFilePath().c_str());
}

std::vector<std::wstring> Entry(UINT index) {
    wchar_t key[16];
    wsprintfW(key, L"Log%u", index);
    wchar_t line[4096] = {};
    GetPrivateProfileStringW(L"Value", key, L"", line, 4096, LogFilePath().c_str());
    std::vector<std::wstring> fields;
    std::wstring text = line;
    if (text.empty())
        return fields;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find(L'\t', start);
        fields.push_back(text.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos)
            break;
        start = tab + 1;
    }
    // The profile API drops trailing blanks and TABs, so an empty message leaves six fields.
    if (fields.size() == 6)
        fields.emplace_back();
    return fields;
}

std::vector<std::wstring> Newest() {
    return Entry(LastIndex());
}

std::vector<std::vector<std::wstring>> EntriesSince(UINT lastIndexBefore) {
    std::vector<std::vector<std::wstring>> entries;
    const UINT last = LastIndex();
    UINT i = lastIndexBefore;
    while (i != last) {
        // Follows the ring's numbering: from 999 with a newest index of 2 it reads 1000, 1 and 2.
        // The ring must not be reset after the index was taken, since the steps never come back to
        // 0.
        i = (i >= 1000) ? 1 : i + 1;
        entries.push_back(Entry(i));
    }
    return entries;
}

std::vector<std::wstring> LoggedMessages(const std::wstring& function, UINT since) {
    std::vector<std::wstring> messages;
    for (const auto& entry : EntriesSince(since)) {
        // Only a full entry has its function at 4 and its message at 6; shorter ones are skipped
        // before they are indexed.
        if (entry.size() == 7 && entry[4] == function)
            messages.push_back(entry[6]);
    }
    return messages;
}

std::vector<std::wstring> LoggedFunctions(UINT since) {
    std::vector<std::wstring> functions;
    for (const auto& entry : EntriesSince(since)) {
        if (entry.size() == 7)
            functions.push_back(entry[4]);
    }
    return functions;
}

std::vector<std::pair<std::wstring, std::wstring>> LoggedEntries(UINT since) {
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    for (const auto& entry : EntriesSince(since)) {
        if (entry.size() == 7)
            entries.emplace_back(entry[4], entry[6]);
    }
    return entries;
}

}  // namespace logring
