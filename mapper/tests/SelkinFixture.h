// What Selkin's tests share: fresh copies of the sfdisk-made images, the image platform with the usual WMI
// answers, a run of the program's entry with its output kept, and sfdisk's own dump of each image.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImagePlatform.h"
#include "SelkinMain.h"
#include "TestPaths.h"

namespace selkintest {

class StringOutput : public selkin::SelkinOutput {
  public:
    void Write(const std::string& text) override { text_ += text; }
    std::string text_;
};

// One partition line of `sfdisk --dump`.
struct DumpEntry {
    int number = 0;
    unsigned long long start = 0;
    unsigned long long size = 0;
    std::string type;  // MBR: hex without 0x; GPT: GUID in upper case
    bool bootable = false;
};
std::vector<DumpEntry> ReadDump(const std::wstring& imageName);

std::wstring ImageSource(const std::wstring& imageName);

class SelkinFixture : public testing::Test {
  protected:
    // Copies the image into the test's folder and makes it disk `disk`; returns the copy's path.
    std::wstring UseImage(int disk, const std::wstring& imageName);
    // C: on disk `disk` partition `partition`, and the disk-drive associations of disks 0 to 2.
    void StandardWmi(int disk = 0, int partition = 0);
    int Run(const std::vector<std::wstring>& args);
    std::string Bytes(const std::wstring& path);
    void TearDown() override;

    testsupport::TempDir temp_;
    ImageSelkinPlatform platform_;
    StringOutput out_;
};

}  // namespace selkintest
