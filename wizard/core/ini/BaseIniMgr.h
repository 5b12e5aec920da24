// Whole-section reading of an INI file and the entry-to-field conversions shared by every section reader.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "IniKey.h"

class CBaseIniMgr {
  public:
    // Largest INI file read; a bigger one is refused as unreadable.
    static constexpr ULONGLONG kMaxIniFileSize = 4ull * 1024 * 1024;

    // Reads one section as NUL-separated entries ending in an empty entry. False (and an empty buffer)
    // when the file is missing, a folder, empty, unreadable or too large; an absent section is success.
    static bool GetTargetSecData(const std::wstring& iniPath,
                                 std::vector<wchar_t>* sectionText,
                                 const std::wstring& sectionName);
    // True when the entry is "<key>=..." (key compared without regard to case); the value is the rest, as is.
    static bool GetKeyValue(const std::wstring& entry, const std::wstring& keyName, std::wstring* value);
    // The entries of a section text, in order.
    static std::vector<std::wstring> SplitEntries(const std::vector<wchar_t>& sectionText);
};

namespace IniConvert {

// "%u" semantics: blanks skipped, one optional sign, digits modulo 2^32; false when no digit follows.
bool ScanUnsigned(const std::wstring& value, DWORD* number);
// 0 only for the exact text "0".
int ToBool(const std::wstring& value);
// Every backslash-n pair becomes CR LF, left to right.
std::wstring ExpandLineBreaks(const std::wstring& value);

}  // namespace IniConvert

// One field of a section record bound to its key. Exactly one of the member pointers is set.
template <typename Record>
struct IniField {
    const wchar_t* key;
    std::wstring Record::*text;
    DWORD Record::*number;
    int Record::*flag;
    bool lineBreaks;
};

template <typename Record>
IniField<Record> TextField(const IniKey& key, std::wstring Record::*member) {
    return {key.name, member, nullptr, nullptr, false};
}
template <typename Record>
IniField<Record> BrokenTextField(const IniKey& key, std::wstring Record::*member) {
    return {key.name, member, nullptr, nullptr, true};
}
template <typename Record>
IniField<Record> NumberField(const IniIntKey& key, DWORD Record::*member) {
    return {key.name, nullptr, member, nullptr, false};
}
template <typename Record>
IniField<Record> BoolField(const IniIntKey& key, int Record::*member) {
    return {key.name, nullptr, nullptr, member, false};
}

// Writes the reader's own log line (its name, empty message).
void LogReaderFailure(const wchar_t* readerName, int line);

// The reader every section follows: defaults, then each entry to the first key that takes it.
template <typename Record>
Record ReadIniSection(const std::wstring& iniPath,
                      const wchar_t* sectionName,
                      const wchar_t* readerName,
                      const std::vector<IniField<Record>>& fields,
                      int line = __builtin_LINE()) {
    Record record;
    std::vector<wchar_t> text;
    if (!CBaseIniMgr::GetTargetSecData(iniPath, &text, sectionName)) {
        LogReaderFailure(readerName, line);
        return record;
    }
    for (const std::wstring& entry : CBaseIniMgr::SplitEntries(text)) {
        std::wstring value;
        for (const IniField<Record>& field : fields) {
            if (!CBaseIniMgr::GetKeyValue(entry, field.key, &value))
                continue;
            if (field.text) {
                record.*field.text = field.lineBreaks ? IniConvert::ExpandLineBreaks(value) : value;
            } else if (field.number) {
                DWORD n = 0;
                if (IniConvert::ScanUnsigned(value, &n))
                    record.*field.number = n;
            } else {
                record.*field.flag = IniConvert::ToBool(value);
            }
            break;
        }
    }
    return record;
}
