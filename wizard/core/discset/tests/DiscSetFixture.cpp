// Shared fixture of the disc-set and state-INI tests.
#include "DiscSetFixture.h"

#include "LogReader.h"
#include "TestRegistry.h"
#include "winutil/Handles.h"

namespace discsettest {

// Builds the files and folders that the disc-set tests load, and keeps their changes to the
// program-wide settings from reaching later tests. SetUp copies the three settings structures
// before it points the storage drive at a test registry value; TearDown copies them back and
// deletes the key. MakeRecoveryFolder puts the smaller helpers together and stops at the first one
// that fails.
bool MakeFile(const std::wstring& path, const std::string& bytes) {
    return testsupport::WriteFileBytes(path, bytes);
}

bool MakeSparseFile(const std::wstring& path, ULONGLONG size) {
    handles::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the current file pointer, so the pointer has to
    // move to the wanted size first.
    return SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
}

bool MakeFolder(const std::wstring& path) {
    // A folder left by an earlier call counts as success, so a test can ask for the same one
    // again.
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteIni(const std::wstring& path, const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const std::wstring& line : lines)
        text += line + L"\r\n";
    return testsupport::WriteUtf16File(path, text);
}

bool MakeRecoveryFolder(const std::wstring& folder,
                        ULONGLONG imageSize,
                        bool withKq,
                        bool withCrc,
                        const std::wstring& imageInfo) {
    if (!MakeFolder(folder))
        return false;
    if (!WriteIni(folder + L"\\recovery.inf", {L"[ImageFileInfo]", L"ImageInfo=" + imageInfo}))
        return false;
    if (withKq && !MakeFile(folder + L"\\recovery.kq", "kq"))
        return false;
    if (withCrc && !MakeFile(folder + L"\\recovery.crc", "crc"))
        return false;
    return MakeSparseFile(folder + L"\\recovery.wim", imageSize);
}

std::wstring TempFolderNoSlash() {
    wchar_t buffer[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminating zero, or 0 on failure, which gives
    // an empty string; back() below must not be called on that.
    std::wstring folder(buffer, GetTempPathW(MAX_PATH + 1, buffer));
    if (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

std::vector<std::wstring> SearchMatches(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    // A search that fails and one that finds nothing both come back as an empty list.
    const handles::UniqueFind search(FindFirstFileW(pattern.c_str(), &found));
    if (!search)
        return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileW(search.Get(), &found));
    return names;
}

void DiscSetTest::SetUp() {
    ASSERT_TRUE(logring::EnsureProductFolders());
    logring::ResetRing();
    savedApp_ = g_ActAppData;
    savedDisc_ = g_ActOptclDiscData;
    savedRcv_ = g_ActRcvDataData;
    g_ActRcvDataData.StorageDrive_RegKey = kStorageKey;
    g_ActRcvDataData.StorageDrive_RegValueName = kStorageValue;
    SetStorageLetter(L'E');
}

void DiscSetTest::TearDown() {
    g_ActAppData = savedApp_;
    g_ActOptclDiscData = savedDisc_;
    g_ActRcvDataData = savedRcv_;
    testsupport::DeleteHklmTree(kStorageKey);
}

void DiscSetTest::SetStorageLetter(wchar_t letter) {
    // Stores the letter as a drive root, so L'E' becomes E:\.
    ASSERT_TRUE(testsupport::SetHklmString(kStorageKey, kStorageValue, std::wstring(1, letter) + L":\\"));
}

void DiscSetTest::RemoveStorageLetter() {
    testsupport::DeleteHklmTree(kStorageKey);
}

}  // namespace discsettest
