// Shared test fixture for Selkin: image copies, WMI texts, runs of the entry and sfdisk dumps.
#include "SelkinFixture.h"

#include <fstream>
#include <sstream>

namespace selkintest {

// Supplies the tests with disk images, WMI answers and runs of Selkin's entry. A test first calls
// UseImage and StandardWmi, which fill platform_, then Run, which hands that platform and out_ to
// SelkinMain. ReadDump turns the text dump beside an image into entries to compare with, and
// TearDown checks the COM balance after the test.
std::wstring ImageSource(const std::wstring& imageName) {
    return testsupport::BuildPath(L"mapper/testimages/" + imageName);
}

std::vector<DumpEntry> ReadDump(const std::wstring& imageName) {
    std::string text;
    std::wstring dumpName = imageName.substr(0, imageName.rfind(L'.')) + L".dump";
    EXPECT_TRUE(testsupport::ReadFileBytes(ImageSource(dumpName), &text)) << "no dump for the image";
    std::vector<DumpEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t colon = line.find(" : start=");
        if (colon == std::string::npos)
            continue;
        // The partition number is the run of digits just before the colon: in "disk.img3 : start="
        // the search stops at the 'g', leaving "3".
        size_t digits = line.find_last_not_of("0123456789", colon - 1);
        DumpEntry e;
        e.number = std::stoi(line.substr(digits + 1, colon - digits - 1));
        e.start = std::stoull(line.substr(line.find("start=") + 6));
        e.size = std::stoull(line.substr(line.find("size=") + 5));
        size_t type = line.find("type=") + 5;
        e.type = line.substr(type, line.find_first_of(", ", type) - type);
        e.bootable = line.find("bootable") != std::string::npos;
        entries.push_back(e);
    }
    return entries;
}

std::wstring SelkinFixture::UseImage(int disk, const std::wstring& imageName) {
    // The disk number in the file name keeps copies apart when two disks use the same image, as in
    // 0_mbr_basic.img and 1_mbr_basic.img.
    std::wstring copy = temp_ / (std::to_wstring(disk) + L"_" + imageName);
    EXPECT_TRUE(testsupport::CopyFileTo(ImageSource(imageName), copy)) << "image missing: run the image fixture";
    platform_.disks[disk] = copy;
    return copy;
}

void SelkinFixture::StandardWmi(int disk, int partition) {
    // D: on disk 2 comes first, so a lookup that took the first instance instead of matching the
    // letter would pick the wrong disk.
    platform_.wmiClasses[L"Win32_LogicalDiskToPartition"] = {
        LogicalDiskToPartition(L'D', 2, 0),
        LogicalDiskToPartition(L'C', disk, partition),
    };
    platform_.wmiClasses[L"Win32_DiskDriveToDiskPartition"] = {
        DiskDriveToDiskPartition(2, 0),
        DiskDriveToDiskPartition(disk, partition),
    };
}

int SelkinFixture::Run(const std::vector<std::wstring>& args) {
    std::vector<std::wstring> words{L"C:\\Tools\\Selkin.exe"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<wchar_t*> argv;
    for (auto& w : words)
        argv.push_back(&w[0]);
    // Only the output starts afresh; platform_ carries over, so a test that counts writes per run
    // clears them itself.
    out_.text_.clear();
    return selkin::SelkinMain(static_cast<int>(argv.size()), argv.data(), platform_, out_);
}

std::string SelkinFixture::Bytes(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(testsupport::ReadFileBytes(path, &bytes));
    return bytes;
}

void SelkinFixture::TearDown() {
    // COM is ended exactly as often as it was started, and never with WMI objects still held.
    EXPECT_EQ(0, platform_.comDepth);
    EXPECT_FALSE(platform_.comMisused);
}

}  // namespace selkintest
