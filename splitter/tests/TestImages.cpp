// Generated image bytes, digests and readers of the files that a split leaves behind.
#include "TestImages.h"

#include <windows.h>

#include <algorithm>

#include "Hash.h"
#include "TestPaths.h"

namespace harlune_test {

// The bytes depend on size and seed alone, so a test can generate the same content again to
// compare.
std::string PatternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps. The added constant gives seed 0 the start value 12345; a state of
    // zero would stay zero through every shift and XOR below.
    unsigned state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::wstring Sha256(const std::string& bytes) {
    CHash hash;
    std::wstring text;
    if (!hash.Init())
        return L"<no hash>";
    // Empty input skips AddData, so its digest is taken straight after Init.
    if (!bytes.empty() && !hash.AddData(static_cast<DWORD>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data())))
        return L"<no hash>";
    if (!hash.GetHashString(&text))
        return L"<no hash>";
    return text;
}

std::wstring IniValue(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[1024] = {};
    // The default tells an absent key from one with an empty value. Values beyond 1023 characters
    // are cut to fit.
    GetPrivateProfileStringW(section, key, L"<missing>", buffer, 1024, path.c_str());
    return buffer;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    // A folder that cannot be searched gives the same empty list as an empty one.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    // The search promises no order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> LogLines(const std::wstring& path) {
    return testsupport::ReadFileLines(path, CP_ACP, "\r\n");
}

std::wstring LogMessage(const std::wstring& line) {
    size_t program = line.find(L"Harlune ");
    if (program == std::wstring::npos)
        return L"<not a log line>";
    // Searching from the program name skips any earlier " : " in the line.
    size_t separator = line.find(L" : ", program);
    return separator == std::wstring::npos ? L"<not a log line>" : line.substr(separator + 3);
}

std::wstring LogTypeAndCode(const std::wstring& line) {
    size_t program = line.find(L"Harlune ");
    if (program == std::wstring::npos)
        return L"<not a log line>";
    size_t separator = line.find(L" : ", program);
    // 8 is the length of "Harlune ". For "Harlune E12 : text", program is 0 and separator 11,
    // leaving the 3 characters "E12".
    return line.substr(program + 8, separator - program - 8);
}

}  // namespace harlune_test
