// Paths into the build and source trees, throw-away folders and whole-file helpers for tests.
#include "TestPaths.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "winutil/Handles.h"
#include "winutil/Paths.h"
#include "winutil/Text.h"

namespace testsupport {
namespace {

// Turns relative names into Windows paths under the build, program or source root, and gives tests
// their whole-file, folder and link helpers. BuildPath, ProgramPath and SourcePath go through
// Join, which turns forward slashes into backslashes. PointLink and RemoveLink start a host
// program through RunHostProgram and then poll with WaitFor until the file system shows the
// result. TempDir creates a folder of its own and hands it to RemoveTree when it ends.
std::wstring Join(std::wstring root, const std::wstring& relative) {
    std::wstring path = root + L"/" + relative;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// Wine's own export: the host path of a Windows path, allocated on the process heap.
using UnixFileNameFunc = char*(CDECL*)(LPCWSTR);

// Empty when kernel32 lacks the Wine export or Wine gives no name, which RunHostProgram takes as a
// reason to start nothing.
std::wstring HostPath(const std::wstring& path) {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto unixFileName =
        kernel32 ? reinterpret_cast<UnixFileNameFunc>(GetProcAddress(kernel32, "wine_get_unix_file_name")) : nullptr;
    char* name = unixFileName ? unixFileName(path.c_str()) : nullptr;
    if (!name)
        return std::wstring();
    const std::wstring host = winutil::BytesToWide(name, strlen(name), CP_UTF8);
    // The name is freed after it has been decoded into a string of its own.
    HeapFree(GetProcessHeap(), 0, name);
    return host;
}

// Runs a host program with the host paths as its arguments. Wine gives a host process no handle that can be
// waited for, so the caller waits for what the program does.
bool RunHostProgram(const std::wstring& program, const std::vector<std::wstring>& paths) {
    std::wstring commandLine = program;
    for (const std::wstring& path : paths) {
        const std::wstring host = HostPath(path);
        if (host.empty())
            return false;
        // Paths are quoted because they may hold spaces. The program stays unquoted because its
        // text also carries options, as in "ln -sfn".
        commandLine += L" \"" + host + L"\"";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. With no application name, the first word of that line is the program.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    handles::UniqueHandle owned(process.hProcess);
    handles::UniqueHandle thread(process.hThread);
    return true;
}

// Polls every 20 ms for about 30 seconds (1500 rounds), then asks once more so that a change
// during the last sleep still counts.
bool WaitFor(const std::function<bool()>& done) {
    for (DWORD waited = 0; waited < 30000; waited += 20) {
        if (done())
            return true;
        Sleep(20);
    }
    return done();
}

}  // namespace

std::wstring BuildPath(const std::wstring& relative) {
    return Join(TEST_BUILD_ROOT, relative);
}
std::wstring ProgramPath(const std::wstring& relative) {
    // Set by CTest for the second registration of a program-level test (cmake/Tests.cmake).
    wchar_t root[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"TEST_PROGRAM_ROOT", root, MAX_PATH);
    // Zero means there is no value. A value that does not fit gives the size it needs, so 300
    // characters return 301 and leave nothing usable in root; both cases fall back to the build
    // tree.
    if (n == 0 || n >= MAX_PATH)
        return BuildPath(relative);
    return Join(root, relative);
}
std::wstring SourcePath(const std::wstring& relative) {
    return Join(TEST_SOURCE_ROOT, relative);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    handles::UniqueFile h(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // Pieces of at most 1 MiB keep the count within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5.
        // Empty input skips the loop and leaves an empty file, which is a success.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        ok = WriteFile(h.Get(), bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    return ok;
}

bool WriteUtf16File(const std::wstring& path, const std::wstring& text) {
    std::string bytes("\xFF\xFE", 2);
    // The size leaves out the terminating null, so none ends up in the file.
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return WriteFileBytes(path, bytes);
}

bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
    // Sharing for writing lets a test read a file that a running program still holds open for
    // writing.
    handles::UniqueFile h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h)
        return false;
    // Cleared after the open, so a file that cannot be opened leaves the caller's string as it
    // was. A later read error leaves the part read so far.
    bytes->clear();
    char buf[65536];
    DWORD got = 0;
    bool ok = true;
    // The end of the file is a successful read of 0 bytes, so ok stays true there and turns false
    // on a real error.
    while ((ok = ReadFile(h.Get(), buf, sizeof buf, &got, nullptr) != FALSE) && got > 0)
        bytes->append(buf, got);
    return ok;
}

bool CopyFileTo(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

std::vector<std::wstring> ReadFileLines(const std::wstring& path, UINT codePage, const std::string& separator) {
    std::string bytes;
    std::vector<std::wstring> lines;
    if (!ReadFileBytes(path, &bytes))
        return lines;
    size_t start = 0;
    // With "\r\n", the bytes "a\r\n\r\nb\r\n" give "a", "" and "b", with no empty line after the
    // last separator. The separator is matched before decoding, so it must be in the file's own
    // encoding, and it must not be empty or start would stand still.
    while (start < bytes.size()) {
        size_t end = bytes.find(separator, start);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(winutil::BytesToWide(bytes.data() + start, end - start, codePage));
        start = end + separator.size();
    }
    return lines;
}

std::wstring Narrow2Wide(const std::string& s) {
    return winutil::BytesToWide(s, CP_UTF8);
}

std::string Wide2Utf8(const std::wstring& s) {
    return winutil::WideToBytes(s, CP_UTF8);
}

bool RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    handles::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &fd));
    if (find) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = folder + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileW refuses a read-only file, so the attributes are reset first.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find.Get(), &fd));
    }
    // The search handle keeps the folder in use and must be closed before the folder can be
    // removed.
    find.Reset();
    RemoveDirectoryW(folder.c_str());
    // Single failures above are not tracked; whether the folder still exists decides the result. A
    // folder that was missing from the start therefore gives true.
    return !winutil::PathExists(folder);
}

std::wstring ShortPath(const std::wstring& path) {
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    std::wstring shortPath(size, L'\0');
    // The first call returns the size with the terminating null, the second the length without it:
    // 12, then 11. A length that is not below the size means the buffer did not hold the name.
    const DWORD length = size == 0 ? 0 : GetShortPathNameW(path.c_str(), &shortPath[0], size);
    if (length == 0 || length >= size)
        return L"<no short name>";
    shortPath.resize(length);
    return shortPath;
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool PointLink(const std::wstring& link, const std::wstring& target) {
    // Taken before the link changes, as the wait compares against it. An unknown target stops
    // here, before any program is started.
    const winutil::FileIdentity wanted = winutil::IdentityOf(target);
    // The n option makes ln replace an existing link to a folder instead of creating the new link
    // inside that folder.
    return wanted.known && RunHostProgram(L"Z:\\bin\\ln -sfn", {target, link}) &&
           WaitFor([&] { return winutil::SameIdentity(winutil::IdentityOf(link), wanted); });
}

bool RemoveLink(const std::wstring& link) {
    return RunHostProgram(L"Z:\\bin\\rm -f", {link}) &&
           WaitFor([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

TempDir::TempDir() {
    wchar_t tmp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, tmp);
    static LONG counter = 0;
    // CreateDirectoryW fails on an existing name, so two objects cannot share a folder; the next
    // round has a new counter value and so a new name.
    for (;;) {
        wchar_t name[64];
        wsprintfW(name, L"t%lu_%ld_%lu", GetCurrentProcessId(), InterlockedIncrement(&counter), GetTickCount());
        std::wstring candidate = std::wstring(tmp) + name;
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    // A program still working in the folder should end first, so declare the TempDir before the
    // DrivenProgram that uses it.
    RemoveTree(path_);
}

}  // namespace testsupport
