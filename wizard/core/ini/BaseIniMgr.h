// Whole-section reading of an INI file and the entry-to-field conversions shared by every section reader.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IniKey.h"

// One INI file read once; its sections are then found in memory, each as the profile API's whole-section
// read delivers it. Asking the profile API section by section reads the whole file again for every section,
// which makes loading a file of many sections cost the square of its size.
class CIniSections {
  public:
    // Reads and parses the file. A file that is missing, a folder, empty, over the size limit or unreadable
    // gives no sections: every section request then fails with the log line of an unreadable file.
    explicit CIniSections(const std::wstring& iniPath);
    CIniSections(const CIniSections&) = delete;
    CIniSections& operator=(const CIniSections&) = delete;

    const std::wstring& Path() const { return path_; }
    // The section's entries in file order ("key=value", or the line itself when it has no "="); an absent
    // section is an empty list. False (logged with the path) when the file could not be read.
    bool GetSection(const std::wstring& sectionName, std::vector<std::wstring>* entries) const;
    // One key's value as the profile API's key read gives it: the section's first entry of that key (an
    // entry without "=" gives the empty value), one pair of enclosing quotes removed; empty when the key is
    // absent. False, without a log line, when the file could not be read.
    bool GetValue(const std::wstring& sectionName, const std::wstring& keyName, std::wstring* value) const;

  private:
    struct Range {
        size_t begin;
        size_t end;
    };
    bool Load();
    void Parse(const std::wstring& text);

    std::wstring path_;
    bool readable_ = false;
    std::wstring entries_;                           // every entry of every section, each ended by a NUL
    std::unordered_map<std::wstring, Range> index_;  // lower-case section name to its entries
};

class CBaseIniMgr {
  public:
    // Largest INI file read; a bigger one is refused as unreadable.
    static constexpr ULONGLONG kMaxIniFileSize = 4ull * 1024 * 1024;

    // Reads one section of a file. False (and no entries) when the file is missing, a folder, empty,
    // unreadable or too large; an absent section is success with no entries.
    static bool GetTargetSecData(const std::wstring& iniPath,
                                 std::vector<std::wstring>* entries,
                                 const std::wstring& sectionName);
    // True when the entry is "<key>=..." (key compared without regard to case); the value is the rest, as is.
    static bool GetKeyValue(const std::wstring& entry, std::wstring_view keyName, std::wstring* value);
};

namespace IniConvert {

// "%u" semantics: blanks skipped, one optional sign, digits modulo 2^32; false when no digit follows.
bool ScanUnsigned(const std::wstring& value, DWORD* number);
// As ScanUnsigned, but a value that is negative or does not fit 32 bits is never wrapped: it gives 0.
bool ScanSize(const std::wstring& value, DWORD* number);
// 0 only for the exact text "0".
int ToBool(const std::wstring& value);
// Every backslash-n pair becomes CR LF, left to right.
std::wstring ExpandLineBreaks(const std::wstring& value);

}  // namespace IniConvert

// Writes the reader's own log line (its name, empty message).
void LogReaderFailure(const wchar_t* readerName, int line);

// The reader every section follows: defaults, then each entry to the first key that takes it.
template <typename Record, size_t N>
Record ReadIniSection(const std::wstring& iniPath,
                      const wchar_t* sectionName,
                      const wchar_t* readerName,
                      const IniKey<Record> (&keys)[N],
                      int line = __builtin_LINE()) {
    Record record;
    std::vector<std::wstring> entries;
    if (!CBaseIniMgr::GetTargetSecData(iniPath, &entries, sectionName)) {
        LogReaderFailure(readerName, line);
        return record;
    }
    for (const std::wstring& entry : entries) {
        std::wstring value;
        for (const IniKey<Record>& key : keys) {
            if (!CBaseIniMgr::GetKeyValue(entry, key.name, &value))
                continue;
            switch (key.kind) {
                case IniKind::Text:
                    record.*key.text = value;
                    break;
                case IniKind::Message:
                    record.*key.text = IniConvert::ExpandLineBreaks(value);
                    break;
                case IniKind::Number:
                case IniKind::Size: {
                    DWORD n = 0;
                    if (key.kind == IniKind::Number ? IniConvert::ScanUnsigned(value, &n)
                                                    : IniConvert::ScanSize(value, &n))
                        record.*key.number = n;
                    break;
                }
                case IniKind::Flag:
                    record.*key.flag = IniConvert::ToBool(value);
                    break;
            }
            break;
        }
    }
    return record;
}
