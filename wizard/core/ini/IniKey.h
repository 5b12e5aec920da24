// One key of an INI section in one place: its name, its kind, its default and the record field it fills.
// A section's keys form one table, in the order each entry is tried against them; the record's default
// constructor and the section's reader both work from that table.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

enum class IniKind {
    Text,     // taken as it stands
    Message,  // a text whose backslash-n pairs become line breaks
    Number,   // unsigned 32-bit, scanned like "%u"
    Size,     // a size: scanned like a number, but one that is negative or does not fit 32 bits reads as 0
    Flag,     // 0 only for the text "0", else 1
};

template <typename Record>
struct IniKey {
    const wchar_t* name;
    IniKind kind;
    const wchar_t* defaultText;  // Text and Message
    DWORD defaultValue;          // Number, Size and Flag
    std::wstring Record::*text;
    DWORD Record::*number;
    int Record::*flag;
};

template <typename Record>
constexpr IniKey<Record> TextKey(const wchar_t* name, const wchar_t* defaultText, std::wstring Record::*field) {
    return {name, IniKind::Text, defaultText, 0, field, nullptr, nullptr};
}
// Every message text defaults to the empty text.
template <typename Record>
constexpr IniKey<Record> MessageKey(const wchar_t* name, std::wstring Record::*field) {
    return {name, IniKind::Message, L"", 0, field, nullptr, nullptr};
}
template <typename Record>
constexpr IniKey<Record> NumberKey(const wchar_t* name, DWORD defaultValue, DWORD Record::*field) {
    return {name, IniKind::Number, nullptr, defaultValue, nullptr, field, nullptr};
}
template <typename Record>
constexpr IniKey<Record> SizeKey(const wchar_t* name, DWORD defaultValue, DWORD Record::*field) {
    return {name, IniKind::Size, nullptr, defaultValue, nullptr, field, nullptr};
}
template <typename Record>
constexpr IniKey<Record> FlagKey(const wchar_t* name, int defaultValue, int Record::*field) {
    return {name, IniKind::Flag, nullptr, static_cast<DWORD>(defaultValue), nullptr, nullptr, field};
}

// Puts every key's default into its field.
template <typename Record, size_t N>
void SetIniDefaults(Record* record, const IniKey<Record> (&keys)[N]) {
    for (const IniKey<Record>& key : keys) {
        switch (key.kind) {
            case IniKind::Text:
            case IniKind::Message:
                record->*key.text = key.defaultText;
                break;
            case IniKind::Number:
            case IniKind::Size:
                record->*key.number = key.defaultValue;
                break;
            case IniKind::Flag:
                record->*key.flag = static_cast<int>(key.defaultValue);
                break;
        }
    }
}
