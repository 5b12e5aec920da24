// Log paths that the system opens as a file no spelling of the run's files shows: the NT spelling and
// stream names, refused whatever they name.
#include <gtest/gtest.h>

#include "RunFiles.h"
#include "TestPaths.h"

namespace {

TEST(RunFiles, NtSpellingAndStreamNamesAreTold) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"\\??\\C:\\out\\install.002", true},
        {L"\\??\\UNC\\server\\share\\install.002", true},
        {L"/?"
         L"?/C:/out/install.002",
         true},  // split: "??/" would be a trigraph
        {L"C:\\out\\install.002::$DATA", true},
        {L"C:\\out\\install.002:log", true},
        {L"C:\\out\\install.002:", true},
        {L"install.002::$DATA", true},  // relative: the colon is past the current folder's drive
        {L"sub\\install.002:log", true},
        {L"Q:install.002:log", true},
        {L"\\\\?\\C:\\out\\install.002:log", true},
        {L"\\\\.\\C:\\out\\install.002::$DATA", true},
        {L"\\\\?\\UNC\\server\\share\\install.002:log", true},
        {L"\\\\server\\share\\install.002:log", true},
        {L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-000000000000}\\install.002:log", true},
        {L"C:\\out\\install.log", false},
        {L"\\\\?\\C:\\out\\install.log", false},
        {L"\\\\.\\C:\\out\\install.log", false},
        {L"\\\\?\\UNC\\server\\share\\install.log", false},
        {L"\\\\server\\share\\install.log", false},
        {L"install.log", false},
        {L"..\\install.log", false},
        {L"\\install.log", false},
        {L"Q:install.log", false},  // drive-relative: its colon is the drive's
        {L"Q:", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, IsNtOrStreamPath(c.first)) << testsupport::Wide2Utf8(c.first);
}

}  // namespace
