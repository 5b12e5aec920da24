// Readers of the action INI: each reads its whole section and hands back a record by value.
#include "ActIni.h"

#include <vector>

#include "BaseIniMgr.h"

namespace ActIni {

AppData CIniMgr::GetAppData(std::wstring iniPath) {
    static const std::vector<IniField<AppData>> fields = {
        NumberField(Keys::App::FontSize1, &AppData::FontSize1),
        TextField(Keys::App::FontName1, &AppData::FontName1),
        NumberField(Keys::App::FontSize2, &AppData::FontSize2),
        TextField(Keys::App::FontName2, &AppData::FontName2),
        NumberField(Keys::App::FontSize3, &AppData::FontSize3),
        TextField(Keys::App::FontName3, &AppData::FontName3),
        NumberField(Keys::App::FontSize4, &AppData::FontSize4),
        TextField(Keys::App::FontName4, &AppData::FontName4),
        NumberField(Keys::App::FontSize5, &AppData::FontSize5),
        TextField(Keys::App::FontName5, &AppData::FontName5),
        NumberField(Keys::App::FontSize6, &AppData::FontSize6),
        TextField(Keys::App::FontName6, &AppData::FontName6),
        NumberField(Keys::App::FontSize7, &AppData::FontSize7),
        TextField(Keys::App::FontName7, &AppData::FontName7),
        NumberField(Keys::App::FontSize8, &AppData::FontSize8),
        TextField(Keys::App::FontName8, &AppData::FontName8),
        NumberField(Keys::App::FontSize9, &AppData::FontSize9),
        TextField(Keys::App::FontName9, &AppData::FontName9),
        NumberField(Keys::App::FontSize10, &AppData::FontSize10),
        TextField(Keys::App::FontName10, &AppData::FontName10),
        TextField(Keys::App::SplitWimToolPath, &AppData::SplitWimToolPath),
        TextField(Keys::App::SplitWimToolSccssExitCodeList, &AppData::SplitWimToolSccssExitCodeList),
        TextField(Keys::App::TamselSetStateIni, &AppData::TamselSetStateIni),
    };
    return ReadIniSection(iniPath, L"Application", L"ActIni::CIniMgr::GetAppData", fields);
}

OptclDiscData CIniMgr::GetOptclDiscData(std::wstring iniPath) {
    static const std::vector<IniField<OptclDiscData>> fields = {
        NumberField(Keys::OptclDisc::DVD1_Size, &OptclDiscData::DVD1_Size),
        NumberField(Keys::OptclDisc::DVD2_Size, &OptclDiscData::DVD2_Size),
        NumberField(Keys::OptclDisc::BD1_Size, &OptclDiscData::BD1_Size),
        NumberField(Keys::OptclDisc::BD2_Size, &OptclDiscData::BD2_Size),
        NumberField(Keys::OptclDisc::BD3_Size, &OptclDiscData::BD3_Size),
        NumberField(Keys::OptclDisc::BD4_Size, &OptclDiscData::BD4_Size),
        NumberField(Keys::OptclDisc::BD4_Available, &OptclDiscData::BD4_Available),
    };
    return ReadIniSection(iniPath, L"OpticalDisc", L"ActIni::CIniMgr::GetOptclDiscData", fields);
}

ExcAtStrtData CIniMgr::GetExcAtStrtData(std::wstring iniPath) {
    static const std::vector<IniField<ExcAtStrtData>> fields = {
        TextField(Keys::ExcAtStrt::FilePath, &ExcAtStrtData::FilePath),
        TextField(Keys::ExcAtStrt::Parameter, &ExcAtStrtData::Parameter),
        TextField(Keys::ExcAtStrt::SuccessExitCodeList, &ExcAtStrtData::SuccessExitCodeList),
        BoolField(Keys::ExcAtStrt::ShowErrorMessage, &ExcAtStrtData::ShowErrorMessage),
    };
    return ReadIniSection(iniPath, L"ExecuteAtStart", L"ActIni::CIniMgr::GetExcAtStrtData", fields);
}

ExcAtEndData CIniMgr::GetExcAtEndData(std::wstring iniPath) {
    static const std::vector<IniField<ExcAtEndData>> fields = {
        TextField(Keys::ExcAtEnd::FilePath, &ExcAtEndData::FilePath),
        TextField(Keys::ExcAtEnd::Parameter, &ExcAtEndData::Parameter),
        TextField(Keys::ExcAtEnd::SuccessExitCodeList, &ExcAtEndData::SuccessExitCodeList),
        BoolField(Keys::ExcAtEnd::ShowErrorMessage, &ExcAtEndData::ShowErrorMessage),
    };
    return ReadIniSection(iniPath, L"ExecuteAtEnd", L"ActIni::CIniMgr::GetExcAtEndData", fields);
}

SlctDiscSetData CIniMgr::GetSlctDiscSetData(std::wstring iniPath) {
    static const std::vector<IniField<SlctDiscSetData>> fields = {
        BoolField(Keys::SlctDiscSet::CanSelectODD, &SlctDiscSetData::CanSelectODD),
        BoolField(Keys::SlctDiscSet::BackButton_Visible, &SlctDiscSetData::BackButton_Visible),
    };
    return ReadIniSection(iniPath, L"SelectDiscSet", L"ActIni::CIniMgr::GetSlctDiscSetData", fields);
}

FnshData CIniMgr::GetFnshData(std::wstring iniPath) {
    static const std::vector<IniField<FnshData>> fields = {
        BoolField(Keys::Fnsh::BackToFirstStep, &FnshData::BackToFirstStep),
    };
    return ReadIniSection(iniPath, L"Finish", L"ActIni::CIniMgr::GetFnshData", fields);
}

RcvDataData CIniMgr::GetRcvDataData(std::wstring iniPath) {
    static const std::vector<IniField<RcvDataData>> fields = {
        TextField(Keys::RcvData::StorageDrive_RegKey, &RcvDataData::StorageDrive_RegKey),
        TextField(Keys::RcvData::StorageDrive_RegValueName, &RcvDataData::StorageDrive_RegValueName),
        TextField(Keys::RcvData::Inf_ImageInfo_32, &RcvDataData::Inf_ImageInfo_32),
        TextField(Keys::RcvData::Inf_ImageInfo_64, &RcvDataData::Inf_ImageInfo_64),
        NumberField(Keys::RcvData::SplitWimFileSize_MB, &RcvDataData::SplitWimFileSize_MB),
        NumberField(Keys::RcvData::SplitWimInfFileSize_KB, &RcvDataData::SplitWimInfFileSize_KB),
        TextField(Keys::RcvData::WimHashFileName, &RcvDataData::WimHashFileName),
        NumberField(Keys::RcvData::WimHashFileSize_KB, &RcvDataData::WimHashFileSize_KB),
        NumberField(Keys::RcvData::FreeSizeToMakeIsoForBD_GB, &RcvDataData::FreeSizeToMakeIsoForBD_GB),
        TextField(Keys::RcvData::ParamForOscdimg, &RcvDataData::ParamForOscdimg),
    };
    return ReadIniSection(iniPath, L"RecoveryData", L"ActIni::CIniMgr::GetRcvDataData", fields);
}

}  // namespace ActIni
