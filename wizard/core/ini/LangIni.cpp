// Readers of the language INI: each reads its whole section and hands back a record by value.
#include "LangIni.h"

#include "BaseIniMgr.h"

namespace LangIni {

// The table fixes the record type, so passing another record's table here does not compile. The
// section name is a bare string that nothing checks against the table.
AppData CIniMgr::GetAppData(std::wstring iniPath) {
    // The defaulted line argument is evaluated at this call, so a failed read is logged with this
    // statement's own position beside the reader name.
    return ReadIniSection(iniPath, L"Application", L"LangIni::CIniMgr::GetAppData", kAppDataKeys);
}

OptclDiscData CIniMgr::GetOptclDiscData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"OpticalDisc", L"LangIni::CIniMgr::GetOptclDiscData", kOptclDiscDataKeys);
}

DriveData CIniMgr::GetDriveData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"Drive", L"LangIni::CIniMgr::GetDriveData", kDriveDataKeys);
}

GnrlMsgData CIniMgr::GetGnrlMsgData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"GeneralMessage", L"LangIni::CIniMgr::GetGnrlMsgData", kGnrlMsgDataKeys);
}

ExcAtStrtData CIniMgr::GetExcAtStrtData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"ExecuteAtStart", L"LangIni::CIniMgr::GetExcAtStrtData", kExcAtStrtDataKeys);
}

// ExecuteAtStart also has a key named Msg_Error, so swapping the two section names would still
// compile and would put each section's message into the other record.
ExcAtEndData CIniMgr::GetExcAtEndData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"ExecuteAtEnd", L"LangIni::CIniMgr::GetExcAtEndData", kExcAtEndDataKeys);
}

SlctDiscSetData CIniMgr::GetSlctDiscSetData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"SelectDiscSet", L"LangIni::CIniMgr::GetSlctDiscSetData", kSlctDiscSetDataKeys);
}

ChkDiscData CIniMgr::GetChkDiscData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"CheckDisc", L"LangIni::CIniMgr::GetChkDiscData", kChkDiscDataKeys);
}

MkDiscData CIniMgr::GetMkDiscData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"MakeDisc", L"LangIni::CIniMgr::GetMkDiscData", kMkDiscDataKeys);
}

PrprData CIniMgr::GetPrprData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"Prepare", L"LangIni::CIniMgr::GetPrprData", kPrprDataKeys);
}

// An unreadable file and an absent section both return a record of defaults; only the log line
// tells them apart.
FnshData CIniMgr::GetFnshData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"Finish", L"LangIni::CIniMgr::GetFnshData", kFnshDataKeys);
}

}  // namespace LangIni
