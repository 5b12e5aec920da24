// The language INI "Brenlow_Lang.ini": its keys, its eleven section records and their readers.
// Every key is a text with the empty default; message texts turn backslash-n into a line break.
#pragma once
#include <windows.h>

#include <string>

#include "IniKey.h"

namespace LangIni {

// Each record is followed by its keys: name, kind, default and field, in the order entries are tried.

// Section "Application".
struct AppData {
    // Only declared here, because the body walks kAppDataKeys, and that table can be written only
    // once the members it points to exist. The other records follow the same order: struct, table,
    // constructor.
    AppData();
    // A key that is missing from the INI leaves its field at the default set by the constructor,
    // so callers can use the fields without asking whether the section was found.
    std::wstring AppName;
    std::wstring FuncDescription;
    std::wstring Step1;
    std::wstring Step2;
    std::wstring Step3;
    std::wstring Step4;
    std::wstring Help;
    std::wstring CloseButton;
    std::wstring Copyright;
};
// Being constexpr, the table is ready before any dynamic initialization. The global g_LangAppData
// is built before the entry point from another source file, and its constructor can read the table
// whatever the order of the files. The row count is deduced from the array, so a new row needs no
// other change than its field.
inline constexpr IniKey<AppData> kAppDataKeys[] = {
    TextKey(L"AppName", L"", &AppData::AppName),     TextKey(L"FuncDescription", L"", &AppData::FuncDescription),
    TextKey(L"Step1", L"", &AppData::Step1),         TextKey(L"Step2", L"", &AppData::Step2),
    TextKey(L"Step3", L"", &AppData::Step3),         TextKey(L"Step4", L"", &AppData::Step4),
    TextKey(L"Help", L"", &AppData::Help),           TextKey(L"CloseButton", L"", &AppData::CloseButton),
    TextKey(L"Copyright", L"", &AppData::Copyright),
};
// ReadIniSection default-constructs the record before it opens the file, so these defaults are
// also what a failed read returns. The inline keyword is needed because the definition sits in a
// header that several source files include.
inline AppData::AppData() {
    SetIniDefaults(this, kAppDataKeys);
}

// Section "OpticalDisc".
struct OptclDiscData {
    OptclDiscData();
    std::wstring DVD1;
    std::wstring DVD2;
    std::wstring BD1;
    std::wstring BD2;
    std::wstring BD3;
    std::wstring BD4;
};
// Keys are compared whole and without regard to case. The entry "bd3=Blue" fails against DVD1,
// DVD2, BD1 and BD2, matches BD3, stores "Blue" in that field and is never tried against BD4.
inline constexpr IniKey<OptclDiscData> kOptclDiscDataKeys[] = {
    TextKey(L"DVD1", L"", &OptclDiscData::DVD1), TextKey(L"DVD2", L"", &OptclDiscData::DVD2),
    TextKey(L"BD1", L"", &OptclDiscData::BD1),   TextKey(L"BD2", L"", &OptclDiscData::BD2),
    TextKey(L"BD3", L"", &OptclDiscData::BD3),   TextKey(L"BD4", L"", &OptclDiscData::BD4),
};
inline OptclDiscData::OptclDiscData() {
    SetIniDefaults(this, kOptclDiscDataKeys);
}

// Section "Drive".
struct DriveData {
    DriveData();
    // Stored exactly as written in the INI; the reader substitutes nothing in it, so any
    // formatting is left to the code that uses the field.
    std::wstring DriveNameOutputFormat;
    std::wstring DriveType_ODD_DVD;
    std::wstring DriveType_ODD_BD;
};
// A repeated key is assigned once for each entry, so the last one wins: "DriveType_ODD_BD=A"
// followed by "DriveType_ODD_BD=B" leaves "B". CIniSections::GetValue takes the first entry
// instead.
inline constexpr IniKey<DriveData> kDriveDataKeys[] = {
    TextKey(L"DriveNameOutputFormat", L"", &DriveData::DriveNameOutputFormat),
    TextKey(L"DriveType_ODD_DVD", L"", &DriveData::DriveType_ODD_DVD),
    TextKey(L"DriveType_ODD_BD", L"", &DriveData::DriveType_ODD_BD),
};
inline DriveData::DriveData() {
    SetIniDefaults(this, kDriveDataKeys);
}

// Section "GeneralMessage".
struct GnrlMsgData {
    GnrlMsgData();
    std::wstring Msg_ExitApplication;
    std::wstring Msg_UnknownError;
    std::wstring Msg_LaunchedOnOther;
    std::wstring Msg_BackupAppLaunchedOnOther;
    // The quoted name in the table, not this identifier, is matched against the INI. Respelling
    // the quoted text makes existing entries of that key go unread, while renaming the field alone
    // affects only the code.
    std::wstring Msg_HideDriveOpended;
    std::wstring Msg_FileLacked;
    std::wstring Msg_BurnAppNotInstalled;
    std::wstring Msg_ConnectAcPower;
    std::wstring Msg_GettingDriveInfoFailed;
    std::wstring Msg_GettingDiscSetInfoFailed;
};
// These rows go through ExpandLineBreaks, which knows no escape for a literal backslash-n.
// "Msg_FileLacked=Lost\nRetry" is stored as "Lost", CR LF, "Retry", and a path such as C:\new in a
// message would be split after the colon too.
inline constexpr IniKey<GnrlMsgData> kGnrlMsgDataKeys[] = {
    MessageKey(L"Msg_ExitApplication", &GnrlMsgData::Msg_ExitApplication),
    MessageKey(L"Msg_UnknownError", &GnrlMsgData::Msg_UnknownError),
    MessageKey(L"Msg_LaunchedOnOther", &GnrlMsgData::Msg_LaunchedOnOther),
    MessageKey(L"Msg_BackupAppLaunchedOnOther", &GnrlMsgData::Msg_BackupAppLaunchedOnOther),
    MessageKey(L"Msg_HideDriveOpended", &GnrlMsgData::Msg_HideDriveOpended),
    MessageKey(L"Msg_FileLacked", &GnrlMsgData::Msg_FileLacked),
    MessageKey(L"Msg_BurnAppNotInstalled", &GnrlMsgData::Msg_BurnAppNotInstalled),
    MessageKey(L"Msg_ConnectAcPower", &GnrlMsgData::Msg_ConnectAcPower),
    MessageKey(L"Msg_GettingDriveInfoFailed", &GnrlMsgData::Msg_GettingDriveInfoFailed),
    MessageKey(L"Msg_GettingDiscSetInfoFailed", &GnrlMsgData::Msg_GettingDiscSetInfoFailed),
};
inline GnrlMsgData::GnrlMsgData() {
    SetIniDefaults(this, kGnrlMsgDataKeys);
}

// Section "ExecuteAtStart".
struct ExcAtStrtData {
    ExcAtStrtData();
    std::wstring Msg_Error;
};
// A table of one row is still an array, so it goes through the same templates with N deduced as 1.
inline constexpr IniKey<ExcAtStrtData> kExcAtStrtDataKeys[] = {
    MessageKey(L"Msg_Error", &ExcAtStrtData::Msg_Error),
};
inline ExcAtStrtData::ExcAtStrtData() {
    SetIniDefaults(this, kExcAtStrtDataKeys);
}

// Section "ExecuteAtEnd".
struct ExcAtEndData {
    ExcAtEndData();
    // Same field and key name as in ExcAtStrtData, but a separate type, so one record cannot be
    // assigned to the other by mistake.
    std::wstring Msg_Error;
};
inline constexpr IniKey<ExcAtEndData> kExcAtEndDataKeys[] = {
    MessageKey(L"Msg_Error", &ExcAtEndData::Msg_Error),
};
inline ExcAtEndData::ExcAtEndData() {
    SetIniDefaults(this, kExcAtEndDataKeys);
}

// Section "SelectDiscSet".
struct SlctDiscSetData {
    SlctDiscSetData();
    std::wstring StepDescription;
    std::wstring DiscSet;
    std::wstring ODD;
    std::wstring DiscType;
    std::wstring DiscCount;
    std::wstring NextButton;
    std::wstring BackButton;
    std::wstring Msg_NoDiscSetData;
    std::wstring Msg_NoUsableODD;
    std::wstring Msg_AlreadyWritten;
};
// StepDescription is a plain text here: a backslash-n in its value stays two characters. The key
// of the same name in CheckDisc is a message and does get line breaks, so a text moved between the
// two sections may display differently.
inline constexpr IniKey<SlctDiscSetData> kSlctDiscSetDataKeys[] = {
    TextKey(L"StepDescription", L"", &SlctDiscSetData::StepDescription),
    TextKey(L"DiscSet", L"", &SlctDiscSetData::DiscSet),
    TextKey(L"ODD", L"", &SlctDiscSetData::ODD),
    TextKey(L"DiscType", L"", &SlctDiscSetData::DiscType),
    TextKey(L"DiscCount", L"", &SlctDiscSetData::DiscCount),
    TextKey(L"NextButton", L"", &SlctDiscSetData::NextButton),
    TextKey(L"BackButton", L"", &SlctDiscSetData::BackButton),
    MessageKey(L"Msg_NoDiscSetData", &SlctDiscSetData::Msg_NoDiscSetData),
    MessageKey(L"Msg_NoUsableODD", &SlctDiscSetData::Msg_NoUsableODD),
    MessageKey(L"Msg_AlreadyWritten", &SlctDiscSetData::Msg_AlreadyWritten),
};
inline SlctDiscSetData::SlctDiscSetData() {
    SetIniDefaults(this, kSlctDiscSetDataKeys);
}

// Section "CheckDisc".
struct ChkDiscData {
    ChkDiscData();
    std::wstring StepDescription;
    std::wstring DiscList;
    std::wstring StepAttention;
    std::wstring NextButton;
    std::wstring BackButton;
};
// The kind comes from the row and not from a Msg_ prefix: StepDescription and StepAttention are
// messages although their names do not say so.
inline constexpr IniKey<ChkDiscData> kChkDiscDataKeys[] = {
    MessageKey(L"StepDescription", &ChkDiscData::StepDescription),
    TextKey(L"DiscList", L"", &ChkDiscData::DiscList),
    MessageKey(L"StepAttention", &ChkDiscData::StepAttention),
    TextKey(L"NextButton", L"", &ChkDiscData::NextButton),
    TextKey(L"BackButton", L"", &ChkDiscData::BackButton),
};
inline ChkDiscData::ChkDiscData() {
    SetIniDefaults(this, kChkDiscDataKeys);
}

// Section "MakeDisc".
struct MkDiscData {
    MkDiscData();
    std::wstring StepDescription;
    std::wstring NextButton;
    std::wstring BackButton;
    std::wstring Msg_MakingDiscFailed;
    std::wstring Msg_MakingSplitWimFileFailed;
    std::wstring Msg_TmpFreeSizeNotEnought;
    std::wstring Msg_PrepareDataToMakeDisc;
    std::wstring Msg_MakingIsoFailed;
};
// No two rows share a name, so at most one row takes an entry and reordering them does not change
// the result. An entry that matches no row is skipped without a log line.
inline constexpr IniKey<MkDiscData> kMkDiscDataKeys[] = {
    TextKey(L"StepDescription", L"", &MkDiscData::StepDescription),
    TextKey(L"NextButton", L"", &MkDiscData::NextButton),
    TextKey(L"BackButton", L"", &MkDiscData::BackButton),
    MessageKey(L"Msg_MakingDiscFailed", &MkDiscData::Msg_MakingDiscFailed),
    MessageKey(L"Msg_MakingSplitWimFileFailed", &MkDiscData::Msg_MakingSplitWimFileFailed),
    MessageKey(L"Msg_TmpFreeSizeNotEnought", &MkDiscData::Msg_TmpFreeSizeNotEnought),
    MessageKey(L"Msg_PrepareDataToMakeDisc", &MkDiscData::Msg_PrepareDataToMakeDisc),
    MessageKey(L"Msg_MakingIsoFailed", &MkDiscData::Msg_MakingIsoFailed),
};
inline MkDiscData::MkDiscData() {
    SetIniDefaults(this, kMkDiscDataKeys);
}

// Section "Prepare".
struct PrprData {
    PrprData();
    std::wstring Description;
};
// A message row, so the description may span several lines in the INI's backslash-n form.
inline constexpr IniKey<PrprData> kPrprDataKeys[] = {
    MessageKey(L"Description", &PrprData::Description),
};
inline PrprData::PrprData() {
    SetIniDefaults(this, kPrprDataKeys);
}

// Section "Finish".
struct FnshData {
    FnshData();
    std::wstring StepDescription;
    std::wstring SuccessReport;
    // Quotes around a value are kept, since GetKeyValue hands over everything after the "=" as is;
    // CIniSections::GetValue would remove one enclosing pair.
    std::wstring S_ResultDetailInfo;
    std::wstring S_S_Info;
    std::wstring AbortReport;
    std::wstring A_ResultDetailInfo;
    std::wstring A_S_Info;
    std::wstring A_A_Info;
    std::wstring FailureReport;
    std::wstring F_ResultDetailInfo;
    std::wstring F_S_Info;
    std::wstring F_A_Info;
    std::wstring F_F_Info_Unknown;
    std::wstring F_F_Info_NoBurnEngine;
    std::wstring F_F_Info_Preparing;
    std::wstring F_F_Info_Burning;
    std::wstring F_F_Info_Verifying;
    std::wstring F_F_Info_MakingSplitWimFileFailed;
    std::wstring F_F_Info_FailedToMakeIso;
    std::wstring OkButton;
};
// The three ResultDetailInfo keys are plain texts while the reports and the other Info keys are
// messages, so only the latter can hold line breaks. Changing a row between TextKey and MessageKey
// changes how existing INI values are stored.
inline constexpr IniKey<FnshData> kFnshDataKeys[] = {
    TextKey(L"StepDescription", L"", &FnshData::StepDescription),
    MessageKey(L"SuccessReport", &FnshData::SuccessReport),
    TextKey(L"S_ResultDetailInfo", L"", &FnshData::S_ResultDetailInfo),
    MessageKey(L"S_S_Info", &FnshData::S_S_Info),
    MessageKey(L"AbortReport", &FnshData::AbortReport),
    TextKey(L"A_ResultDetailInfo", L"", &FnshData::A_ResultDetailInfo),
    MessageKey(L"A_S_Info", &FnshData::A_S_Info),
    MessageKey(L"A_A_Info", &FnshData::A_A_Info),
    MessageKey(L"FailureReport", &FnshData::FailureReport),
    TextKey(L"F_ResultDetailInfo", L"", &FnshData::F_ResultDetailInfo),
    MessageKey(L"F_S_Info", &FnshData::F_S_Info),
    MessageKey(L"F_A_Info", &FnshData::F_A_Info),
    MessageKey(L"F_F_Info_Unknown", &FnshData::F_F_Info_Unknown),
    MessageKey(L"F_F_Info_NoBurnEngine", &FnshData::F_F_Info_NoBurnEngine),
    MessageKey(L"F_F_Info_Preparing", &FnshData::F_F_Info_Preparing),
    MessageKey(L"F_F_Info_Burning", &FnshData::F_F_Info_Burning),
    MessageKey(L"F_F_Info_Verifying", &FnshData::F_F_Info_Verifying),
    MessageKey(L"F_F_Info_MakingSplitWimFileFailed", &FnshData::F_F_Info_MakingSplitWimFileFailed),
    MessageKey(L"F_F_Info_FailedToMakeIso", &FnshData::F_F_Info_FailedToMakeIso),
    TextKey(L"OkButton", L"", &FnshData::OkButton),
};
// Covers only the fields that have a row. A field added to the struct without one would stay an
// empty string, and the reader would never fill it.
inline FnshData::FnshData() {
    SetIniDefaults(this, kFnshDataKeys);
}

// Stateless set of readers, one for each record above. They return by value and report no error,
// so a caller that must know whether the file was readable has to check that separately.
class CIniMgr {
  public:
    static AppData GetAppData(std::wstring iniPath);
    static OptclDiscData GetOptclDiscData(std::wstring iniPath);
    static DriveData GetDriveData(std::wstring iniPath);
    static GnrlMsgData GetGnrlMsgData(std::wstring iniPath);
    static ExcAtStrtData GetExcAtStrtData(std::wstring iniPath);
    static ExcAtEndData GetExcAtEndData(std::wstring iniPath);
    static SlctDiscSetData GetSlctDiscSetData(std::wstring iniPath);
    static ChkDiscData GetChkDiscData(std::wstring iniPath);
    static MkDiscData GetMkDiscData(std::wstring iniPath);
    static PrprData GetPrprData(std::wstring iniPath);
    // The path is taken by value but only read, and the returned record owns its strings, so
    // nothing in it depends on the path or the file afterwards.
    static FnshData GetFnshData(std::wstring iniPath);
};

}  // namespace LangIni
