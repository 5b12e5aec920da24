// Profile-API info and progress files of split images, and the ANSI conversions of the hash file.
#include "InfFiles.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>

namespace {

const wchar_t kSplitSection[] = L"SplitFileInfo";
const wchar_t kMergeSection[] = L"MergeInfo";

bool WriteKey(const wchar_t* section, const wchar_t* key, const std::wstring& value, const std::wstring& path) {
    return WritePrivateProfileStringW(section, key, value.c_str(), path.c_str()) != FALSE;
}

bool ReadKey(const wchar_t* section, const wchar_t* key, const std::wstring& path, std::wstring* value) {
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(section, key, L"", buffer, 1024, path.c_str());
    *value = buffer;
    return !value->empty();
}

// Signed with an automatic base, as the keys have always been read: "010" is 8, letters are 0.
int ToNumber(const std::wstring& text) {
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 0));
}

}  // namespace

int WriteSplitInf(const std::wstring& baseHash,
                  int splitNum,
                  int index,
                  const std::wstring& pieceHash,
                  const std::wstring& infPath) {
    if (infPath.empty() || baseHash.empty() || pieceHash.empty())
        return 0;
    return WriteKey(kSplitSection, L"BaseWimHash", baseHash, infPath) &&
                   WriteKey(kSplitSection, L"SplitDataHash", pieceHash, infPath) &&
                   WriteKey(kSplitSection, L"SplitNum", std::to_wstring(splitNum), infPath) &&
                   WriteKey(kSplitSection, L"Index", std::to_wstring(index), infPath)
               ? 1
               : 0;
}

int ReadSplitInf(const std::wstring& infPath,
                 int* splitNum,
                 int* index,
                 std::wstring* baseHash,
                 std::wstring* pieceHash) {
    std::wstring value;
    if (!ReadKey(kSplitSection, L"BaseWimHash", infPath, &value))
        return 0;
    *baseHash = value;
    if (!ReadKey(kSplitSection, L"SplitDataHash", infPath, &value))
        return 0;
    *pieceHash = value;
    if (!ReadKey(kSplitSection, L"SplitNum", infPath, &value))
        return 0;
    *splitNum = ToNumber(value);
    if (!ReadKey(kSplitSection, L"Index", infPath, &value))
        return 0;
    *index = ToNumber(value);
    return 1;
}

int WriteMergeInf(const std::wstring& baseHash, const std::wstring& infPath, int splitNum, int mergedIndex) {
    if (infPath.empty())
        return 0;
    if (!baseHash.empty() && !WriteKey(kMergeSection, L"BaseWimHash", baseHash, infPath))
        return 0;
    if (splitNum != -1 && !WriteKey(kMergeSection, L"SplitNum", std::to_wstring(splitNum), infPath))
        return 0;
    if (mergedIndex != -1 && !WriteKey(kMergeSection, L"MergedIndex", std::to_wstring(mergedIndex), infPath))
        return 0;
    return 1;
}

int ReadMergeInf(const std::wstring& infPath, std::wstring* baseHash, int* splitNum, int* mergedIndex) {
    std::wstring value;
    if (!ReadKey(kMergeSection, L"BaseWimHash", infPath, &value))
        return 0;
    *baseHash = value;
    if (!ReadKey(kMergeSection, L"SplitNum", infPath, &value))
        return 0;
    *splitNum = ToNumber(value);
    if (!ReadKey(kMergeSection, L"MergedIndex", infPath, &value))
        return 0;
    *mergedIndex = ToNumber(value);
    return 1;
}

std::wstring AnsiBytesToString(size_t count, const char* bytes) {
    if (!bytes)
        return std::wstring();
    size_t length = 0;
    while (length < count && bytes[length] != '\0')
        ++length;
    if (length == 0)
        return std::wstring();
    int n = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, static_cast<int>(length), &text[0], n);
    return text;
}

std::string StringToAnsiBytes(const std::wstring& text) {
    if (text.empty())
        return std::string();
    int n =
        WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string bytes(n, '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
    return bytes;
}

bool SameDigest(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}
