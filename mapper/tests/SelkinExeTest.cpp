// Selkin.exe itself, its standard output read through a pipe: the exit codes and output of the actions that
// touch no disk, with the real registry in the 32-bit view.
#include <gtest/gtest.h>

#include "ProcessRun.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "winutil/Registry.h"

namespace selkintest {
namespace {

const std::wstring Key = L"SOFTWARE\\Orvelle\\RZT_SELKIN";

// The C runtime writes standard output in text mode: each line ends in CR LF on the pipe.
std::string Lines(const std::string& text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

testsupport::RunResult Selkin(const std::wstring& args) {
    testsupport::RunOptions options;
    options.captureOutput = true;
    testsupport::RunResult run = testsupport::RunProgram(testsupport::ProgramPath(L"mapper/Selkin.exe"), args, options);
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    return run;
}

class SelkinExeTest : public testing::Test {
  protected:
    void SetUp() override { testsupport::DeleteHklmTree(Key); }
    void TearDown() override { testsupport::DeleteHklmTree(Key); }
};

TEST_F(SelkinExeTest, NoActionIs279WithoutOutput) {
    for (const wchar_t* args : {L"", L"/LOG", L"/log /nothing"}) {
        testsupport::RunResult run = Selkin(args);
        EXPECT_EQ(279u, run.exitCode) << args;
        EXPECT_EQ("", run.output);
    }
}

TEST_F(SelkinExeTest, UnmapWithoutKeySucceedsQuietlyOrWithItsLine) {
    testsupport::RunResult run = Selkin(L"/UNMAP");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ("", run.output);
    run = Selkin(L"/unmap /log");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(Lines("Enter : _UnMap\nERROR : failed CRegKey.Open() LastError=00000002 \n"), run.output);
}

TEST_F(SelkinExeTest, Unmap3ReadsAndDeletesDrv3InThe32BitView) {
    // Q is defined nowhere, so the lookup finds no partition for it and nothing is unmapped.
    ASSERT_TRUE(testsupport::SetHklmString(Key, L"DRV3", L"Q"));
    testsupport::RunResult run = Selkin(L"/LOG /UNMAP3");
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_NE(std::string::npos,
              run.output.find(Lines("Query Reg.\n HKLM\\SOFTWARE\\Orvelle\\RZT_SELKIN DRV3 = 'Q'\n")))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find(Lines("Target Drive not found. Abort _UnMap() \n")));
    const winutil::RegistryText drv3 = winutil::ReadHklm32Text(Key, L"DRV3", 8);
    ASSERT_EQ(ERROR_SUCCESS, drv3.openResult);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, drv3.readResult);
}

}  // namespace
}  // namespace selkintest
