// Readers of the language INI: each reads its whole section and hands back a record by value.
#include "LangIni.h"

#include <vector>

#include "BaseIniMgr.h"

namespace LangIni {

AppData CIniMgr::GetAppData(std::wstring iniPath) {
    static const std::vector<IniField<AppData>> fields = {
        TextField(Keys::App::AppName, &AppData::AppName),
        TextField(Keys::App::FuncDescription, &AppData::FuncDescription),
        TextField(Keys::App::Step1, &AppData::Step1),
        TextField(Keys::App::Step2, &AppData::Step2),
        TextField(Keys::App::Step3, &AppData::Step3),
        TextField(Keys::App::Step4, &AppData::Step4),
        TextField(Keys::App::Help, &AppData::Help),
        TextField(Keys::App::CloseButton, &AppData::CloseButton),
        TextField(Keys::App::Copyright, &AppData::Copyright),
    };
    return ReadIniSection(iniPath, L"Application", L"LangIni::CIniMgr::GetAppData", fields);
}

OptclDiscData CIniMgr::GetOptclDiscData(std::wstring iniPath) {
    static const std::vector<IniField<OptclDiscData>> fields = {
        TextField(Keys::OptclDisc::DVD1, &OptclDiscData::DVD1), TextField(Keys::OptclDisc::DVD2, &OptclDiscData::DVD2),
        TextField(Keys::OptclDisc::BD1, &OptclDiscData::BD1),   TextField(Keys::OptclDisc::BD2, &OptclDiscData::BD2),
        TextField(Keys::OptclDisc::BD3, &OptclDiscData::BD3),   TextField(Keys::OptclDisc::BD4, &OptclDiscData::BD4),
    };
    return ReadIniSection(iniPath, L"OpticalDisc", L"LangIni::CIniMgr::GetOptclDiscData", fields);
}

DriveData CIniMgr::GetDriveData(std::wstring iniPath) {
    static const std::vector<IniField<DriveData>> fields = {
        TextField(Keys::Drive::DriveNameOutputFormat, &DriveData::DriveNameOutputFormat),
        TextField(Keys::Drive::DriveType_ODD_DVD, &DriveData::DriveType_ODD_DVD),
        TextField(Keys::Drive::DriveType_ODD_BD, &DriveData::DriveType_ODD_BD),
    };
    return ReadIniSection(iniPath, L"Drive", L"LangIni::CIniMgr::GetDriveData", fields);
}

GnrlMsgData CIniMgr::GetGnrlMsgData(std::wstring iniPath) {
    static const std::vector<IniField<GnrlMsgData>> fields = {
        BrokenTextField(Keys::GnrlMsg::Msg_ExitApplication, &GnrlMsgData::Msg_ExitApplication),
        BrokenTextField(Keys::GnrlMsg::Msg_UnknownError, &GnrlMsgData::Msg_UnknownError),
        BrokenTextField(Keys::GnrlMsg::Msg_LaunchedOnOther, &GnrlMsgData::Msg_LaunchedOnOther),
        BrokenTextField(Keys::GnrlMsg::Msg_BackupAppLaunchedOnOther, &GnrlMsgData::Msg_BackupAppLaunchedOnOther),
        BrokenTextField(Keys::GnrlMsg::Msg_HideDriveOpended, &GnrlMsgData::Msg_HideDriveOpended),
        BrokenTextField(Keys::GnrlMsg::Msg_FileLacked, &GnrlMsgData::Msg_FileLacked),
        BrokenTextField(Keys::GnrlMsg::Msg_BurnAppNotInstalled, &GnrlMsgData::Msg_BurnAppNotInstalled),
        BrokenTextField(Keys::GnrlMsg::Msg_ConnectAcPower, &GnrlMsgData::Msg_ConnectAcPower),
        BrokenTextField(Keys::GnrlMsg::Msg_GettingDriveInfoFailed, &GnrlMsgData::Msg_GettingDriveInfoFailed),
        BrokenTextField(Keys::GnrlMsg::Msg_GettingDiscSetInfoFailed, &GnrlMsgData::Msg_GettingDiscSetInfoFailed),
    };
    return ReadIniSection(iniPath, L"GeneralMessage", L"LangIni::CIniMgr::GetGnrlMsgData", fields);
}

ExcAtStrtData CIniMgr::GetExcAtStrtData(std::wstring iniPath) {
    static const std::vector<IniField<ExcAtStrtData>> fields = {
        BrokenTextField(Keys::ExcAtStrt::Msg_Error, &ExcAtStrtData::Msg_Error),
    };
    return ReadIniSection(iniPath, L"ExecuteAtStart", L"LangIni::CIniMgr::GetExcAtStrtData", fields);
}

ExcAtEndData CIniMgr::GetExcAtEndData(std::wstring iniPath) {
    static const std::vector<IniField<ExcAtEndData>> fields = {
        BrokenTextField(Keys::ExcAtEnd::Msg_Error, &ExcAtEndData::Msg_Error),
    };
    return ReadIniSection(iniPath, L"ExecuteAtEnd", L"LangIni::CIniMgr::GetExcAtEndData", fields);
}

SlctDiscSetData CIniMgr::GetSlctDiscSetData(std::wstring iniPath) {
    static const std::vector<IniField<SlctDiscSetData>> fields = {
        TextField(Keys::SlctDiscSet::StepDescription, &SlctDiscSetData::StepDescription),
        TextField(Keys::SlctDiscSet::DiscSet, &SlctDiscSetData::DiscSet),
        TextField(Keys::SlctDiscSet::ODD, &SlctDiscSetData::ODD),
        TextField(Keys::SlctDiscSet::DiscType, &SlctDiscSetData::DiscType),
        TextField(Keys::SlctDiscSet::DiscCount, &SlctDiscSetData::DiscCount),
        TextField(Keys::SlctDiscSet::NextButton, &SlctDiscSetData::NextButton),
        TextField(Keys::SlctDiscSet::BackButton, &SlctDiscSetData::BackButton),
        BrokenTextField(Keys::SlctDiscSet::Msg_NoDiscSetData, &SlctDiscSetData::Msg_NoDiscSetData),
        BrokenTextField(Keys::SlctDiscSet::Msg_NoUsableODD, &SlctDiscSetData::Msg_NoUsableODD),
        BrokenTextField(Keys::SlctDiscSet::Msg_AlreadyWritten, &SlctDiscSetData::Msg_AlreadyWritten),
    };
    return ReadIniSection(iniPath, L"SelectDiscSet", L"LangIni::CIniMgr::GetSlctDiscSetData", fields);
}

ChkDiscData CIniMgr::GetChkDiscData(std::wstring iniPath) {
    static const std::vector<IniField<ChkDiscData>> fields = {
        BrokenTextField(Keys::ChkDisc::StepDescription, &ChkDiscData::StepDescription),
        TextField(Keys::ChkDisc::DiscList, &ChkDiscData::DiscList),
        BrokenTextField(Keys::ChkDisc::StepAttention, &ChkDiscData::StepAttention),
        TextField(Keys::ChkDisc::NextButton, &ChkDiscData::NextButton),
        TextField(Keys::ChkDisc::BackButton, &ChkDiscData::BackButton),
    };
    return ReadIniSection(iniPath, L"CheckDisc", L"LangIni::CIniMgr::GetChkDiscData", fields);
}

MkDiscData CIniMgr::GetMkDiscData(std::wstring iniPath) {
    static const std::vector<IniField<MkDiscData>> fields = {
        TextField(Keys::MkDisc::StepDescription, &MkDiscData::StepDescription),
        TextField(Keys::MkDisc::NextButton, &MkDiscData::NextButton),
        TextField(Keys::MkDisc::BackButton, &MkDiscData::BackButton),
        BrokenTextField(Keys::MkDisc::Msg_MakingDiscFailed, &MkDiscData::Msg_MakingDiscFailed),
        BrokenTextField(Keys::MkDisc::Msg_MakingSplitWimFileFailed, &MkDiscData::Msg_MakingSplitWimFileFailed),
        BrokenTextField(Keys::MkDisc::Msg_TmpFreeSizeNotEnought, &MkDiscData::Msg_TmpFreeSizeNotEnought),
        BrokenTextField(Keys::MkDisc::Msg_PrepareDataToMakeDisc, &MkDiscData::Msg_PrepareDataToMakeDisc),
        BrokenTextField(Keys::MkDisc::Msg_MakingIsoFailed, &MkDiscData::Msg_MakingIsoFailed),
    };
    return ReadIniSection(iniPath, L"MakeDisc", L"LangIni::CIniMgr::GetMkDiscData", fields);
}

PrprData CIniMgr::GetPrprData(std::wstring iniPath) {
    static const std::vector<IniField<PrprData>> fields = {
        BrokenTextField(Keys::Prpr::Description, &PrprData::Description),
    };
    return ReadIniSection(iniPath, L"Prepare", L"LangIni::CIniMgr::GetPrprData", fields);
}

FnshData CIniMgr::GetFnshData(std::wstring iniPath) {
    static const std::vector<IniField<FnshData>> fields = {
        TextField(Keys::Fnsh::StepDescription, &FnshData::StepDescription),
        BrokenTextField(Keys::Fnsh::SuccessReport, &FnshData::SuccessReport),
        TextField(Keys::Fnsh::S_ResultDetailInfo, &FnshData::S_ResultDetailInfo),
        BrokenTextField(Keys::Fnsh::S_S_Info, &FnshData::S_S_Info),
        BrokenTextField(Keys::Fnsh::AbortReport, &FnshData::AbortReport),
        TextField(Keys::Fnsh::A_ResultDetailInfo, &FnshData::A_ResultDetailInfo),
        BrokenTextField(Keys::Fnsh::A_S_Info, &FnshData::A_S_Info),
        BrokenTextField(Keys::Fnsh::A_A_Info, &FnshData::A_A_Info),
        BrokenTextField(Keys::Fnsh::FailureReport, &FnshData::FailureReport),
        TextField(Keys::Fnsh::F_ResultDetailInfo, &FnshData::F_ResultDetailInfo),
        BrokenTextField(Keys::Fnsh::F_S_Info, &FnshData::F_S_Info),
        BrokenTextField(Keys::Fnsh::F_A_Info, &FnshData::F_A_Info),
        BrokenTextField(Keys::Fnsh::F_F_Info_Unknown, &FnshData::F_F_Info_Unknown),
        BrokenTextField(Keys::Fnsh::F_F_Info_NoBurnEngine, &FnshData::F_F_Info_NoBurnEngine),
        BrokenTextField(Keys::Fnsh::F_F_Info_Preparing, &FnshData::F_F_Info_Preparing),
        BrokenTextField(Keys::Fnsh::F_F_Info_Burning, &FnshData::F_F_Info_Burning),
        BrokenTextField(Keys::Fnsh::F_F_Info_Verifying, &FnshData::F_F_Info_Verifying),
        BrokenTextField(Keys::Fnsh::F_F_Info_MakingSplitWimFileFailed, &FnshData::F_F_Info_MakingSplitWimFileFailed),
        BrokenTextField(Keys::Fnsh::F_F_Info_FailedToMakeIso, &FnshData::F_F_Info_FailedToMakeIso),
        TextField(Keys::Fnsh::OkButton, &FnshData::OkButton),
    };
    return ReadIniSection(iniPath, L"Finish", L"LangIni::CIniMgr::GetFnshData", fields);
}

}  // namespace LangIni
