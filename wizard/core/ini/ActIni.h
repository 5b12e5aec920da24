// The action INI "Brenlow_Act.ini": its keys, its seven section records and their readers.
#pragma once
#include <windows.h>

#include <string>

#include "IniKey.h"

namespace ActIni {

// Each record is followed by its keys: name, kind, default and field, in the order entries are tried.

// Section "Application".
struct AppData {
    // Only declared here, because the body needs kAppDataKeys, and that table needs the complete
    // record for its member pointers. The order of record, table, constructor body holds for the
    // other records too.
    AppData();
    // The fields have no initializers of their own, so a number field added without a table entry
    // gets no default from its declaration or from the table.
    DWORD FontSize1;
    std::wstring FontName1;
    DWORD FontSize2;
    std::wstring FontName2;
    DWORD FontSize3;
    std::wstring FontName3;
    DWORD FontSize4;
    std::wstring FontName4;
    DWORD FontSize5;
    std::wstring FontName5;
    DWORD FontSize6;
    std::wstring FontName6;
    DWORD FontSize7;
    std::wstring FontName7;
    DWORD FontSize8;
    std::wstring FontName8;
    DWORD FontSize9;
    std::wstring FontName9;
    DWORD FontSize10;
    std::wstring FontName10;
    std::wstring SplitWimToolPath;
    std::wstring SplitWimToolSccssExitCodeList;
    std::wstring TamselSetStateIni;
};
// A numbered name can't be taken for a longer one: CBaseIniMgr::GetKeyValue wants "=" right after
// the key, so for "FontSize1" the entry "FontSize10=14" fails at index 9, where it has "0". Blanks
// around the first "=" are already gone by then, as CIniSections::Parse turns "FontSize1 = 14"
// into "FontSize1=14".
inline constexpr IniKey<AppData> kAppDataKeys[] = {
    NumberKey(L"FontSize1", 12, &AppData::FontSize1),
    TextKey(L"FontName1", L"MS Shell Dlg", &AppData::FontName1),
    NumberKey(L"FontSize2", 12, &AppData::FontSize2),
    TextKey(L"FontName2", L"MS Shell Dlg", &AppData::FontName2),
    NumberKey(L"FontSize3", 12, &AppData::FontSize3),
    TextKey(L"FontName3", L"MS Shell Dlg", &AppData::FontName3),
    NumberKey(L"FontSize4", 12, &AppData::FontSize4),
    TextKey(L"FontName4", L"MS Shell Dlg", &AppData::FontName4),
    NumberKey(L"FontSize5", 12, &AppData::FontSize5),
    TextKey(L"FontName5", L"MS Shell Dlg", &AppData::FontName5),
    NumberKey(L"FontSize6", 12, &AppData::FontSize6),
    TextKey(L"FontName6", L"MS Shell Dlg", &AppData::FontName6),
    NumberKey(L"FontSize7", 12, &AppData::FontSize7),
    TextKey(L"FontName7", L"MS Shell Dlg", &AppData::FontName7),
    NumberKey(L"FontSize8", 12, &AppData::FontSize8),
    TextKey(L"FontName8", L"MS Shell Dlg", &AppData::FontName8),
    NumberKey(L"FontSize9", 12, &AppData::FontSize9),
    TextKey(L"FontName9", L"MS Shell Dlg", &AppData::FontName9),
    NumberKey(L"FontSize10", 12, &AppData::FontSize10),
    TextKey(L"FontName10", L"MS Shell Dlg", &AppData::FontName10),
    TextKey(L"SplitWimToolPath", L"", &AppData::SplitWimToolPath),
    TextKey(L"SplitWimToolSccssExitCodeList", L"0", &AppData::SplitWimToolSccssExitCodeList),
    TextKey(L"TamselSetStateIni", L"", &AppData::TamselSetStateIni),
};
// Defined outside the class in a header, so it must be inline; otherwise two sources including it
// would define it twice.
inline AppData::AppData() {
    SetIniDefaults(this, kAppDataKeys);
}

// Section "OpticalDisc".
struct OptclDiscData {
    OptclDiscData();
    DWORD DVD1_Size;
    DWORD DVD2_Size;
    DWORD BD1_Size;
    DWORD BD2_Size;
    DWORD BD3_Size;
    DWORD BD4_Size;
    // A DWORD with a number key, unlike the on/off fields of the later records, which are int with
    // flag keys.
    DWORD BD4_Available;
};
// The default of BD2_Size is exactly twice that of BD1_Size (2 x 22888 = 45776), but each is a
// separate literal, so changing one does not move the other. On odd input the two scans in
// IniConvert differ: "-1" becomes 4294967295 in ScanUnsigned, which wraps, but 0 in ScanSize,
// which also gives 0 for a number past 32 bits.
inline constexpr IniKey<OptclDiscData> kOptclDiscDataKeys[] = {
    SizeKey(L"DVD1_Size", 4300, &OptclDiscData::DVD1_Size),
    SizeKey(L"DVD2_Size", 8000, &OptclDiscData::DVD2_Size),
    SizeKey(L"BD1_Size", 22888, &OptclDiscData::BD1_Size),
    SizeKey(L"BD2_Size", 45776, &OptclDiscData::BD2_Size),
    SizeKey(L"BD3_Size", 91000, &OptclDiscData::BD3_Size),
    SizeKey(L"BD4_Size", 115234, &OptclDiscData::BD4_Size),
    NumberKey(L"BD4_Available", 0, &OptclDiscData::BD4_Available),
};
inline OptclDiscData::OptclDiscData() {
    SetIniDefaults(this, kOptclDiscDataKeys);
}

// Section "ExecuteAtStart".
struct ExcAtStrtData {
    ExcAtStrtData();
    // CBaseIniMgr::GetKeyValue leaves quotes around a value in place, while CIniSections::GetValue
    // strips one matching pair.
    std::wstring FilePath;
    // May itself contain "=": GetKeyValue splits at the one after the key name, so
    // "Parameter=/a=1" yields "/a=1".
    std::wstring Parameter;
    std::wstring SuccessExitCodeList;
    // An int, like the result of IniConvert::ToBool, where only the exact text "0" gives 0; "00",
    // "false" and an empty text all give 1.
    int ShowErrorMessage;
};
inline constexpr IniKey<ExcAtStrtData> kExcAtStrtDataKeys[] = {
    TextKey(L"FilePath", L"", &ExcAtStrtData::FilePath),
    TextKey(L"Parameter", L"", &ExcAtStrtData::Parameter),
    TextKey(L"SuccessExitCodeList", L"0", &ExcAtStrtData::SuccessExitCodeList),
    FlagKey(L"ShowErrorMessage", 1, &ExcAtStrtData::ShowErrorMessage),
};
inline ExcAtStrtData::ExcAtStrtData() {
    SetIniDefaults(this, kExcAtStrtDataKeys);
}

// Section "ExecuteAtEnd".
struct ExcAtEndData {
    ExcAtEndData();
    std::wstring FilePath;
    std::wstring Parameter;
    std::wstring SuccessExitCodeList;
    int ShowErrorMessage;
};
// Repeats the names and defaults of kExcAtStrtDataKeys, but can't share that table, since its
// member pointers belong to the other record type. A key meant for both actions has to be added to
// both.
inline constexpr IniKey<ExcAtEndData> kExcAtEndDataKeys[] = {
    TextKey(L"FilePath", L"", &ExcAtEndData::FilePath),
    TextKey(L"Parameter", L"", &ExcAtEndData::Parameter),
    TextKey(L"SuccessExitCodeList", L"0", &ExcAtEndData::SuccessExitCodeList),
    FlagKey(L"ShowErrorMessage", 1, &ExcAtEndData::ShowErrorMessage),
};
inline ExcAtEndData::ExcAtEndData() {
    SetIniDefaults(this, kExcAtEndDataKeys);
}

// Section "SelectDiscSet".
struct SlctDiscSetData {
    SlctDiscSetData();
    int CanSelectODD;
    int BackButton_Visible;
};
inline constexpr IniKey<SlctDiscSetData> kSlctDiscSetDataKeys[] = {
    FlagKey(L"CanSelectODD", 1, &SlctDiscSetData::CanSelectODD),
    FlagKey(L"BackButton_Visible", 1, &SlctDiscSetData::BackButton_Visible),
};
inline SlctDiscSetData::SlctDiscSetData() {
    SetIniDefaults(this, kSlctDiscSetDataKeys);
}

// Section "Finish".
struct FnshData {
    FnshData();
    int BackToFirstStep;
};
inline constexpr IniKey<FnshData> kFnshDataKeys[] = {
    FlagKey(L"BackToFirstStep", 0, &FnshData::BackToFirstStep),
};
inline FnshData::FnshData() {
    SetIniDefaults(this, kFnshDataKeys);
}

// Section "RecoveryData".
struct RcvDataData {
    RcvDataData();
    std::wstring StorageDrive_RegKey;
    std::wstring StorageDrive_RegValueName;
    std::wstring Inf_ImageInfo_32;
    std::wstring Inf_ImageInfo_64;
    // The unit is carried only by the field name, and it varies between MB, KB and GB in this
    // record. Widen to 64 bits before converting to bytes: the default 2048 MB is 2147483648 and
    // still fits a DWORD, but 4096 MB is 4294967296 and wraps to 0.
    DWORD SplitWimFileSize_MB;
    DWORD SplitWimInfFileSize_KB;
    std::wstring WimHashFileName;
    DWORD WimHashFileSize_KB;
    DWORD FreeSizeToMakeIsoForBD_GB;
    std::wstring ParamForOscdimg;
};
// FreeSizeToMakeIsoForBD_GB is a number key, while the other numeric fields here are size keys, so
// the kind can't be told from the unit in the name.
inline constexpr IniKey<RcvDataData> kRcvDataDataKeys[] = {
    TextKey(L"StorageDrive_RegKey", L"", &RcvDataData::StorageDrive_RegKey),
    TextKey(L"StorageDrive_RegValueName", L"", &RcvDataData::StorageDrive_RegValueName),
    TextKey(L"Inf_ImageInfo_32", L"", &RcvDataData::Inf_ImageInfo_32),
    TextKey(L"Inf_ImageInfo_64", L"", &RcvDataData::Inf_ImageInfo_64),
    SizeKey(L"SplitWimFileSize_MB", 2048, &RcvDataData::SplitWimFileSize_MB),
    SizeKey(L"SplitWimInfFileSize_KB", 1, &RcvDataData::SplitWimInfFileSize_KB),
    TextKey(L"WimHashFileName", L"", &RcvDataData::WimHashFileName),
    SizeKey(L"WimHashFileSize_KB", 1, &RcvDataData::WimHashFileSize_KB),
    NumberKey(L"FreeSizeToMakeIsoForBD_GB", 25, &RcvDataData::FreeSizeToMakeIsoForBD_GB),
    TextKey(L"ParamForOscdimg", L"", &RcvDataData::ParamForOscdimg),
};
inline RcvDataData::RcvDataData() {
    SetIniDefaults(this, kRcvDataDataKeys);
}

// Has no fields and only static readers, so they can be called in whatever order, each with its
// own path. An absent section and an unreadable file are different cases below this class:
// CIniSections::GetSection returns true with no entries for the first and false for the second,
// and a file of zero bytes counts as unreadable.
class CIniMgr {
  public:
    static AppData GetAppData(std::wstring iniPath);
    static OptclDiscData GetOptclDiscData(std::wstring iniPath);
    static ExcAtStrtData GetExcAtStrtData(std::wstring iniPath);
    static ExcAtEndData GetExcAtEndData(std::wstring iniPath);
    static SlctDiscSetData GetSlctDiscSetData(std::wstring iniPath);
    static FnshData GetFnshData(std::wstring iniPath);
    static RcvDataData GetRcvDataData(std::wstring iniPath);
};

}  // namespace ActIni
