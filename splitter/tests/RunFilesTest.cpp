// Log paths that the system opens as a file no spelling of the run's files shows: the NT spelling and
// stream names, refused whatever they name; and paths that name a device.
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

// Read where the values are read, never opened: a disk, a volume, a port or a pipe is no file.
TEST(RunFiles, DevicesAreTold) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"\\\\.\\PhysicalDrive0", true},
        {L"\\\\?\\PhysicalDrive1", true},
        {L"//./PhysicalDrive0", true},
        {L"\\\\.\\C:", true},
        {L"\\\\?\\C:", true},
        {L"\\\\.\\C:\\", true},
        {L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-000000000000}", true},
        {L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-000000000000}\\", true},
        {L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-000000000000}\\h.log", true},
        {L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\h.log", true},
        {L"\\\\.\\Harddisk0Partition1", true},
        {L"\\\\.\\pipe\\h.log", true},
        {L"\\\\.\\COM1", true},
        {L"\\\\.\\NUL", true},
        {L"NUL", true},
        {L"nul.log", true},
        {L"C:\\logs\\CON", true},
        {L"C:\\logs\\com1.txt", true},
        {L"C:\\logs\\LPT9 .log", true},
        {L"C:\\logs\\aux.", true},
        {L"C:\\logs\\prn ", true},
        {L"C:\\logs\\COM\u00b9", true},
        {L"C:\\logs\\conout$", true},
        {L"C:\\logs\\h.log", false},
        {L"\\\\?\\C:\\logs\\h.log", false},
        {L"\\\\.\\C:\\logs\\h.log", false},
        {L"\\\\?\\UNC\\server\\share\\h.log", false},
        {L"\\\\server\\share\\h.log", false},
        {L"h.log", false},
        {L"..\\console.log", false},
        {L"C:\\logs\\com10.log", false},
        {L"C:\\logs\\nul2.log", false},
        {L"C:\\logs\\auxiliary.log", false},
        // Names taken as they stand: files of those names.
        {L"\\\\?\\C:\\logs\\nul", false},
        {L"\\\\.\\C:\\logs\\nul", false},
        {L"\\\\server\\share\\lpt1.log", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, NamesDevice(c.first)) << testsupport::Wide2Utf8(c.first);
}

}  // namespace
