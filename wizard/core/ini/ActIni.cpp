// Readers of the action INI: each reads its whole section and hands back a record by value.
#include "ActIni.h"

#include "BaseIniMgr.h"

namespace ActIni {

// Like the readers below, this keeps no state: it pairs one section name with the key table of its
// record type, passes both to ReadIniSection and returns the result. The third argument is a plain
// literal that repeats the qualified method name, so renaming a reader means changing that text by
// hand too.
AppData CIniMgr::GetAppData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"Application", L"ActIni::CIniMgr::GetAppData", kAppDataKeys);
}

OptclDiscData CIniMgr::GetOptclDiscData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"OpticalDisc", L"ActIni::CIniMgr::GetOptclDiscData", kOptclDiscDataKeys);
}

ExcAtStrtData CIniMgr::GetExcAtStrtData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"ExecuteAtStart", L"ActIni::CIniMgr::GetExcAtStrtData", kExcAtStrtDataKeys);
}

// The key names match those of the start action; only the section name keeps the two sets of
// entries apart.
ExcAtEndData CIniMgr::GetExcAtEndData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"ExecuteAtEnd", L"ActIni::CIniMgr::GetExcAtEndData", kExcAtEndDataKeys);
}

SlctDiscSetData CIniMgr::GetSlctDiscSetData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"SelectDiscSet", L"ActIni::CIniMgr::GetSlctDiscSetData", kSlctDiscSetDataKeys);
}

FnshData CIniMgr::GetFnshData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"Finish", L"ActIni::CIniMgr::GetFnshData", kFnshDataKeys);
}

RcvDataData CIniMgr::GetRcvDataData(std::wstring iniPath) {
    return ReadIniSection(iniPath, L"RecoveryData", L"ActIni::CIniMgr::GetRcvDataData", kRcvDataDataKeys);
}

}  // namespace ActIni
