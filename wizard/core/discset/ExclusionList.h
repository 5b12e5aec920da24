// Exclusion lists: files and folders of a files disc that must not be written, one full path per line.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class CExclusionListMgr {
  public:
    // Lines read from a list file at most.
    static constexpr DWORD kMaxLines = 500;
    // The general list, "TamselSet_Exclusion.ini", found like the program's other files.
    CExclusionListMgr();
    // A disc's own list; a missing file is an empty list.
    explicit CExclusionListMgr(const std::wstring& listPath);
    ~CExclusionListMgr();

    // Loads the list on first use. *count receives the number of entries; with an array of at least that
    // capacity the entries are copied into it.
    bool GetExclusionList(DWORD* count, std::wstring* entries, DWORD capacity);

  private:
    bool LoadListFile();

    bool Loaded = false;
    DWORD EntryCount = 0;
    std::vector<std::wstring> Entries;
    bool UseOwnPath = false;
    std::wstring ListPath;
};
