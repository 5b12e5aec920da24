// joblist_bench walk <folder>: walks the tree with FindFirstFileW/FindNextFileW alone, summing sizes.
// joblist_bench list <folder> <exclusion list> <list file>: writes the burn file list of a files disc of that
// folder, with the exclusion list as the general list (copied beside this program).
// Each prints "seconds S entries N" for its work alone.
#include <windows.h>

#include <cstdio>
#include <string>

#include "TestPaths.h"
#include "TestRegistry.h"
#include "core/ini/Settings.h"
#include "makedisc/MakeDisc.h"
#include "winutil/Files.h"

namespace {

constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\JobListBench";
constexpr wchar_t kStorageValue[] = L"Letter";

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

void Walk(const std::wstring& folder, ULONGLONG* size, DWORD* entries) {
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const wchar_t* name = found.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
        ++*entries;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Walk(folder + L"\\" + name, size, entries);
        else
            *size += (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring BesideProgram(const wchar_t* name) {
    std::wstring folder;
    winutil::GetModuleFolderPath(nullptr, &folder);
    return folder + L"\\" + name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    LARGE_INTEGER started, ended;
    if (mode == L"walk" && argc == 3) {
        ULONGLONG size = 0;
        DWORD entries = 0;
        QueryPerformanceCounter(&started);
        Walk(argv[2], &size, &entries);
        QueryPerformanceCounter(&ended);
        std::printf("seconds %.3f entries %lu\n", Seconds(started, ended), entries);
        return 0;
    }
    if (mode == L"list" && argc == 5) {
        const std::wstring general = BesideProgram(L"TamselSet_Exclusion.ini");
        if (!CopyFileW(argv[3], general.c_str(), FALSE)) {
            std::fprintf(stderr, "cannot copy the exclusion list\n");
            return 1;
        }
        g_ActRcvDataData.StorageDrive_RegKey = kStorageKey;
        g_ActRcvDataData.StorageDrive_RegValueName = kStorageValue;
        testsupport::SetHklmString(kStorageKey, kStorageValue, L"C:\\");
        DiscData disc;
        disc.Name = L"Bench";
        disc.Type = TaskType_Files;
        disc.Folder = argv[2];
        QueryPerformanceCounter(&started);
        const bool ok = MkDiscDlg::CreateBrnFileListFile(argv[4], BD4, L"Action.ini", disc);
        QueryPerformanceCounter(&ended);
        testsupport::DeleteHklmTree(kStorageKey);
        DeleteFileW(general.c_str());
        if (!ok) {
            std::fprintf(stderr, "the list was not written\n");
            return 1;
        }
        // Lines of the list: the entries it holds plus the closing line. Read in blocks, so that the
        // count adds nothing to the peak memory measured.
        DWORD lines = 0;
        HANDLE file = CreateFileW(argv[4], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        wchar_t block[8192];
        DWORD read = 0;
        while (file != INVALID_HANDLE_VALUE && ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) {
            for (DWORD i = 0; i < read / sizeof(wchar_t); ++i)
                lines += block[i] == L'\n';
        }
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        std::printf("seconds %.3f entries %lu\n", Seconds(started, ended), lines - 1);
        return 0;
    }
    std::fprintf(stderr, "usage: joblist_bench walk <folder> | list <folder> <exclusion list> <list file>\n");
    return 2;
}
