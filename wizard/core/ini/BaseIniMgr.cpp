// Whole-section INI reading and value conversions.
#include "BaseIniMgr.h"

#include <algorithm>
#include <cwctype>

#include "core/common/Common.h"
#include "core/common/Log.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Text.h"

namespace {

constexpr wchar_t kGetTargetSecData[] = L"CBaseIniMgr::GetTargetSecData";

// Blanks as the profile API trims them: white space and the old end-of-file mark.
bool IsBlank(wchar_t c) {
    return std::iswspace(c) || c == 0x1a;
}

std::wstring Trim(const std::wstring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::wstring Lower(std::wstring text) {
    if (!text.empty())
        CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The text of the file's bytes: UTF-8 or UTF-16 (either byte order) after a byte-order mark, else the ANSI
// code page, as the profile API decides.
std::wstring Decode(const std::string& bytes) {
    const auto begins = [&](const char* mark, size_t length) { return bytes.compare(0, length, mark, length) == 0; };
    if (begins("\xFF\xFE", 2) || begins("\xFE\xFF", 2)) {
        const bool swap = bytes[0] == '\xFE';
        std::wstring text;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned char first = bytes[i];
            const unsigned char second = bytes[i + 1];
            text += static_cast<wchar_t>(swap ? (first << 8) | second : (second << 8) | first);
        }
        return text;
    }
    UINT codePage = CP_ACP;
    size_t start = 0;
    if (begins("\xEF\xBB\xBF", 3)) {
        codePage = CP_UTF8;
        start = 3;
    }
    return winutil::BytesToWide(bytes.data() + start, bytes.size() - start, codePage);
}

// Everything up to the first NUL: the profile API copies entries as C strings.
std::wstring UpToNul(const wchar_t* begin, const wchar_t* end) {
    const wchar_t* stop = begin;
    while (stop < end && *stop != L'\0')
        ++stop;
    return std::wstring(begin, stop);
}

}  // namespace

CIniSections::CIniSections(const std::wstring& iniPath) : path_(iniPath) {
    readable_ = Load();
}

bool CIniSections::Load() {
    if (!winutil::FileExists(path_))
        return false;
    const ULONGLONG size = Orvelle::Vessa::Common::MyGetFileSizeEx(path_);
    if (size == 0 || size > CBaseIniMgr::kMaxIniFileSize)
        return false;
    handles::UniqueFile file(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // Read to the end: a file that grew past the limit since its size was taken is still refused.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    char chunk[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr))
            return false;
        if (read == 0)
            break;
        if (bytes.size() + read > CBaseIniMgr::kMaxIniFileSize)
            return false;
        bytes.append(chunk, read);
    }
    if (bytes.empty())
        return false;
    Parse(Decode(bytes));
    return true;
}

// Lines end at CR or LF. Each line is trimmed; "[name]" opens a section (the name up to the last "]", trimmed
// too); any other line is an entry, with the blanks around its first "=" dropped. Comments (";" first) are not
// delivered, nor a nameless entry right after another nameless one. Of two sections of one name the first
// counts. Lines before the first section belong to a nameless one.
void CIniSections::Parse(const std::wstring& text) {
    const wchar_t* const end = text.data() + text.size();
    const wchar_t* next = text.data();
    bool recording = true;  // the current section is the first of its name
    size_t sectionBegin = 0;
    std::wstring sectionKey;
    bool previous = false;  // the section has a line before this one
    bool previousNameEmpty = false;
    const auto closeSection = [&]() {
        if (recording)
            index_.emplace(sectionKey, Range{sectionBegin, entries_.size()});
    };
    while (next < end) {
        const wchar_t* lineBegin = next;
        const wchar_t* lineEnd = lineBegin;
        while (lineEnd < end && *lineEnd != L'\r' && *lineEnd != L'\n')
            ++lineEnd;
        next = lineEnd == end ? end : lineEnd + 1;
        while (lineBegin < lineEnd && IsBlank(*lineBegin))
            ++lineBegin;
        while (lineEnd > lineBegin && IsBlank(lineEnd[-1]))
            --lineEnd;
        if (lineBegin == lineEnd)
            continue;
        if (*lineBegin == L'[') {
            const wchar_t* close = lineEnd;
            while (close > lineBegin && close[-1] != L']')
                --close;
            if (close > lineBegin + 1) {
                closeSection();
                sectionKey = Lower(Trim(std::wstring(lineBegin + 1, close - 1)));
                recording = index_.find(sectionKey) == index_.end();
                sectionBegin = entries_.size();
                previous = false;
                continue;
            }
        }
        const wchar_t* nameEnd = std::find(lineBegin, lineEnd, L'=');
        const bool hasValue = nameEnd != lineEnd;
        const wchar_t* valueBegin = hasValue ? nameEnd + 1 : lineEnd;
        while (nameEnd > lineBegin && IsBlank(nameEnd[-1]))
            --nameEnd;
        while (valueBegin < lineEnd && IsBlank(*valueBegin))
            ++valueBegin;
        if (nameEnd == lineBegin && previous && previousNameEmpty)
            continue;
        const std::wstring name = UpToNul(lineBegin, nameEnd);
        previous = true;
        previousNameEmpty = name.empty();
        if (!recording || (name.empty() && !hasValue) || (!name.empty() && name[0] == L';'))
            continue;
        entries_ += name;
        if (hasValue)
            entries_ += L'=' + UpToNul(valueBegin, lineEnd);
        entries_ += L'\0';
    }
    closeSection();
}

bool CIniSections::GetSection(const std::wstring& sectionName, std::vector<std::wstring>* entries) const {
    entries->clear();
    if (!readable_) {
        Log(kGetTargetSecData, path_);
        return false;
    }
    const auto found = index_.find(Lower(sectionName));
    if (found == index_.end())
        return true;
    for (size_t at = found->second.begin; at < found->second.end;) {
        const size_t stop = entries_.find(L'\0', at);
        entries->emplace_back(entries_, at, stop - at);
        at = stop + 1;
    }
    return true;
}

bool CIniSections::GetValue(const std::wstring& sectionName, const std::wstring& keyName, std::wstring* value) const {
    value->clear();
    if (!readable_)
        return false;
    // The key read, unlike the section read, ignores blanks around the names it is given.
    const std::wstring key = Trim(keyName);
    const auto found = index_.find(Lower(Trim(sectionName)));
    if (found == index_.end())
        return true;
    for (size_t at = found->second.begin; at < found->second.end;) {
        const size_t stop = entries_.find(L'\0', at);
        const size_t nameEnd = std::min(entries_.find(L'=', at), stop);
        if (nameEnd - at == key.size() && _wcsnicmp(&entries_[at], key.c_str(), key.size()) == 0) {
            if (nameEnd < stop)
                value->assign(entries_, nameEnd + 1, stop - nameEnd - 1);
            const size_t length = value->size();
            if (length >= 2 && ((*value)[0] == L'"' || (*value)[0] == L'\'') && (*value)[length - 1] == (*value)[0])
                *value = value->substr(1, length - 2);
            return true;
        }
        at = stop + 1;
    }
    return true;
}

bool CBaseIniMgr::GetTargetSecData(const std::wstring& iniPath,
                                   std::vector<std::wstring>* entries,
                                   const std::wstring& sectionName) {
    return CIniSections(iniPath).GetSection(sectionName, entries);
}

bool CBaseIniMgr::GetKeyValue(const std::wstring& entry, std::wstring_view keyName, std::wstring* value) {
    // The prefix is the key name and "=", so a longer key that begins with the same letters never matches.
    const size_t length = keyName.size();
    if (entry.size() <= length || entry[length] != L'=' || _wcsnicmp(entry.c_str(), keyName.data(), length) != 0)
        return false;
    value->assign(entry, length + 1, std::wstring::npos);
    return true;
}

void LogReaderFailure(const wchar_t* readerName, int line) {
    Log(readerName, std::wstring(), line);
}

namespace IniConvert {

namespace {

// A decimal number as "%u" reads it: blanks, one optional sign, digits.
struct ScannedNumber {
    bool found = false;  // at least one digit
    bool negative = false;
    bool fits = true;  // the digits fit 32 bits
    DWORD value = 0;   // modulo 2^32
};

ScannedNumber Scan(const std::wstring& text) {
    ScannedNumber number;
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        number.negative = text[i++] == L'-';
    ULONGLONG exact = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        number.found = true;
        number.value = number.value * 10u + (text[i] - L'0');
        if (number.fits) {
            exact = exact * 10u + (text[i] - L'0');
            number.fits = exact <= 0xFFFFFFFFull;
        }
    }
    return number;
}

}  // namespace

bool ScanUnsigned(const std::wstring& value, DWORD* number) {
    const ScannedNumber scanned = Scan(value);
    if (!scanned.found)
        return false;
    *number = scanned.negative ? 0u - scanned.value : scanned.value;
    return true;
}

bool ScanSize(const std::wstring& value, DWORD* number) {
    const ScannedNumber scanned = Scan(value);
    if (!scanned.found)
        return false;
    *number = scanned.negative || !scanned.fits ? 0 : scanned.value;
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
