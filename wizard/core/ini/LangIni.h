// The language INI "Brenlow_Lang.ini": its key constants, its eleven section records and their readers.
// Every key is a text with the empty default; message texts turn backslash-n into a line break.
#pragma once
#include <windows.h>

#include <string>

#include "IniKey.h"

namespace LangIni {

// One constant per key, in section order; each section has its own even where names repeat.
namespace Keys {
namespace App {
constexpr IniKey AppName{L"AppName", L""};
constexpr IniKey FuncDescription{L"FuncDescription", L""};
constexpr IniKey Step1{L"Step1", L""};
constexpr IniKey Step2{L"Step2", L""};
constexpr IniKey Step3{L"Step3", L""};
constexpr IniKey Step4{L"Step4", L""};
constexpr IniKey Help{L"Help", L""};
constexpr IniKey CloseButton{L"CloseButton", L""};
constexpr IniKey Copyright{L"Copyright", L""};
}  // namespace App
namespace OptclDisc {
constexpr IniKey DVD1{L"DVD1", L""};
constexpr IniKey DVD2{L"DVD2", L""};
constexpr IniKey BD1{L"BD1", L""};
constexpr IniKey BD2{L"BD2", L""};
constexpr IniKey BD3{L"BD3", L""};
constexpr IniKey BD4{L"BD4", L""};
}  // namespace OptclDisc
namespace Drive {
constexpr IniKey DriveNameOutputFormat{L"DriveNameOutputFormat", L""};
constexpr IniKey DriveType_ODD_DVD{L"DriveType_ODD_DVD", L""};
constexpr IniKey DriveType_ODD_BD{L"DriveType_ODD_BD", L""};
}  // namespace Drive
namespace GnrlMsg {
constexpr IniKey Msg_ExitApplication{L"Msg_ExitApplication", L""};
constexpr IniKey Msg_UnknownError{L"Msg_UnknownError", L""};
constexpr IniKey Msg_LaunchedOnOther{L"Msg_LaunchedOnOther", L""};
constexpr IniKey Msg_BackupAppLaunchedOnOther{L"Msg_BackupAppLaunchedOnOther", L""};
constexpr IniKey Msg_HideDriveOpended{L"Msg_HideDriveOpended", L""};
constexpr IniKey Msg_FileLacked{L"Msg_FileLacked", L""};
constexpr IniKey Msg_BurnAppNotInstalled{L"Msg_BurnAppNotInstalled", L""};
constexpr IniKey Msg_ConnectAcPower{L"Msg_ConnectAcPower", L""};
constexpr IniKey Msg_GettingDriveInfoFailed{L"Msg_GettingDriveInfoFailed", L""};
constexpr IniKey Msg_GettingDiscSetInfoFailed{L"Msg_GettingDiscSetInfoFailed", L""};
}  // namespace GnrlMsg
namespace ExcAtStrt {
constexpr IniKey Msg_Error{L"Msg_Error", L""};
}  // namespace ExcAtStrt
namespace ExcAtEnd {
constexpr IniKey Msg_Error{L"Msg_Error", L""};
}  // namespace ExcAtEnd
namespace SlctDiscSet {
constexpr IniKey StepDescription{L"StepDescription", L""};
constexpr IniKey DiscSet{L"DiscSet", L""};
constexpr IniKey ODD{L"ODD", L""};
constexpr IniKey DiscType{L"DiscType", L""};
constexpr IniKey DiscCount{L"DiscCount", L""};
constexpr IniKey NextButton{L"NextButton", L""};
constexpr IniKey BackButton{L"BackButton", L""};
constexpr IniKey Msg_NoDiscSetData{L"Msg_NoDiscSetData", L""};
constexpr IniKey Msg_NoUsableODD{L"Msg_NoUsableODD", L""};
constexpr IniKey Msg_AlreadyWritten{L"Msg_AlreadyWritten", L""};
}  // namespace SlctDiscSet
namespace ChkDisc {
constexpr IniKey StepDescription{L"StepDescription", L""};
constexpr IniKey DiscList{L"DiscList", L""};
constexpr IniKey StepAttention{L"StepAttention", L""};
constexpr IniKey NextButton{L"NextButton", L""};
constexpr IniKey BackButton{L"BackButton", L""};
}  // namespace ChkDisc
namespace MkDisc {
constexpr IniKey StepDescription{L"StepDescription", L""};
constexpr IniKey NextButton{L"NextButton", L""};
constexpr IniKey BackButton{L"BackButton", L""};
constexpr IniKey Msg_MakingDiscFailed{L"Msg_MakingDiscFailed", L""};
constexpr IniKey Msg_MakingSplitWimFileFailed{L"Msg_MakingSplitWimFileFailed", L""};
constexpr IniKey Msg_TmpFreeSizeNotEnought{L"Msg_TmpFreeSizeNotEnought", L""};
constexpr IniKey Msg_PrepareDataToMakeDisc{L"Msg_PrepareDataToMakeDisc", L""};
constexpr IniKey Msg_MakingIsoFailed{L"Msg_MakingIsoFailed", L""};
}  // namespace MkDisc
namespace Prpr {
constexpr IniKey Description{L"Description", L""};
}  // namespace Prpr
namespace Fnsh {
constexpr IniKey StepDescription{L"StepDescription", L""};
constexpr IniKey SuccessReport{L"SuccessReport", L""};
constexpr IniKey S_ResultDetailInfo{L"S_ResultDetailInfo", L""};
constexpr IniKey S_S_Info{L"S_S_Info", L""};
constexpr IniKey AbortReport{L"AbortReport", L""};
constexpr IniKey A_ResultDetailInfo{L"A_ResultDetailInfo", L""};
constexpr IniKey A_S_Info{L"A_S_Info", L""};
constexpr IniKey A_A_Info{L"A_A_Info", L""};
constexpr IniKey FailureReport{L"FailureReport", L""};
constexpr IniKey F_ResultDetailInfo{L"F_ResultDetailInfo", L""};
constexpr IniKey F_S_Info{L"F_S_Info", L""};
constexpr IniKey F_A_Info{L"F_A_Info", L""};
constexpr IniKey F_F_Info_Unknown{L"F_F_Info_Unknown", L""};
constexpr IniKey F_F_Info_NoBurnEngine{L"F_F_Info_NoBurnEngine", L""};
constexpr IniKey F_F_Info_Preparing{L"F_F_Info_Preparing", L""};
constexpr IniKey F_F_Info_Burning{L"F_F_Info_Burning", L""};
constexpr IniKey F_F_Info_Verifying{L"F_F_Info_Verifying", L""};
constexpr IniKey F_F_Info_MakingSplitWimFileFailed{L"F_F_Info_MakingSplitWimFileFailed", L""};
constexpr IniKey F_F_Info_FailedToMakeIso{L"F_F_Info_FailedToMakeIso", L""};
constexpr IniKey OkButton{L"OkButton", L""};
}  // namespace Fnsh
}  // namespace Keys

// Section "Application".
struct AppData {
    std::wstring AppName = Keys::App::AppName.defaultText;
    std::wstring FuncDescription = Keys::App::FuncDescription.defaultText;
    std::wstring Step1 = Keys::App::Step1.defaultText;
    std::wstring Step2 = Keys::App::Step2.defaultText;
    std::wstring Step3 = Keys::App::Step3.defaultText;
    std::wstring Step4 = Keys::App::Step4.defaultText;
    std::wstring Help = Keys::App::Help.defaultText;
    std::wstring CloseButton = Keys::App::CloseButton.defaultText;
    std::wstring Copyright = Keys::App::Copyright.defaultText;
};

// Section "OpticalDisc".
struct OptclDiscData {
    std::wstring DVD1 = Keys::OptclDisc::DVD1.defaultText;
    std::wstring DVD2 = Keys::OptclDisc::DVD2.defaultText;
    std::wstring BD1 = Keys::OptclDisc::BD1.defaultText;
    std::wstring BD2 = Keys::OptclDisc::BD2.defaultText;
    std::wstring BD3 = Keys::OptclDisc::BD3.defaultText;
    std::wstring BD4 = Keys::OptclDisc::BD4.defaultText;
};

// Section "Drive".
struct DriveData {
    std::wstring DriveNameOutputFormat = Keys::Drive::DriveNameOutputFormat.defaultText;
    std::wstring DriveType_ODD_DVD = Keys::Drive::DriveType_ODD_DVD.defaultText;
    std::wstring DriveType_ODD_BD = Keys::Drive::DriveType_ODD_BD.defaultText;
};

// Section "GeneralMessage".
struct GnrlMsgData {
    std::wstring Msg_ExitApplication = Keys::GnrlMsg::Msg_ExitApplication.defaultText;
    std::wstring Msg_UnknownError = Keys::GnrlMsg::Msg_UnknownError.defaultText;
    std::wstring Msg_LaunchedOnOther = Keys::GnrlMsg::Msg_LaunchedOnOther.defaultText;
    std::wstring Msg_BackupAppLaunchedOnOther = Keys::GnrlMsg::Msg_BackupAppLaunchedOnOther.defaultText;
    std::wstring Msg_HideDriveOpended = Keys::GnrlMsg::Msg_HideDriveOpended.defaultText;
    std::wstring Msg_FileLacked = Keys::GnrlMsg::Msg_FileLacked.defaultText;
    std::wstring Msg_BurnAppNotInstalled = Keys::GnrlMsg::Msg_BurnAppNotInstalled.defaultText;
    std::wstring Msg_ConnectAcPower = Keys::GnrlMsg::Msg_ConnectAcPower.defaultText;
    std::wstring Msg_GettingDriveInfoFailed = Keys::GnrlMsg::Msg_GettingDriveInfoFailed.defaultText;
    std::wstring Msg_GettingDiscSetInfoFailed = Keys::GnrlMsg::Msg_GettingDiscSetInfoFailed.defaultText;
};

// Section "ExecuteAtStart".
struct ExcAtStrtData {
    std::wstring Msg_Error = Keys::ExcAtStrt::Msg_Error.defaultText;
};

// Section "ExecuteAtEnd".
struct ExcAtEndData {
    std::wstring Msg_Error = Keys::ExcAtEnd::Msg_Error.defaultText;
};

// Section "SelectDiscSet".
struct SlctDiscSetData {
    std::wstring StepDescription = Keys::SlctDiscSet::StepDescription.defaultText;
    std::wstring DiscSet = Keys::SlctDiscSet::DiscSet.defaultText;
    std::wstring ODD = Keys::SlctDiscSet::ODD.defaultText;
    std::wstring DiscType = Keys::SlctDiscSet::DiscType.defaultText;
    std::wstring DiscCount = Keys::SlctDiscSet::DiscCount.defaultText;
    std::wstring NextButton = Keys::SlctDiscSet::NextButton.defaultText;
    std::wstring BackButton = Keys::SlctDiscSet::BackButton.defaultText;
    std::wstring Msg_NoDiscSetData = Keys::SlctDiscSet::Msg_NoDiscSetData.defaultText;
    std::wstring Msg_NoUsableODD = Keys::SlctDiscSet::Msg_NoUsableODD.defaultText;
    std::wstring Msg_AlreadyWritten = Keys::SlctDiscSet::Msg_AlreadyWritten.defaultText;
};

// Section "CheckDisc".
struct ChkDiscData {
    std::wstring StepDescription = Keys::ChkDisc::StepDescription.defaultText;
    std::wstring DiscList = Keys::ChkDisc::DiscList.defaultText;
    std::wstring StepAttention = Keys::ChkDisc::StepAttention.defaultText;
    std::wstring NextButton = Keys::ChkDisc::NextButton.defaultText;
    std::wstring BackButton = Keys::ChkDisc::BackButton.defaultText;
};

// Section "MakeDisc".
struct MkDiscData {
    std::wstring StepDescription = Keys::MkDisc::StepDescription.defaultText;
    std::wstring NextButton = Keys::MkDisc::NextButton.defaultText;
    std::wstring BackButton = Keys::MkDisc::BackButton.defaultText;
    std::wstring Msg_MakingDiscFailed = Keys::MkDisc::Msg_MakingDiscFailed.defaultText;
    std::wstring Msg_MakingSplitWimFileFailed = Keys::MkDisc::Msg_MakingSplitWimFileFailed.defaultText;
    std::wstring Msg_TmpFreeSizeNotEnought = Keys::MkDisc::Msg_TmpFreeSizeNotEnought.defaultText;
    std::wstring Msg_PrepareDataToMakeDisc = Keys::MkDisc::Msg_PrepareDataToMakeDisc.defaultText;
    std::wstring Msg_MakingIsoFailed = Keys::MkDisc::Msg_MakingIsoFailed.defaultText;
};

// Section "Prepare".
struct PrprData {
    std::wstring Description = Keys::Prpr::Description.defaultText;
};

// Section "Finish".
struct FnshData {
    std::wstring StepDescription = Keys::Fnsh::StepDescription.defaultText;
    std::wstring SuccessReport = Keys::Fnsh::SuccessReport.defaultText;
    std::wstring S_ResultDetailInfo = Keys::Fnsh::S_ResultDetailInfo.defaultText;
    std::wstring S_S_Info = Keys::Fnsh::S_S_Info.defaultText;
    std::wstring AbortReport = Keys::Fnsh::AbortReport.defaultText;
    std::wstring A_ResultDetailInfo = Keys::Fnsh::A_ResultDetailInfo.defaultText;
    std::wstring A_S_Info = Keys::Fnsh::A_S_Info.defaultText;
    std::wstring A_A_Info = Keys::Fnsh::A_A_Info.defaultText;
    std::wstring FailureReport = Keys::Fnsh::FailureReport.defaultText;
    std::wstring F_ResultDetailInfo = Keys::Fnsh::F_ResultDetailInfo.defaultText;
    std::wstring F_S_Info = Keys::Fnsh::F_S_Info.defaultText;
    std::wstring F_A_Info = Keys::Fnsh::F_A_Info.defaultText;
    std::wstring F_F_Info_Unknown = Keys::Fnsh::F_F_Info_Unknown.defaultText;
    std::wstring F_F_Info_NoBurnEngine = Keys::Fnsh::F_F_Info_NoBurnEngine.defaultText;
    std::wstring F_F_Info_Preparing = Keys::Fnsh::F_F_Info_Preparing.defaultText;
    std::wstring F_F_Info_Burning = Keys::Fnsh::F_F_Info_Burning.defaultText;
    std::wstring F_F_Info_Verifying = Keys::Fnsh::F_F_Info_Verifying.defaultText;
    std::wstring F_F_Info_MakingSplitWimFileFailed = Keys::Fnsh::F_F_Info_MakingSplitWimFileFailed.defaultText;
    std::wstring F_F_Info_FailedToMakeIso = Keys::Fnsh::F_F_Info_FailedToMakeIso.defaultText;
    std::wstring OkButton = Keys::Fnsh::OkButton.defaultText;
};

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
    static FnshData GetFnshData(std::wstring iniPath);
};

}  // namespace LangIni
