// Both preparation workers: every result, the job files and made files each leaves in the disc's own folder,
// and the burning-engine stand-in writing the prepared disc, compared with its sources.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "LogReader.h"
#include "MakeDiscFixture.h"
#include "ProcessRun.h"
#include "StandIns.h"
#include "core/ini/Settings.h"
#include "winutil/Paths.h"

using namespace discsettest;
using namespace makedisctest;

namespace {

class Prepare : public MakeDiscTest {
  protected:
    void SetUp() override {
        MakeDiscTest::SetUp();
        data_ = dir_ / L"data";
        made_.assign(MkDiscDlg::kMadeFileCapacity, L"earlier run");
        g_ActRcvDataData.Inf_ImageInfo_32.clear();
        g_ActRcvDataData.Inf_ImageInfo_64.clear();
        g_ActRcvDataData.WimHashFileName = L"recovery.hash";
        g_ActAppData.SplitWimToolPath = testsupport::ProgramPath(L"splitter/Harlune.exe");
        engine_ = dir_ / L"engine.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_burnengine.exe"), engine_));
        ASSERT_TRUE(standins::Control(engine_, L"DiscFolder", dir_ / L"disc"));
    }
    int RunOrdinary(const DiscData& disc, int discType = DVD1) {
        param_.Block = &Block(disc, discType);
        param_.InfoFilePath = &info_;
        param_.ListFilePath = &list_;
        param_.MadeFileCount = &count_;
        param_.MadeFiles = made_.data();
        param_.MadeFileCapacity = MkDiscDlg::kMadeFileCapacity;
        return MkDiscDlg::PrepareOfBrningDiscCapsulated(&param_);
    }
    // The engine as the page starts it, with the plain spelling of the info file's final path; the disc it
    // writes lands in dir_\disc.
    DWORD Burn() {
        const testsupport::RunResult run = testsupport::RunProgram(engine_, L"/F:" + winutil::PlainPath(info_));
        EXPECT_TRUE(run.started);
        return run.exitCode;
    }
    // The job files in the disc's own folder.
    std::vector<std::wstring> QvzFiles() const {
        std::vector<std::wstring> names;
        for (const std::wstring& name : g_pieceFolder.empty() ? std::vector<std::wstring>() : NamesIn(g_pieceFolder)) {
            if (name.compare(0, 3, L"QVZ") == 0 && name.size() > 4 && name.substr(name.size() - 4) == L".tmp")
                names.push_back(name);
        }
        return names;
    }
    std::wstring Name(const std::wstring& path) const { return path.substr(path.rfind(L'\\') + 1); }

    std::wstring data_;
    std::wstring engine_;
    std::wstring info_;
    std::wstring list_;
    DWORD count_ = 77;
    std::vector<std::wstring> made_;
    MkDiscDlg::DiscPrepareParam param_;
};

TEST_F(Prepare, AFilesDiscIsReadyAndTheEngineWritesExactlyItsFiles) {
    ASSERT_TRUE(MakeFolder(data_));
    ASSERT_TRUE(MakeFile(data_ + L"\\a.txt", "alpha"));
    ASSERT_TRUE(MakeFolder(data_ + L"\\empty"));
    ASSERT_TRUE(MakeFolder(data_ + L"\\sub"));
    ASSERT_TRUE(MakeFile(data_ + L"\\sub\\b.bin", "beta"));
    ASSERT_TRUE(MakeFile(data_ + L"\\sub\\log.txt", "excluded"));
    SetGeneralList({data_ + L"\\SUB\\LOG.TXT"});

    ASSERT_EQ(PrepareResult_Ready, RunOrdinary(FilesDisc(data_)));
    EXPECT_EQ(0u, count_);
    // Two fresh job files alone in a folder of the disc's own in the temporary folder, the info file first.
    const std::wstring own = g_pieceFolder;
    EXPECT_EQ(FinalTemp(), FolderOf(own));
    EXPECT_EQ(std::vector<std::wstring>{Name(own)}, NamesIn(Temp()));
    EXPECT_EQ((std::vector<std::wstring>{Name(info_), Name(list_)}), NamesIn(own));
    EXPECT_EQ(own + L"\\" + Name(info_), info_);
    EXPECT_NE(info_, list_);
    // The engine is given the plain spelling of the list's final path.
    EXPECT_EQ(JobBytes(L"[MainUI]\r\nWndTitle=Recovery Maker\r\n[ProgressUI]\r\nTitle=Recovery Maker\r\n[WriteInfo]\r\n"
                       L"Title=Disc A\r\nWritingType=Files\r\nWriteData=" +
                       winutil::PlainPath(list_) +
                       L"\r\nODD=D:\\\r\nDisc=DVD_1\r\nWritingSpeed=2\r\n[Option]\r\nVolumeLabel=RECOVERY\r\n"),
              ReadBytes(info_));

    ASSERT_EQ(0u, Burn());
    EXPECT_EQ(ReadBytes(info_), ReadBytes(engine_ + L".1.info"));
    EXPECT_EQ(ReadBytes(list_), ReadBytes(engine_ + L".1.list"));
    const std::wstring disc = dir_ / L"disc";
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"empty", L"sub"}), NamesIn(disc));
    EXPECT_EQ(std::vector<std::wstring>{L"b.bin"}, NamesIn(disc + L"\\sub"));
    EXPECT_TRUE(NamesIn(disc + L"\\empty").empty());
    EXPECT_EQ("alpha", ReadBytes(disc + L"\\a.txt"));
    EXPECT_EQ("beta", ReadBytes(disc + L"\\sub\\b.bin"));
}

TEST_F(Prepare, AnImageDiscIsSplitThenListedAndTheEngineWritesThePieces) {
    ASSERT_TRUE(MakeRecoveryFolder(data_, 0));
    std::string image(200000, 'i');
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 13);
    ASSERT_TRUE(MakeFile(data_ + L"\\recovery.wim", image));
    // A crashed earlier run's files of the same names in the temporary folder.
    const std::vector<std::wstring> stale = {L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"};
    for (const std::wstring& name : stale)
        ASSERT_TRUE(MakeFile(Temp() + L"\\" + name, "stale"));

    const DiscData disc = PlannedImageDisc(data_, DVD1);
    ASSERT_EQ(image.size(), disc.ImageSize);
    ASSERT_EQ(PrepareResult_Ready, RunOrdinary(disc)) << testing::PrintToString(LoggedFunctions());
    // The pieces are made in a folder of their own in the temporary folder, and the job files beside them.
    const std::wstring pieces = g_pieceFolder;
    ASSERT_EQ(FinalTemp(), FolderOf(pieces));
    const std::wstring p = pieces + L"\\";
    ASSERT_EQ(3u, count_);
    EXPECT_EQ((std::vector<std::wstring>{p + L"recovery.hash", p + L"recovery.tzr", p + L"recovery.tzr.inf"}),
              std::vector<std::wstring>(made_.begin(), made_.begin() + 3));
    // Entries past the count are an earlier run's, forgotten but not touched.
    EXPECT_EQ(L"earlier run", made_[3]);
    EXPECT_EQ((std::vector<std::wstring>{Name(info_), Name(list_)}), QvzFiles());
    // The pieces bear the names of the stale files, which are left as they are.
    std::vector<std::wstring> expected = QvzFiles();
    expected.insert(expected.end(), stale.begin(), stale.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, NamesIn(pieces));
    std::vector<std::wstring> inTemp = stale;
    inTemp.push_back(Name(pieces));
    std::sort(inTemp.begin(), inTemp.end());
    EXPECT_EQ(inTemp, NamesIn(Temp()));
    for (const std::wstring& name : stale)
        EXPECT_EQ("stale", ReadBytes(Temp() + L"\\" + name));
    EXPECT_NE(std::string::npos, ReadBytes(info_).find(Utf16Le(L"WritingType=Files\r\n")));

    ASSERT_EQ(0u, Burn());
    EXPECT_EQ((std::vector<std::wstring>{L"recovery.crc", L"recovery.hash", L"recovery.inf", L"recovery.kq",
                                         L"recovery.tzr", L"recovery.tzr.inf"}),
              NamesIn(dir_ / L"disc"));
    EXPECT_EQ(image, ReadBytes(dir_ / L"disc\\recovery.tzr"));
    EXPECT_EQ(ReadBytes(p + L"recovery.hash"), ReadBytes(dir_ / L"disc\\recovery.hash"));
}

TEST_F(Prepare, EveryResultOfTheOrdinaryWorker) {
    EXPECT_EQ(PrepareResult_JobFilesFailed, MkDiscDlg::PrepareOfBrningDiscCapsulated(nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"MkDiscDlg::PrepareOfBrningDiscCapsulated"));

    // A failed split: no job file is made, the files asked for are in the list for the page to delete.
    logring::ResetRing();
    ASSERT_TRUE(MakeRecoveryFolder(data_, 1000));
    g_ActAppData.SplitWimToolPath = dir_ / L"absent.exe";
    const DiscData image = PlannedImageDisc(data_, DVD1);
    EXPECT_EQ(PrepareResult_SplitFailed, RunOrdinary(image));
    EXPECT_EQ(0u, count_);
    EXPECT_TRUE(QvzFiles().empty());
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000001", data_, L"0x00000000"}),
              LoggedMessages(L"MkDiscDlg::PrepareOfBrningDiscCapsulated"));

    const std::wstring splitter = dir_ / L"splitter.exe";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_program.exe"), splitter));
    ASSERT_TRUE(standins::Control(splitter, L"ExitCode", L"3"));
    g_ActAppData.SplitWimToolPath = splitter;
    EXPECT_EQ(PrepareResult_SplitFailed, RunOrdinary(image));
    EXPECT_EQ(3u, count_);
    EXPECT_TRUE(QvzFiles().empty());

    // The job files fail: both were named, the list stays partly written.
    logring::ResetRing();
    RemoveGeneralList();
    ASSERT_TRUE(MakeFolder(dir_ / L"files"));
    EXPECT_EQ(PrepareResult_JobFilesFailed, RunOrdinary(FilesDisc(dir_ / L"files")));
    EXPECT_EQ(2u, QvzFiles().size());
    EXPECT_EQ((std::vector<std::wstring>{L"0x00000001, " + list_}), LoggedMessages(L"MkDiscDlg::PrepareOfBrningDisc"));

    // No temporary folder to name them in.
    logring::ResetRing();
    SetEnvironmentVariableW(L"TMP", (dir_ / L"absent").c_str());
    SetEnvironmentVariableW(L"TEMP", (dir_ / L"absent").c_str());
    EXPECT_EQ(PrepareResult_JobFilesFailed, RunOrdinary(FilesDisc(dir_ / L"files")));
    const std::vector<std::wstring> logged = LoggedMessages(L"MkDiscDlg::PrepareOfBrningDisc");
    ASSERT_EQ(1u, logged.size());
    EXPECT_NE(L"0x00000000", logged[0]);

    // A block whose current disc is outside the list.
    SetEnvironmentVariableW(L"TMP", Temp().c_str());
    SetEnvironmentVariableW(L"TEMP", Temp().c_str());
    Block(FilesDisc(dir_ / L"files"), DVD1);
    checked_[0] = 5;
    param_.Block = &block_;
    EXPECT_EQ(PrepareResult_JobFilesFailed, MkDiscDlg::PrepareOfBrningDiscCapsulated(&param_));
    checked_[0] = 1;
}

TEST_F(Prepare, TheIsoWorkerWritesTheImageAsAnIsoDisc) {
    ASSERT_TRUE(MakeFolder(data_));
    ASSERT_TRUE(MakeFile(data_ + L"\\setup.exe", "setup"));
    ASSERT_TRUE(MakeFile(dir_ / L"boot.img", "boot"));
    const std::wstring tool = dir_ / L"oscdimg.exe";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_oscdimg.exe"), tool));
    ASSERT_TRUE(standins::Control(tool, L"IsoSize", L"4096"));
    g_ActRcvDataData.ParamForOscdimg = L"-b%s %s %s";

    DiscData disc = FilesDisc(data_, TaskType_Files_Bootable);
    disc.BootImg = dir_ / L"boot.img";
    disc.BootImgType = 2;
    MkDiscDlg::IsoPrepareParam param;
    param.Block = &Block(disc, BD1);
    param.InfoFilePath = &info_;
    param.ListFilePath = &list_;
    param.ToolPath = tool;

    EXPECT_EQ(PrepareResult_JobFilesFailed, MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso(nullptr));

    ASSERT_TRUE(MkDiscDlg::CreateBootableIsoPath());
    const std::wstring work = g_bootIsoPath.substr(0, g_bootIsoPath.rfind(L'\\'));
    ASSERT_EQ(PrepareResult_Ready, MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso(&param));
    // Kind ISO whatever the disc's own kind: no boot image lines; the list holds the ISO only.
    EXPECT_EQ(JobBytes(L"[MainUI]\r\nWndTitle=Recovery Maker\r\n[ProgressUI]\r\nTitle=Recovery Maker\r\n[WriteInfo]\r\n"
                       L"Title=Disc A\r\nWritingType=ISO\r\nWriteData=" +
                       winutil::PlainPath(list_) +
                       L"\r\nODD=D:\\\r\nDisc=BD_1\r\nWritingSpeed=2\r\n[Option]\r\nVolumeLabel=RECOVERY\r\n"),
              ReadBytes(info_));
    // The job files lie beside the ISO in the work folder.
    EXPECT_EQ(work, FolderOf(info_));
    EXPECT_EQ(work, FolderOf(list_));
    EXPECT_EQ(JobBytes(winutil::PlainPath(g_bootIsoPath) + L"\t\r\n\r\n"), ReadBytes(list_));
    EXPECT_EQ(
        std::vector<std::wstring>{L"\"" + tool + L"\" -b" + dir_ / L"boot.img" + L" " + data_ + L" " + g_bootIsoPath},
        standins::Calls(tool));
    ASSERT_EQ(0u, Burn());
    EXPECT_EQ(ReadBytes(g_bootIsoPath), ReadBytes(dir_ / L"disc\\" + Name(g_bootIsoPath)));

    // The tool fails: result 3, no job files.
    const std::vector<std::wstring> jobFiles = {info_, list_};
    info_.clear();
    ASSERT_TRUE(standins::Control(tool, L"ExitCode", L"2"));
    EXPECT_EQ(PrepareResult_BootIsoFailed, MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso(&param));
    EXPECT_TRUE(info_.empty());

    // The page deletes the job files, then the work folder goes with what the route made in it.
    for (const std::wstring& path : jobFiles)
        EXPECT_TRUE(MkDiscDlg::DeleteOwnFile(path, L"PrepareTest"));
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(work.c_str()));

    // Success without an ISO: the list finds none.
    ASSERT_TRUE(MkDiscDlg::CreateBootableIsoPath());
    ASSERT_TRUE(standins::Control(tool, L"ExitCode", L"0"));
    ASSERT_TRUE(standins::Control(tool, L"IsoSize", L"-1"));
    EXPECT_EQ(PrepareResult_JobFilesFailed, MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso(&param));
    for (const std::wstring* path : {&info_, &list_})
        EXPECT_TRUE(MkDiscDlg::DeleteOwnFile(*path, L"PrepareTest"));
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    EXPECT_TRUE(NamesIn(Temp()).empty());
}

TEST_F(Prepare, TheEngineKeepsEachRunsJobFilesAndExitsAsTold) {
    ASSERT_TRUE(MakeFolder(data_));
    ASSERT_TRUE(MakeFile(data_ + L"\\a.txt", "a"));
    ASSERT_TRUE(standins::Control(engine_, L"ExitCode2", L"7"));
    ASSERT_EQ(PrepareResult_Ready, RunOrdinary(FilesDisc(data_)));
    EXPECT_EQ(0u, Burn());
    EXPECT_EQ(7u, Burn());
    EXPECT_EQ(0u, Burn());
    EXPECT_EQ(ReadBytes(list_), ReadBytes(engine_ + L".3.list"));
    EXPECT_EQ(3u, standins::Calls(engine_).size());
    EXPECT_EQ(L"\"" + engine_ + L"\" /F:" + winutil::PlainPath(info_), standins::Calls(engine_)[0]);
}

}  // namespace
