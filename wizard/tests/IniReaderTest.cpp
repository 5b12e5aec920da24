// The action and language INI readers: every key into its field, defaults, log lines for unreadable files,
// and the whole-section matching and value conversions.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "core/ini/ActIni.h"
#include "core/ini/BaseIniMgr.h"
#include "core/ini/LangIni.h"

using testsupport::TempDir;
using testsupport::Wide2Utf8;

namespace {

// The tests write INI files into the fixture's folder, pass the path to the static readers, and
// compare the returned records with values worked out by hand or, for CIniSections, with the
// answers of Windows' own profile functions. Action readers fall back to preset values and
// language readers to empty texts. The log ring is shared state: it tells an unreadable file,
// which leaves lines, from a readable one that merely lacks a section, which leaves none. Tests
// that look at the log therefore need it empty at the start and must reset it between files.
class IniReaderTest : public testing::Test {
  protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test works with a
    // log that could not be set up. The reset has to come before the first read: several tests
    // expect LastIndex() to be 0 or compare the whole list of logged entries.
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
    }
    // A failed write is reported with EXPECT_TRUE because the fatal ASSERT macros need a function
    // returning void. The path therefore comes back even after a failure, and the checks that
    // follow run against it. The text is passed on as bytes, so the caller chooses line ends and
    // encoding marks.
    std::wstring WriteIni(const std::wstring& name, const std::string& text) {
        const std::wstring path = dir_ / name;
        EXPECT_TRUE(testsupport::WriteFileBytes(path, text));
        return path;
    }
    TempDir dir_;
};

// Numbers and texts differ from key to key, so a reader that stores a value in a neighbouring
// field gives a wrong result instead of passing by chance. Flags are given the opposite of their
// defaults, since a flag left at its default would look the same as one that was read.
TEST_F(IniReaderTest, EveryActionKeyReachesItsOwnField) {
    std::string ini = "[Application]\r\n";
    // Builds ten pairs, from FontSize1=101 with FontName1=Face 1 up to FontSize10=110 with
    // FontName10=Face 10. The numbers stay clear of the default size 12, so a key that was not
    // found cannot pass for one that was.
    for (int i = 1; i <= 10; ++i)
        ini += "FontSize" + std::to_string(i) + "=" + std::to_string(100 + i) + "\r\nFontName" + std::to_string(i) +
               "=Face " + std::to_string(i) + "\r\n";
    ini +=
        "SplitWimToolPath=C:\\tools\\Harlune.exe\r\nSplitWimToolSccssExitCodeList=0,7\r\n"
        "TamselSetStateIni=C:\\state.ini\r\n"
        "[OpticalDisc]\r\nDVD1_Size=1\r\nDVD2_Size=2\r\nBD1_Size=3\r\nBD2_Size=4\r\nBD3_Size=5\r\nBD4_Size=6\r\n"
        "BD4_Available=7\r\n"
        "[ExecuteAtStart]\r\nFilePath=start.exe\r\nParameter=/s\r\nSuccessExitCodeList=1,2\r\nShowErrorMessage=0\r\n"
        "[ExecuteAtEnd]\r\nFilePath=end.exe\r\nParameter=/e\r\nSuccessExitCodeList=3\r\nShowErrorMessage=0\r\n"
        "[SelectDiscSet]\r\nCanSelectODD=0\r\nBackButton_Visible=0\r\n"
        "[Finish]\r\nBackToFirstStep=yes\r\n"
        "[RecoveryData]\r\nStorageDrive_RegKey=SOFTWARE\\Key\r\nStorageDrive_RegValueName=DRV\r\n"
        "Inf_ImageInfo_32=x86\r\nInf_ImageInfo_64=x64\r\nSplitWimFileSize_MB=11\r\nSplitWimInfFileSize_KB=12\r\n"
        "WimHashFileName=image.hash\r\nWimHashFileSize_KB=13\r\nFreeSizeToMakeIsoForBD_GB=14\r\n"
        "ParamForOscdimg=-b%s %s %s\r\n";
    const std::wstring path = WriteIni(L"Brenlow_Act.ini", ini);

    const ActIni::AppData app = ActIni::CIniMgr::GetAppData(path);
    // The record has ten separately named fields, so they are copied into arrays in numeric order
    // to be checked by index. Index 0 stands for FontSize1 and must hold 101; index 9 stands for
    // FontSize10 and must hold 110.
    const DWORD sizes[] = {app.FontSize1, app.FontSize2, app.FontSize3, app.FontSize4, app.FontSize5,
                           app.FontSize6, app.FontSize7, app.FontSize8, app.FontSize9, app.FontSize10};
    const std::wstring names[] = {app.FontName1, app.FontName2, app.FontName3, app.FontName4, app.FontName5,
                                  app.FontName6, app.FontName7, app.FontName8, app.FontName9, app.FontName10};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(101u + i, sizes[i]) << i;
        EXPECT_EQ(L"Face " + std::to_wstring(i + 1), names[i]) << i;
    }
    EXPECT_EQ(L"C:\\tools\\Harlune.exe", app.SplitWimToolPath);
    EXPECT_EQ(L"0,7", app.SplitWimToolSccssExitCodeList);
    EXPECT_EQ(L"C:\\state.ini", app.TamselSetStateIni);

    const ActIni::OptclDiscData disc = ActIni::CIniMgr::GetOptclDiscData(path);
    // All seven numbers are compared as one vector, so a mix-up between two fields shows the
    // complete order in one failure message. The extra parentheses are needed because the
    // preprocessor would take the commas inside the braces as separators of macro arguments.
    EXPECT_EQ((std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7}),
              (std::vector<DWORD>{disc.DVD1_Size, disc.DVD2_Size, disc.BD1_Size, disc.BD2_Size, disc.BD3_Size,
                                  disc.BD4_Size, disc.BD4_Available}));

    const ActIni::ExcAtStrtData start = ActIni::CIniMgr::GetExcAtStrtData(path);
    EXPECT_EQ(L"start.exe", start.FilePath);
    EXPECT_EQ(L"/s", start.Parameter);
    EXPECT_EQ(L"1,2", start.SuccessExitCodeList);
    // The default is 1, so 0 can come only from the file.
    EXPECT_EQ(0, start.ShowErrorMessage);
    const ActIni::ExcAtEndData end = ActIni::CIniMgr::GetExcAtEndData(path);
    EXPECT_EQ(L"end.exe", end.FilePath);
    EXPECT_EQ(L"/e", end.Parameter);
    EXPECT_EQ(L"3", end.SuccessExitCodeList);
    EXPECT_EQ(0, end.ShowErrorMessage);

    const ActIni::SlctDiscSetData select = ActIni::CIniMgr::GetSlctDiscSetData(path);
    EXPECT_EQ(0, select.CanSelectODD);
    EXPECT_EQ(0, select.BackButton_Visible);
    // The file says "yes", which counts as true because it is not exactly "0". With a default of
    // 0, the 1 shows that the key was really read.
    EXPECT_EQ(1, ActIni::CIniMgr::GetFnshData(path).BackToFirstStep);

    const ActIni::RcvDataData rcv = ActIni::CIniMgr::GetRcvDataData(path);
    EXPECT_EQ(L"SOFTWARE\\Key", rcv.StorageDrive_RegKey);
    EXPECT_EQ(L"DRV", rcv.StorageDrive_RegValueName);
    EXPECT_EQ(L"x86", rcv.Inf_ImageInfo_32);
    EXPECT_EQ(L"x64", rcv.Inf_ImageInfo_64);
    EXPECT_EQ(11u, rcv.SplitWimFileSize_MB);
    EXPECT_EQ(12u, rcv.SplitWimInfFileSize_KB);
    EXPECT_EQ(L"image.hash", rcv.WimHashFileName);
    EXPECT_EQ(13u, rcv.WimHashFileSize_KB);
    EXPECT_EQ(14u, rcv.FreeSizeToMakeIsoForBD_GB);
    EXPECT_EQ(L"-b%s %s %s", rcv.ParamForOscdimg);
    // Seven readers have gone through the file by now; a readable file must not leave a single log
    // line.
    EXPECT_EQ(0u, logring::LastIndex());
}

// Calls each of the seven action readers once on the given path and expects their preset values.
// It serves both unreadable files and readable files without the wanted sections, as the records
// must be the same in both cases. The order of the calls matters to the log check, which expects
// the lines in the order of kActReaders. Of the ten fonts the first and the last are checked.
void ExpectActDefaults(const std::wstring& path) {
    const ActIni::AppData app = ActIni::CIniMgr::GetAppData(path);
    EXPECT_EQ(12u, app.FontSize1);
    EXPECT_EQ(12u, app.FontSize10);
    EXPECT_EQ(L"MS Shell Dlg", app.FontName1);
    EXPECT_EQ(L"MS Shell Dlg", app.FontName10);
    EXPECT_EQ(L"", app.SplitWimToolPath);
    // Not every text defaults to empty: the exit code lists start as "0", so without any setting
    // the list still holds one code.
    EXPECT_EQ(L"0", app.SplitWimToolSccssExitCodeList);
    EXPECT_EQ(L"", app.TamselSetStateIni);
    const ActIni::OptclDiscData disc = ActIni::CIniMgr::GetOptclDiscData(path);
    // The six disc sizes have presets of their own, while BD4_Available starts at 0.
    EXPECT_EQ((std::vector<DWORD>{4300, 8000, 22888, 45776, 91000, 115234, 0}),
              (std::vector<DWORD>{disc.DVD1_Size, disc.DVD2_Size, disc.BD1_Size, disc.BD2_Size, disc.BD3_Size,
                                  disc.BD4_Size, disc.BD4_Available}));
    const ActIni::ExcAtStrtData start = ActIni::CIniMgr::GetExcAtStrtData(path);
    EXPECT_EQ(L"", start.FilePath);
    EXPECT_EQ(L"0", start.SuccessExitCodeList);
    // Defaults of flags differ: ShowErrorMessage, CanSelectODD and BackButton_Visible start at 1,
    // BackToFirstStep at 0.
    EXPECT_EQ(1, start.ShowErrorMessage);
    const ActIni::ExcAtEndData end = ActIni::CIniMgr::GetExcAtEndData(path);
    EXPECT_EQ(L"0", end.SuccessExitCodeList);
    EXPECT_EQ(1, end.ShowErrorMessage);
    const ActIni::SlctDiscSetData select = ActIni::CIniMgr::GetSlctDiscSetData(path);
    EXPECT_EQ(1, select.CanSelectODD);
    EXPECT_EQ(1, select.BackButton_Visible);
    EXPECT_EQ(0, ActIni::CIniMgr::GetFnshData(path).BackToFirstStep);
    const ActIni::RcvDataData rcv = ActIni::CIniMgr::GetRcvDataData(path);
    EXPECT_EQ(L"", rcv.StorageDrive_RegKey);
    EXPECT_EQ(2048u, rcv.SplitWimFileSize_MB);
    EXPECT_EQ(1u, rcv.SplitWimInfFileSize_KB);
    EXPECT_EQ(1u, rcv.WimHashFileSize_KB);
    EXPECT_EQ(25u, rcv.FreeSizeToMakeIsoForBD_GB);
    EXPECT_EQ(L"", rcv.ParamForOscdimg);
}

// The names under which the readers log a failure, listed in the order in which ExpectActDefaults
// calls them. A reader added to or moved in one place has to be added or moved in the other, or
// the expected log no longer lines up.
const wchar_t* const kActReaders[] = {
    L"ActIni::CIniMgr::GetAppData",      L"ActIni::CIniMgr::GetOptclDiscData",   L"ActIni::CIniMgr::GetExcAtStrtData",
    L"ActIni::CIniMgr::GetExcAtEndData", L"ActIni::CIniMgr::GetSlctDiscSetData", L"ActIni::CIniMgr::GetFnshData",
    L"ActIni::CIniMgr::GetRcvDataData",
};

// Four kinds of file count as unreadable: missing, a folder, zero bytes long, and over the size
// limit. For each, seven readers log two lines, which makes 14 entries. The empty file belongs
// here, unlike one that has content but not the wanted section.
TEST_F(IniReaderTest, UnreadableFilesGiveDefaultsAndTwoLogLinesPerReader) {
    const std::wstring folder = dir_ / L"folder.ini";
    // A folder with the name of an INI file: the path exists, so a mere check for existence would
    // let it through, yet there is no file content to read.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Over the size limit: refused before any buffer is sized from it.
    const std::string header = "[Application]\r\nFontSize1=5\r\n";
    // One byte over the limit is the smallest size that must be refused. The header overwrites as
    // many blanks as it is long, so the size stays the same. If the file were read after all,
    // FontSize1 would be 5 and not the expected 12.
    std::string big(CBaseIniMgr::kMaxIniFileSize + 1, ' ');
    big.replace(0, header.size(), header);
    const std::wstring paths[] = {dir_ / L"missing.ini", folder, WriteIni(L"empty.ini", ""), WriteIni(L"big.ini", big)};
    for (const std::wstring& path : paths) {
        // Starts the log afresh for each path; otherwise the entries of the previous path would
        // come before the 14 expected here.
        logring::ResetRing();
        ExpectActDefaults(path);
        // In the order ExpectActDefaults calls the readers.
        const auto entries = standins::LoggedEntries();
        // Each reader leaves a pair of lines: first the section read with the path as its detail,
        // then the reader's own name with an empty detail. The comparison covers number, order and
        // content, so an additional line fails the test too.
        std::vector<std::pair<std::wstring, std::wstring>> expected;
        for (const wchar_t* reader : kActReaders) {
            expected.emplace_back(L"CBaseIniMgr::GetTargetSecData", path);
            expected.emplace_back(reader, L"");
        }
        EXPECT_EQ(expected, entries) << Wide2Utf8(path);
    }
}

// FontSize1=5 stands under [Other], so a reader that ignored section names would return 5 instead
// of 12. A missing section is an ordinary case: the presets apply and the log stays empty, for
// action and language files alike.
TEST_F(IniReaderTest, MissingSectionsGiveDefaultsWithoutALogLine) {
    ExpectActDefaults(WriteIni(L"other.ini", "[Other]\r\nFontSize1=5\r\n"));
    const LangIni::GnrlMsgData messages =
        LangIni::CIniMgr::GetGnrlMsgData(WriteIni(L"lang.ini", "[Application]\r\nAppName=x\r\n"));
    EXPECT_EQ(L"", messages.Msg_UnknownError);
    EXPECT_EQ(0u, logring::LastIndex());
}

// Two readers asked for the same missing file leave two full pairs of lines, so the failure is
// logged again with each call. The language records have no presets: their texts are simply empty.
TEST_F(IniReaderTest, LanguageReadersLogAndGiveEmptyTextsForAMissingFile) {
    const std::wstring path = dir_ / L"Brenlow_Lang.ini";
    EXPECT_EQ(L"", LangIni::CIniMgr::GetAppData(path).AppName);
    EXPECT_EQ(L"", LangIni::CIniMgr::GetFnshData(path).OkButton);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"CBaseIniMgr::GetTargetSecData", path},
        {L"LangIni::CIniMgr::GetAppData", L""},
        {L"CBaseIniMgr::GetTargetSecData", path},
        {L"LangIni::CIniMgr::GetFnshData", L""},
    };
    EXPECT_EQ(expected, standins::LoggedEntries());
}

// One language section: every key gets "<section>.<key>" followed by a backslash-n pair and "x"; the pair
// turns into CR LF only for the keys that take line breaks.
template <typename Record>
void CheckSection(const wchar_t* section,
                  Record (*reader)(std::wstring),
                  const std::vector<std::tuple<const wchar_t*, bool, std::wstring Record::*>>& fields) {
    // This function stands outside the fixture and so makes a folder of its own for each call. The
    // ASSERT below leaves only this function, and the calling test goes on with its next section.
    TempDir dir;
    std::wstring text = std::wstring(L"[") + section + L"]\r\n";
    // Each tuple holds the key, whether its text takes line breaks, and the member that must
    // receive it. For AppName the line is "AppName=Application.AppName\nx", with the backslash and
    // the n as two characters. Having both section and key in the value exposes a swapped field as
    // well as a read from the wrong section.
    for (const auto& field : fields)
        text += std::wstring(std::get<0>(field)) + L"=" + section + L"." + std::get<0>(field) + L"\\nx\r\n";
    const std::wstring path = dir / L"Brenlow_Lang.ini";
    ASSERT_TRUE(testsupport::WriteFileBytes(path, Wide2Utf8(text)));
    const Record record = reader(path);
    for (const auto& field : fields) {
        const std::wstring value = std::wstring(section) + L"." + std::get<0>(field);
        // For section Finish, SuccessReport must end in CR LF and "x", while OkButton must keep
        // the backslash, the n and the "x" as written.
        const std::wstring expected = value + (std::get<1>(field) ? L"\r\nx" : L"\\nx");
        EXPECT_EQ(expected, record.*std::get<2>(field)) << Wide2Utf8(value);
    }
    // The same reader on a file that does not exist must give an empty text in each listed field,
    // so no language field may come with a preset.
    const Record defaults = reader(dir / L"none.ini");
    for (const auto& field : fields)
        EXPECT_EQ(L"", defaults.*std::get<2>(field)) << Wide2Utf8(std::get<0>(field));
}

// One call per language section, with a table of its keys. The flag in the middle belongs to the
// single key and cannot be derived from its name alone: StepDescription, for one, occurs in
// several sections with different flags. A new language key needs a row here to be covered, as
// nothing compares the table with the members of the record.
TEST_F(IniReaderTest, EveryLanguageKeyReachesItsOwnFieldWithItsLineBreakRule) {
    CheckSection<LangIni::AppData>(L"Application", &LangIni::CIniMgr::GetAppData,
                                   {
                                       {L"AppName", false, &LangIni::AppData::AppName},
                                       {L"FuncDescription", false, &LangIni::AppData::FuncDescription},
                                       {L"Step1", false, &LangIni::AppData::Step1},
                                       {L"Step2", false, &LangIni::AppData::Step2},
                                       {L"Step3", false, &LangIni::AppData::Step3},
                                       {L"Step4", false, &LangIni::AppData::Step4},
                                       {L"Help", false, &LangIni::AppData::Help},
                                       {L"CloseButton", false, &LangIni::AppData::CloseButton},
                                       {L"Copyright", false, &LangIni::AppData::Copyright},
                                   });
    CheckSection<LangIni::OptclDiscData>(L"OpticalDisc", &LangIni::CIniMgr::GetOptclDiscData,
                                         {
                                             {L"DVD1", false, &LangIni::OptclDiscData::DVD1},
                                             {L"DVD2", false, &LangIni::OptclDiscData::DVD2},
                                             {L"BD1", false, &LangIni::OptclDiscData::BD1},
                                             {L"BD2", false, &LangIni::OptclDiscData::BD2},
                                             {L"BD3", false, &LangIni::OptclDiscData::BD3},
                                             {L"BD4", false, &LangIni::OptclDiscData::BD4},
                                         });
    CheckSection<LangIni::DriveData>(L"Drive", &LangIni::CIniMgr::GetDriveData,
                                     {
                                         {L"DriveNameOutputFormat", false, &LangIni::DriveData::DriveNameOutputFormat},
                                         {L"DriveType_ODD_DVD", false, &LangIni::DriveData::DriveType_ODD_DVD},
                                         {L"DriveType_ODD_BD", false, &LangIni::DriveData::DriveType_ODD_BD},
                                     });
    // Each key of this section takes line breaks.
    CheckSection<LangIni::GnrlMsgData>(
        L"GeneralMessage", &LangIni::CIniMgr::GetGnrlMsgData,
        {
            {L"Msg_ExitApplication", true, &LangIni::GnrlMsgData::Msg_ExitApplication},
            {L"Msg_UnknownError", true, &LangIni::GnrlMsgData::Msg_UnknownError},
            {L"Msg_LaunchedOnOther", true, &LangIni::GnrlMsgData::Msg_LaunchedOnOther},
            {L"Msg_BackupAppLaunchedOnOther", true, &LangIni::GnrlMsgData::Msg_BackupAppLaunchedOnOther},
            {L"Msg_HideDriveOpended", true, &LangIni::GnrlMsgData::Msg_HideDriveOpended},
            {L"Msg_FileLacked", true, &LangIni::GnrlMsgData::Msg_FileLacked},
            {L"Msg_BurnAppNotInstalled", true, &LangIni::GnrlMsgData::Msg_BurnAppNotInstalled},
            {L"Msg_ConnectAcPower", true, &LangIni::GnrlMsgData::Msg_ConnectAcPower},
            {L"Msg_GettingDriveInfoFailed", true, &LangIni::GnrlMsgData::Msg_GettingDriveInfoFailed},
            {L"Msg_GettingDiscSetInfoFailed", true, &LangIni::GnrlMsgData::Msg_GettingDiscSetInfoFailed},
        });
    // ExecuteAtStart and ExecuteAtEnd both have a key Msg_Error. The section name inside the test
    // value, "ExecuteAtStart.Msg_Error" here, is what tells the two apart.
    CheckSection<LangIni::ExcAtStrtData>(L"ExecuteAtStart", &LangIni::CIniMgr::GetExcAtStrtData,
                                         {
                                             {L"Msg_Error", true, &LangIni::ExcAtStrtData::Msg_Error},
                                         });
    CheckSection<LangIni::ExcAtEndData>(L"ExecuteAtEnd", &LangIni::CIniMgr::GetExcAtEndData,
                                        {
                                            {L"Msg_Error", true, &LangIni::ExcAtEndData::Msg_Error},
                                        });
    CheckSection<LangIni::SlctDiscSetData>(
        L"SelectDiscSet", &LangIni::CIniMgr::GetSlctDiscSetData,
        {
            {L"StepDescription", false, &LangIni::SlctDiscSetData::StepDescription},
            {L"DiscSet", false, &LangIni::SlctDiscSetData::DiscSet},
            {L"ODD", false, &LangIni::SlctDiscSetData::ODD},
            {L"DiscType", false, &LangIni::SlctDiscSetData::DiscType},
            {L"DiscCount", false, &LangIni::SlctDiscSetData::DiscCount},
            {L"NextButton", false, &LangIni::SlctDiscSetData::NextButton},
            {L"BackButton", false, &LangIni::SlctDiscSetData::BackButton},
            {L"Msg_NoDiscSetData", true, &LangIni::SlctDiscSetData::Msg_NoDiscSetData},
            {L"Msg_NoUsableODD", true, &LangIni::SlctDiscSetData::Msg_NoUsableODD},
            {L"Msg_AlreadyWritten", true, &LangIni::SlctDiscSetData::Msg_AlreadyWritten},
        });
    // StepDescription takes line breaks here, unlike the key of the same name in SelectDiscSet,
    // MakeDisc and Finish.
    CheckSection<LangIni::ChkDiscData>(L"CheckDisc", &LangIni::CIniMgr::GetChkDiscData,
                                       {
                                           {L"StepDescription", true, &LangIni::ChkDiscData::StepDescription},
                                           {L"DiscList", false, &LangIni::ChkDiscData::DiscList},
                                           {L"StepAttention", true, &LangIni::ChkDiscData::StepAttention},
                                           {L"NextButton", false, &LangIni::ChkDiscData::NextButton},
                                           {L"BackButton", false, &LangIni::ChkDiscData::BackButton},
                                       });
    CheckSection<LangIni::MkDiscData>(
        L"MakeDisc", &LangIni::CIniMgr::GetMkDiscData,
        {
            {L"StepDescription", false, &LangIni::MkDiscData::StepDescription},
            {L"NextButton", false, &LangIni::MkDiscData::NextButton},
            {L"BackButton", false, &LangIni::MkDiscData::BackButton},
            {L"Msg_MakingDiscFailed", true, &LangIni::MkDiscData::Msg_MakingDiscFailed},
            {L"Msg_MakingSplitWimFileFailed", true, &LangIni::MkDiscData::Msg_MakingSplitWimFileFailed},
            {L"Msg_TmpFreeSizeNotEnought", true, &LangIni::MkDiscData::Msg_TmpFreeSizeNotEnought},
            {L"Msg_PrepareDataToMakeDisc", true, &LangIni::MkDiscData::Msg_PrepareDataToMakeDisc},
            {L"Msg_MakingIsoFailed", true, &LangIni::MkDiscData::Msg_MakingIsoFailed},
        });
    CheckSection<LangIni::PrprData>(L"Prepare", &LangIni::CIniMgr::GetPrprData,
                                    {
                                        {L"Description", true, &LangIni::PrprData::Description},
                                    });
    // The reports and the Info texts of the single results take line breaks; StepDescription, the
    // three ResultDetailInfo texts and OkButton are kept as written.
    CheckSection<LangIni::FnshData>(
        L"Finish", &LangIni::CIniMgr::GetFnshData,
        {
            {L"StepDescription", false, &LangIni::FnshData::StepDescription},
            {L"SuccessReport", true, &LangIni::FnshData::SuccessReport},
            {L"S_ResultDetailInfo", false, &LangIni::FnshData::S_ResultDetailInfo},
            {L"S_S_Info", true, &LangIni::FnshData::S_S_Info},
            {L"AbortReport", true, &LangIni::FnshData::AbortReport},
            {L"A_ResultDetailInfo", false, &LangIni::FnshData::A_ResultDetailInfo},
            {L"A_S_Info", true, &LangIni::FnshData::A_S_Info},
            {L"A_A_Info", true, &LangIni::FnshData::A_A_Info},
            {L"FailureReport", true, &LangIni::FnshData::FailureReport},
            {L"F_ResultDetailInfo", false, &LangIni::FnshData::F_ResultDetailInfo},
            {L"F_S_Info", true, &LangIni::FnshData::F_S_Info},
            {L"F_A_Info", true, &LangIni::FnshData::F_A_Info},
            {L"F_F_Info_Unknown", true, &LangIni::FnshData::F_F_Info_Unknown},
            {L"F_F_Info_NoBurnEngine", true, &LangIni::FnshData::F_F_Info_NoBurnEngine},
            {L"F_F_Info_Preparing", true, &LangIni::FnshData::F_F_Info_Preparing},
            {L"F_F_Info_Burning", true, &LangIni::FnshData::F_F_Info_Burning},
            {L"F_F_Info_Verifying", true, &LangIni::FnshData::F_F_Info_Verifying},
            {L"F_F_Info_MakingSplitWimFileFailed", true, &LangIni::FnshData::F_F_Info_MakingSplitWimFileFailed},
            {L"F_F_Info_FailedToMakeIso", true, &LangIni::FnshData::F_F_Info_FailedToMakeIso},
            {L"OkButton", false, &LangIni::FnshData::OkButton},
        });
}

// Reads [Application] of the given lines and returns the record.
ActIni::AppData ReadApp(const std::wstring& path, const std::string& lines) {
    // The cases of a test reuse one path with new content, so a reader that held on to an earlier
    // reading of the same path would return the value of the case before.
    testsupport::WriteFileBytes(path, "[Application]\r\n" + lines);
    return ActIni::CIniMgr::GetAppData(path);
}

// Font sizes are read as unsigned 32-bit numbers that wrap: -1 becomes 4294967295, 4294967296
// becomes 0 and 4294967297 becomes 1. Blanks and one sign may come first, and text after the
// digits is ignored, so "16pt" gives 16. Without a number, as in "abc" or "+-5", the default 12
// stays. Key names match in any letter case, but only as a whole.
TEST_F(IniReaderTest, NumbersAreScannedLikePercentU) {
    struct Case {
        const char* lines;
        DWORD fontSize1;
    };
    const Case cases[] = {
        {"FontSize1=\r\n", 12},
        {"FontSize1=abc\r\n", 12},
        {"FontSize1=-1\r\n", 4294967295u},
        {"FontSize1=+15\r\n", 15},
        {"FontSize1=16pt\r\n", 16},
        {"FontSize1=4294967296\r\n", 0},
        {"FontSize1=4294967297\r\n", 1},
        {"FontSize1=\t  17\r\n", 17},
        {"FontSize1=+-5\r\n", 12},
        {"fontsize1=18\r\n", 18},
        {"FONTSIZE1=19\r\n", 19},
        // A later entry replaces an earlier one only when it holds a number.
        {"FontSize1=20\r\nFontSize1=x\r\n", 20},
        {"FontSize1=20\r\nFontSize1=21\r\n", 21},
        // A longer key that begins with the same letters is another key.
        {"FontSize10=22\r\n", 12},
        {"FontSize1x=23\r\nFontSize=24\r\n", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fontSize1, ReadApp(dir_ / L"n.ini", c.lines).FontSize1) << c.lines;
    // The counterpart to the FontSize10 case above: the line that must leave FontSize1 alone does
    // reach its own field.
    EXPECT_EQ(22u, ReadApp(dir_ / L"n.ini", "FontSize10=22\r\n").FontSize10);
}

// Sizes are numbers too, but one that is negative or does not fit 32 bits is no size (0), never wrapped.
TEST_F(IniReaderTest, SizesOutsideTheirRangeReadAsZero) {
    struct Case {
        const char* value;
        bool keepsDefault;  // no number at all
        // Looked at only when keepsDefault is false; the zeros in the first two cases are fillers.
        DWORD size;
    };
    // Three outcomes are kept apart: no number leaves the default, a number in range is taken, and
    // one out of range gives 0. 4294967295 is the largest that fits, and 4294967296 already gives
    // 0. A font size of -1 would wrap to 4294967295, while here it reads as 0.
    const Case cases[] = {
        {"", true, 0},
        {"abc", true, 0},
        {"17", false, 17},
        {" +15", false, 15},
        {"16pt", false, 16},
        {"4294967295", false, 4294967295u},
        {"-1", false, 0},
        {"-0", false, 0},
        {"4294967296", false, 0},
        {"4294967297", false, 0},
        {"99999999999999999999999", false, 0},
    };
    const std::wstring path = dir_ / L"s.ini";
    for (const Case& c : cases) {
        const std::string v = c.value;
        // Writes the same value to five size keys in two sections, so one file per case shows that
        // the rule holds for each of these fields.
        ASSERT_TRUE(testsupport::WriteFileBytes(path, "[OpticalDisc]\r\nDVD1_Size=" + v + "\r\nBD4_Size=" + v +
                                                          "\r\n[RecoveryData]\r\nSplitWimFileSize_MB=" + v +
                                                          "\r\nSplitWimInfFileSize_KB=" + v +
                                                          "\r\nWimHashFileSize_KB=" + v + "\r\n"));
        // Picks the result for a field from its own default. For "abc", DVD1_Size must stay 4300
        // and SplitWimFileSize_MB 2048; for "-1" both must be 0; for "16pt" both must be 16.
        auto expected = [&](DWORD defaultValue) { return c.keepsDefault ? defaultValue : c.size; };
        const ActIni::OptclDiscData disc = ActIni::CIniMgr::GetOptclDiscData(path);
        EXPECT_EQ(expected(4300), disc.DVD1_Size) << v;
        EXPECT_EQ(expected(115234), disc.BD4_Size) << v;
        const ActIni::RcvDataData rcv = ActIni::CIniMgr::GetRcvDataData(path);
        EXPECT_EQ(expected(2048), rcv.SplitWimFileSize_MB) << v;
        EXPECT_EQ(expected(1), rcv.SplitWimInfFileSize_KB) << v;
        EXPECT_EQ(expected(1), rcv.WimHashFileSize_KB) << v;
    }
}

// The value is compared as text, not as a number: "00" and "-0" are zero in value but still count
// as true, and so does an empty value. Both flags default to 1, so "0" is the case that proves the
// keys are found.
TEST_F(IniReaderTest, BooleansAreFalseOnlyForZero) {
    struct Case {
        const char* value;
        int flag;
    };
    const Case cases[] = {{"0", 0}, {"", 1}, {"1", 1}, {"00", 1}, {"no", 1}, {"-0", 1}, {"0 0", 1}};
    const std::wstring path = dir_ / L"b.ini";
    for (const Case& c : cases) {
        // The last line has no line end, so BackButton_Visible also checks that a value running up
        // to the end of the file is read.
        ASSERT_TRUE(testsupport::WriteFileBytes(
            path, std::string("[SelectDiscSet]\r\nCanSelectODD=") + c.value + "\r\nBackButton_Visible=" + c.value));
        const ActIni::SlctDiscSetData data = ActIni::CIniMgr::GetSlctDiscSetData(path);
        EXPECT_EQ(c.flag, data.CanSelectODD) << '"' << c.value << '"';
        EXPECT_EQ(c.flag, data.BackButton_Visible) << '"' << c.value << '"';
    }
    // The profile API may trim blanks around the value before the reader sees it; the rule itself keeps them.
    EXPECT_EQ(1, IniConvert::ToBool(L" 0"));
    EXPECT_EQ(1, IniConvert::ToBool(L"0 "));
}

// The first equals sign ends the key and later ones belong to the value, so "a=b=c" arrives whole.
// Of two entries with the same key the later one stands. A backslash followed by n remains two
// characters, because a path such as C:\new must not be broken up. A line starting with a
// semicolon sets nothing.
TEST_F(IniReaderTest, TextsAreTakenAsTheyStand) {
    const std::wstring path = dir_ / L"t.ini";
    struct Case {
        const char* lines;
        const wchar_t* toolPath;
    };
    const Case cases[] = {
        {"SplitWimToolPath=a=b=c\r\n", L"a=b=c"}, {"SplitWimToolPath=first\r\nSplitWimToolPath=second\r\n", L"second"},
        {"splitwimtoolpath=lower\r\n", L"lower"}, {"SplitWimToolPath=\r\n", L""},
        {"SplitWimToolPath=a\\nb\r\n", L"a\\nb"}, {"; SplitWimToolPath=comment\r\n", L""},
        {"SplitWimToolPathX=other\r\n", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.toolPath, ReadApp(path, c.lines).SplitWimToolPath) << c.lines;
}

// The pair is a backslash and a small n, replaced from left to right with no way to escape it. In
// the second case the file holds two backslashes and an n: the first backslash stays and the
// second forms the pair, giving a backslash and CR LF. A backslash at the end and "\N" stay as
// they are.
TEST_F(IniReaderTest, LineBreaksOfMessageTexts) {
    struct Case {
        const char* value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"One.\\nTwo.", L"One.\r\nTwo."},
        {"\\\\n", L"\\\r\n"},
        {"\\n\\n", L"\r\n\r\n"},
        {"end\\", L"end\\"},
        {"\\N", L"\\N"},
    };
    const std::wstring path = dir_ / L"l.ini";
    for (const Case& c : cases) {
        // The same value goes to a key that takes line breaks and to one that does not, so each
        // case shows the conversion next to the untouched text.
        ASSERT_TRUE(testsupport::WriteFileBytes(path, std::string("[GeneralMessage]\r\nMsg_FileLacked=") + c.value +
                                                          "\r\n[SelectDiscSet]\r\nStepDescription=" + c.value));
        EXPECT_EQ(c.text, LangIni::CIniMgr::GetGnrlMsgData(path).Msg_FileLacked) << c.value;
        EXPECT_EQ(testsupport::Narrow2Wide(c.value), LangIni::CIniMgr::GetSlctDiscSetData(path).StepDescription);
    }
    // Each entry of a key given twice is converted by itself; the later one stands.
    ASSERT_TRUE(
        testsupport::WriteFileBytes(path, "[GeneralMessage]\r\nMsg_UnknownError=a\\nb\r\nMsg_UnknownError=c\\nd\r\n"));
    EXPECT_EQ(L"c\r\nd", LangIni::CIniMgr::GetGnrlMsgData(path).Msg_UnknownError);
}

TEST_F(IniReaderTest, Utf16FilesAreReadToo) {
    const std::wstring path = dir_ / L"u.ini";
    // The accented letter and the Chinese character do not fit together in a Western ANSI code
    // page, so the text can match only if it is read as UTF-16.
    ASSERT_TRUE(testsupport::WriteUtf16File(path, L"[Application]\r\nAppName=Wizard \u00e9\u4e2d\r\n"));
    EXPECT_EQ(L"Wizard \u00e9\u4e2d", LangIni::CIniMgr::GetAppData(path).AppName);
}

// The section entries as the profile API's whole-section read delivers them.
std::vector<std::wstring> ProfileSection(const std::wstring& path, const std::wstring& section) {
    std::vector<wchar_t> buffer(1 << 16, L'\0');
    GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    std::vector<std::wstring> entries;
    // Steps over an entry and its terminating 0: "K=1" takes four characters, so the next entry
    // starts four further on. An empty entry marks the end of the list.
    for (const wchar_t* entry = buffer.data(); *entry; entry += wcslen(entry) + 1)
        entries.emplace_back(entry);
    return entries;
}

// Supplies the expected single value. With an empty default, a missing key and a key without a
// value both give an empty text. This function also strips a pair of quotes around a value, which
// the whole-section read keeps, so the two ways of reading need separate checks.
std::wstring ProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
    std::vector<wchar_t> buffer(1 << 16, L'\0');
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                             path.c_str());
    return buffer.data();
}

// The file is read once and its sections are then found in memory; what they hold must be what the profile
// API gives for the same file, whatever its layout and encoding.
TEST_F(IniReaderTest, OneReadingOfTheFileGivesWhatTheProfileApiGives) {
    struct Case {
        const char* what;
        // A std::string rather than a plain pointer, because the UTF-16 cases contain zero bytes,
        // which would end a C string early.
        std::string bytes;
    };
    const std::wstring utf16 = L"[S]\r\nK=\u00e9\u4e2d\r\nT = x \r\n";
    std::string utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    // Splits each character into two bytes, low byte first for UTF-16LE and high byte first for
    // UTF-16BE. The character 4e2d becomes 2d 4e in one and 4e 2d in the other. The marks written
    // before the loop tell the two orders apart.
    for (wchar_t c : utf16) {
        utf16le += static_cast<char>(c & 0xff);
        utf16le += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xff);
    }
    // No results are listed, because Windows itself provides them while the test runs. A new
    // layout needs just a name and its bytes, as long as its sections and keys occur in the two
    // lists below.
    const Case cases[] = {
        {"blanks around the equals sign", "[S]\r\n  K  =  value  \r\n\tT\t=\t\r\n"},
        {"comments and lines without an equals sign", "[S]\r\n;K=comment\r\nK=1\r\n just text \r\n#K=2\r\n"},
        {"nameless entries", "[S]\r\n=a\r\n=b\r\nK=c\r\n = d\r\n=e\r\n"},
        {"a section given twice", "[S]\r\nK=first\r\n[T]\r\nK=t\r\n[s]\r\nK=second\r\nL=x\r\n"},
        {"blanks inside the brackets", "[ S ]\r\nK=1\r\n[S]\r\nK=2\r\n"},
        {"headers with more after the bracket", "[S]x\r\nK=1\r\n[T]]\r\nK=2\r\n[U\r\nK=3\r\n"},
        {"LF line ends", "[S]\nK=1\nL=2\n"},
        {"CR line ends", "[S]\rK=1\rL=2\r"},
        {"mixed line ends", "[S]\rK=1\nL=2\r\nM=3\r"},
        {"lines before the first section", "K=0\r\n[S]\r\nK=1\r\n"},
        {"empty sections and empty values", "[S]\r\n[T]\r\nK=\r\nL==\r\nM=a=b\r\n"},
        {"an end-of-file mark", "[S]\r\nK=1\x1a\r\n\x1a"},
        {"the last line without a line end", "[T]\r\n[S]\r\nK=last"},
        {"quoted values", "[S]\r\nK=\"quoted\"\r\nT='single'\r\nU=\"open\r\nV=\"\"\r\nW=\"\r\nX='mixed\"\r\n"},
        {"a key first without a value", "[S]\r\nK\r\nK=later\r\nT=1\r\nT=2\r\n"},
        {"keys in other letter cases", "[s]\r\nk=1\r\n[S]\r\nT=2\r\n"},
        {"ANSI text", "[S]\r\nK=caf\xe9\r\n"},
        {"UTF-8 after its mark", "\xEF\xBB\xBF[S]\r\nK=caf\xC3\xA9 \xE4\xB8\xAD\r\n"},
        {"UTF-16LE after its mark", utf16le},
        {"UTF-16BE after its mark", utf16be},
    };
    // Besides plain names, the list holds those that odd headers could produce: " S " for blanks
    // inside the brackets, "S]x" and "T]" for text after a bracket, and the empty name. Each is
    // asked for in each file, so a section found where Windows finds none fails as well.
    const wchar_t* const sections[] = {L"S", L"s", L"T", L"U", L" S ", L"S]x", L"T]", L"", L"Absent"};
    const wchar_t* const keys[] = {L"K", L"k", L"L", L"M", L"T", L"U", L"V", L"W", L"X", L"Absent"};
    int n = 0;
    for (const Case& c : cases) {
        // A new name per case: the profile API may keep a file it read before while its time stamp stays.
        const std::wstring path = WriteIni(L"cmp" + std::to_wstring(++n) + L".ini", c.bytes);
        // One object answers the 9 section reads and 90 value reads of a case, so an answer that
        // depended on an earlier question would show up here.
        const CIniSections file(path);
        for (const wchar_t* section : sections) {
            std::vector<std::wstring> entries;
            // True means that the file could be read, not that the section exists: "Absent" must
            // return true as well, with an empty list.
            EXPECT_TRUE(file.GetSection(section, &entries));
            EXPECT_EQ(ProfileSection(path, section), entries) << c.what << " [" << Wide2Utf8(section) << "]";
            for (const wchar_t* key : keys) {
                // The start value shows that GetValue writes its result even when the key is
                // missing. Windows then gives an empty text, so "untouched" must not survive.
                std::wstring value = L"untouched";
                EXPECT_TRUE(file.GetValue(section, key, &value));
                EXPECT_EQ(ProfileString(path, section, key), value)
                    << c.what << " [" << Wide2Utf8(section) << "] " << Wide2Utf8(key);
            }
        }
    }
    // Asking for sections and keys that do not exist is no error and leaves no log line.
    EXPECT_EQ(0u, logring::LastIndex());
}

// The object can be built for a missing file; the failure shows only when something is asked of
// it. The expected log holds two lines for three failing calls, in keeping with the two GetSection
// calls, so the value lookup adds none of its own.
TEST_F(IniReaderTest, AFileThatCannotBeReadLogsEverySectionAskedFor) {
    const std::wstring path = dir_ / L"missing.ini";
    const CIniSections file(path);
    // Filled beforehand to show that a failed read empties the list rather than leaving old
    // entries that a caller could take for results.
    std::vector<std::wstring> entries = {L"old"};
    EXPECT_FALSE(file.GetSection(L"A", &entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(file.GetSection(L"B", &entries));
    // The same rule for a single value: after a failure it is empty, not the old text.
    std::wstring value = L"old";
    EXPECT_FALSE(file.GetValue(L"A", L"K", &value));
    EXPECT_EQ(L"", value);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"CBaseIniMgr::GetTargetSecData", path},
        {L"CBaseIniMgr::GetTargetSecData", path},
    };
    EXPECT_EQ(expected, standins::LoggedEntries());
}

}  // namespace
