// The action INI "Brenlow_Act.ini": its key constants, its seven section records and their readers.
#pragma once
#include <windows.h>

#include <string>

#include "IniKey.h"

namespace ActIni {

// One constant per key, in section order; each section has its own even where names repeat.
namespace Keys {
namespace App {
constexpr IniIntKey FontSize1{L"FontSize1", 12};
constexpr IniKey FontName1{L"FontName1", L"MS Shell Dlg"};
constexpr IniIntKey FontSize2{L"FontSize2", 12};
constexpr IniKey FontName2{L"FontName2", L"MS Shell Dlg"};
constexpr IniIntKey FontSize3{L"FontSize3", 12};
constexpr IniKey FontName3{L"FontName3", L"MS Shell Dlg"};
constexpr IniIntKey FontSize4{L"FontSize4", 12};
constexpr IniKey FontName4{L"FontName4", L"MS Shell Dlg"};
constexpr IniIntKey FontSize5{L"FontSize5", 12};
constexpr IniKey FontName5{L"FontName5", L"MS Shell Dlg"};
constexpr IniIntKey FontSize6{L"FontSize6", 12};
constexpr IniKey FontName6{L"FontName6", L"MS Shell Dlg"};
constexpr IniIntKey FontSize7{L"FontSize7", 12};
constexpr IniKey FontName7{L"FontName7", L"MS Shell Dlg"};
constexpr IniIntKey FontSize8{L"FontSize8", 12};
constexpr IniKey FontName8{L"FontName8", L"MS Shell Dlg"};
constexpr IniIntKey FontSize9{L"FontSize9", 12};
constexpr IniKey FontName9{L"FontName9", L"MS Shell Dlg"};
constexpr IniIntKey FontSize10{L"FontSize10", 12};
constexpr IniKey FontName10{L"FontName10", L"MS Shell Dlg"};
constexpr IniKey SplitWimToolPath{L"SplitWimToolPath", L""};
constexpr IniKey SplitWimToolSccssExitCodeList{L"SplitWimToolSccssExitCodeList", L"0"};
constexpr IniKey TamselSetStateIni{L"TamselSetStateIni", L""};
}  // namespace App
namespace OptclDisc {
constexpr IniIntKey DVD1_Size{L"DVD1_Size", 4300};
constexpr IniIntKey DVD2_Size{L"DVD2_Size", 8000};
constexpr IniIntKey BD1_Size{L"BD1_Size", 22888};
constexpr IniIntKey BD2_Size{L"BD2_Size", 45776};
constexpr IniIntKey BD3_Size{L"BD3_Size", 91000};
constexpr IniIntKey BD4_Size{L"BD4_Size", 115234};
constexpr IniIntKey BD4_Available{L"BD4_Available", 0};
}  // namespace OptclDisc
namespace ExcAtStrt {
constexpr IniKey FilePath{L"FilePath", L""};
constexpr IniKey Parameter{L"Parameter", L""};
constexpr IniKey SuccessExitCodeList{L"SuccessExitCodeList", L"0"};
constexpr IniIntKey ShowErrorMessage{L"ShowErrorMessage", 1};
}  // namespace ExcAtStrt
namespace ExcAtEnd {
constexpr IniKey FilePath{L"FilePath", L""};
constexpr IniKey Parameter{L"Parameter", L""};
constexpr IniKey SuccessExitCodeList{L"SuccessExitCodeList", L"0"};
constexpr IniIntKey ShowErrorMessage{L"ShowErrorMessage", 1};
}  // namespace ExcAtEnd
namespace SlctDiscSet {
constexpr IniIntKey CanSelectODD{L"CanSelectODD", 1};
constexpr IniIntKey BackButton_Visible{L"BackButton_Visible", 1};
}  // namespace SlctDiscSet
namespace Fnsh {
constexpr IniIntKey BackToFirstStep{L"BackToFirstStep", 0};
}  // namespace Fnsh
namespace RcvData {
constexpr IniKey StorageDrive_RegKey{L"StorageDrive_RegKey", L""};
constexpr IniKey StorageDrive_RegValueName{L"StorageDrive_RegValueName", L""};
constexpr IniKey Inf_ImageInfo_32{L"Inf_ImageInfo_32", L""};
constexpr IniKey Inf_ImageInfo_64{L"Inf_ImageInfo_64", L""};
constexpr IniIntKey SplitWimFileSize_MB{L"SplitWimFileSize_MB", 2048};
constexpr IniIntKey SplitWimInfFileSize_KB{L"SplitWimInfFileSize_KB", 1};
constexpr IniKey WimHashFileName{L"WimHashFileName", L""};
constexpr IniIntKey WimHashFileSize_KB{L"WimHashFileSize_KB", 1};
constexpr IniIntKey FreeSizeToMakeIsoForBD_GB{L"FreeSizeToMakeIsoForBD_GB", 25};
constexpr IniKey ParamForOscdimg{L"ParamForOscdimg", L""};
}  // namespace RcvData
}  // namespace Keys

// Section "Application".
struct AppData {
    DWORD FontSize1 = Keys::App::FontSize1.defaultValue;
    std::wstring FontName1 = Keys::App::FontName1.defaultText;
    DWORD FontSize2 = Keys::App::FontSize2.defaultValue;
    std::wstring FontName2 = Keys::App::FontName2.defaultText;
    DWORD FontSize3 = Keys::App::FontSize3.defaultValue;
    std::wstring FontName3 = Keys::App::FontName3.defaultText;
    DWORD FontSize4 = Keys::App::FontSize4.defaultValue;
    std::wstring FontName4 = Keys::App::FontName4.defaultText;
    DWORD FontSize5 = Keys::App::FontSize5.defaultValue;
    std::wstring FontName5 = Keys::App::FontName5.defaultText;
    DWORD FontSize6 = Keys::App::FontSize6.defaultValue;
    std::wstring FontName6 = Keys::App::FontName6.defaultText;
    DWORD FontSize7 = Keys::App::FontSize7.defaultValue;
    std::wstring FontName7 = Keys::App::FontName7.defaultText;
    DWORD FontSize8 = Keys::App::FontSize8.defaultValue;
    std::wstring FontName8 = Keys::App::FontName8.defaultText;
    DWORD FontSize9 = Keys::App::FontSize9.defaultValue;
    std::wstring FontName9 = Keys::App::FontName9.defaultText;
    DWORD FontSize10 = Keys::App::FontSize10.defaultValue;
    std::wstring FontName10 = Keys::App::FontName10.defaultText;
    std::wstring SplitWimToolPath = Keys::App::SplitWimToolPath.defaultText;
    std::wstring SplitWimToolSccssExitCodeList = Keys::App::SplitWimToolSccssExitCodeList.defaultText;
    std::wstring TamselSetStateIni = Keys::App::TamselSetStateIni.defaultText;
};

// Section "OpticalDisc".
struct OptclDiscData {
    DWORD DVD1_Size = Keys::OptclDisc::DVD1_Size.defaultValue;
    DWORD DVD2_Size = Keys::OptclDisc::DVD2_Size.defaultValue;
    DWORD BD1_Size = Keys::OptclDisc::BD1_Size.defaultValue;
    DWORD BD2_Size = Keys::OptclDisc::BD2_Size.defaultValue;
    DWORD BD3_Size = Keys::OptclDisc::BD3_Size.defaultValue;
    DWORD BD4_Size = Keys::OptclDisc::BD4_Size.defaultValue;
    DWORD BD4_Available = Keys::OptclDisc::BD4_Available.defaultValue;
};

// Section "ExecuteAtStart".
struct ExcAtStrtData {
    std::wstring FilePath = Keys::ExcAtStrt::FilePath.defaultText;
    std::wstring Parameter = Keys::ExcAtStrt::Parameter.defaultText;
    std::wstring SuccessExitCodeList = Keys::ExcAtStrt::SuccessExitCodeList.defaultText;
    int ShowErrorMessage = static_cast<int>(Keys::ExcAtStrt::ShowErrorMessage.defaultValue);
};

// Section "ExecuteAtEnd".
struct ExcAtEndData {
    std::wstring FilePath = Keys::ExcAtEnd::FilePath.defaultText;
    std::wstring Parameter = Keys::ExcAtEnd::Parameter.defaultText;
    std::wstring SuccessExitCodeList = Keys::ExcAtEnd::SuccessExitCodeList.defaultText;
    int ShowErrorMessage = static_cast<int>(Keys::ExcAtEnd::ShowErrorMessage.defaultValue);
};

// Section "SelectDiscSet".
struct SlctDiscSetData {
    int CanSelectODD = static_cast<int>(Keys::SlctDiscSet::CanSelectODD.defaultValue);
    int BackButton_Visible = static_cast<int>(Keys::SlctDiscSet::BackButton_Visible.defaultValue);
};

// Section "Finish".
struct FnshData {
    int BackToFirstStep = static_cast<int>(Keys::Fnsh::BackToFirstStep.defaultValue);
};

// Section "RecoveryData".
struct RcvDataData {
    std::wstring StorageDrive_RegKey = Keys::RcvData::StorageDrive_RegKey.defaultText;
    std::wstring StorageDrive_RegValueName = Keys::RcvData::StorageDrive_RegValueName.defaultText;
    std::wstring Inf_ImageInfo_32 = Keys::RcvData::Inf_ImageInfo_32.defaultText;
    std::wstring Inf_ImageInfo_64 = Keys::RcvData::Inf_ImageInfo_64.defaultText;
    DWORD SplitWimFileSize_MB = Keys::RcvData::SplitWimFileSize_MB.defaultValue;
    DWORD SplitWimInfFileSize_KB = Keys::RcvData::SplitWimInfFileSize_KB.defaultValue;
    std::wstring WimHashFileName = Keys::RcvData::WimHashFileName.defaultText;
    DWORD WimHashFileSize_KB = Keys::RcvData::WimHashFileSize_KB.defaultValue;
    DWORD FreeSizeToMakeIsoForBD_GB = Keys::RcvData::FreeSizeToMakeIsoForBD_GB.defaultValue;
    std::wstring ParamForOscdimg = Keys::RcvData::ParamForOscdimg.defaultText;
};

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
