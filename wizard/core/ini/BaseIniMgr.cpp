// Whole-section INI reading and value conversions.
#include "BaseIniMgr.h"

#include <cwctype>

#include "../services/Common.h"
#include "../services/Log.h"

bool CBaseIniMgr::GetTargetSecData(const std::wstring& iniPath,
                                   std::vector<wchar_t>* sectionText,
                                   const std::wstring& sectionName) {
    sectionText->clear();
    const DWORD attributes = GetFileAttributesW(iniPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Log(L"CBaseIniMgr::GetTargetSecData", iniPath);
        return false;
    }
    const ULONGLONG size = Orvelle::Vessa::Common::MyGetFileSizeEx(iniPath);
    // The section is always shorter than the file in either encoding, so one buffer of the file's byte
    // count holds it; a huge file would make that buffer absurd, so it is refused.
    if (size == 0 || size > kMaxIniFileSize) {
        Log(L"CBaseIniMgr::GetTargetSecData", iniPath);
        return false;
    }
    sectionText->assign(static_cast<size_t>(size), L'\0');
    GetPrivateProfileSectionW(sectionName.c_str(), sectionText->data(), static_cast<DWORD>(size), iniPath.c_str());
    sectionText->back() = L'\0';
    return true;
}

bool CBaseIniMgr::GetKeyValue(const std::wstring& entry, const std::wstring& keyName, std::wstring* value) {
    const std::wstring prefix = keyName + L"=";
    if (entry.size() < prefix.size())
        return false;
    if (_wcsnicmp(entry.c_str(), prefix.c_str(), prefix.size()) != 0)
        return false;
    *value = entry.substr(prefix.size());
    return true;
}

std::vector<std::wstring> CBaseIniMgr::SplitEntries(const std::vector<wchar_t>& sectionText) {
    std::vector<std::wstring> entries;
    size_t i = 0;
    while (i < sectionText.size() && sectionText[i] != L'\0') {
        size_t end = i;
        while (end < sectionText.size() && sectionText[end] != L'\0')
            ++end;
        entries.emplace_back(sectionText.data() + i, end - i);
        i = end + 1;
    }
    return entries;
}

void LogReaderFailure(const wchar_t* readerName, int line) {
    Log(readerName, std::wstring(), line);
}

namespace IniConvert {

bool ScanUnsigned(const std::wstring& value, DWORD* number) {
    size_t i = 0;
    while (i < value.size() && std::iswspace(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-'))
        negative = value[i++] == L'-';
    DWORD n = 0;
    size_t digits = 0;
    for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i, ++digits)
        n = n * 10u + (value[i] - L'0');
    if (digits == 0)
        return false;
    *number = negative ? 0u - n : n;
    return true;
}

int ToBool(const std::wstring& value) {
    return value == L"0" ? 0 : 1;
}

std::wstring ExpandLineBreaks(const std::wstring& value) {
    std::wstring out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'\\' && i + 1 < value.size() && value[i + 1] == L'n') {
            out += L"\r\n";
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

}  // namespace IniConvert
