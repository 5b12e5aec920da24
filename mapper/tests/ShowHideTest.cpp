// "/SHOW" and "/HIDE": one type byte of the right slot on the system disk changes and nothing else; every
// refusal writes nothing. Also the system-disk lookup through WMI with its failure codes and COM balance.
#include <gtest/gtest.h>

#include "DiskLookup.h"
#include "SelkinFixture.h"

namespace selkintest {
namespace {

using selkin::SelkinState;

// Runs /SHOW and /HIDE against copies of disk images and compares the bytes of the files before
// and after, so that a stray write shows up as a differing position. UseImage ties a file to a
// disk number, WMI instances say which disk holds C:, and Run gives the exit code. The refusal
// table breaks one step per row and expects that step's own code with the image unchanged. The
// remaining tests cover odd WMI answers, the pairing of COM start and end, and a direct lookup of
// a letter's partition.
constexpr size_t TypeByte(int slot) {
    return 0x1BE + (slot - 1) * 16 + 4;
}

// The positions where two images differ.
std::vector<size_t> Differences(const std::string& a, const std::string& b) {
    std::vector<size_t> at;
    EXPECT_EQ(a.size(), b.size());
    // A difference in size is reported above but does not stop the comparison, which covers the
    // common length. Positions come out in ascending order, so comparing with a one-element vector
    // proves both which byte changed and that no other did.
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}

class ShowHideTest : public SelkinFixture {};

TEST_F(ShowHideTest, ShowChangesOnlyTheTypeByteOfTheHiddenSlot) {
    std::wstring path = UseImage(0, L"mbr_basic.img");
    StandardWmi();
    std::string before = Bytes(path);
    EXPECT_EQ(0, Run({L"/SHOW"}));
    std::string after = Bytes(path);
    // Slot 2's type byte lies at 0x1BE + 16 + 4 = 0x1D2: the partition table starts at 0x1BE,
    // entries are 16 bytes long, and the type is at offset 4 within its entry.
    EXPECT_EQ(std::vector<size_t>{TypeByte(2)}, Differences(before, after));
    EXPECT_EQ(0x07, static_cast<BYTE>(after[TypeByte(2)]));
    // One whole sector written, at sector 0 of the system disk.
    ASSERT_EQ(1u, platform_.writes.size());
    EXPECT_EQ(0, platform_.writes[0].disk);
    EXPECT_EQ(0u, platform_.writes[0].offset);
    EXPECT_EQ(512u, platform_.writes[0].size);

    // Now no slot is hidden: "/HIDE" finds no target and writes nothing.
    platform_.writes.clear();
    // /HIDE looks for a slot that is hidden already, so after a /SHOW it cannot undo the change on
    // this image.
    EXPECT_EQ(268, Run({L"/HIDE"}));
    EXPECT_EQ(after, Bytes(path));
    EXPECT_TRUE(platform_.writes.empty());
}

TEST_F(ShowHideTest, HideRewritesTheHiddenSlotUnchanged) {
    std::wstring path = UseImage(0, L"mbr_basic.img");
    StandardWmi();
    std::string before = Bytes(path);
    // The target is the slot that is hidden already, so the sector is written once with the same
    // content. The write count is what tells this from a refusal, since the bytes are equal in
    // both cases.
    EXPECT_EQ(0, Run({L"/hide"}));
    EXPECT_EQ(before, Bytes(path));
    EXPECT_EQ(1u, platform_.writes.size());
}

TEST_F(ShowHideTest, SlotCountsPastExtendedAndEarlierHiddenSlots) {
    std::wstring extended = UseImage(0, L"mbr_extended.img");
    StandardWmi();
    std::string before = Bytes(extended);
    EXPECT_EQ(0, Run({L"/SHOW"}));
    EXPECT_EQ(std::vector<size_t>{TypeByte(2)}, Differences(before, Bytes(extended)));

    // This takes the place of the first image as disk 0. The WMI answers still name disk 0, so
    // they need not be set again.
    std::wstring two = UseImage(0, L"mbr_two_hidden.img");
    before = Bytes(two);
    EXPECT_EQ(0, Run({L"/SHOW"}));
    std::string once = Bytes(two);
    EXPECT_EQ(std::vector<size_t>{TypeByte(2)}, Differences(before, once));
    // One run changes one slot. The first turned slot 2 into an ordinary partition, so the second
    // finds slot 3, and the difference is taken from the state in between.
    EXPECT_EQ(0, Run({L"/SHOW"}));
    EXPECT_EQ(std::vector<size_t>{TypeByte(3)}, Differences(once, Bytes(two)));
}

TEST_F(ShowHideTest, OnlyTheSystemDiskIsWritten) {
    std::wstring other = UseImage(0, L"mbr_basic.img");
    std::wstring system = UseImage(1, L"mbr_basic.img");
    // Both disks carry the same image, so disk 0 would be an equally good target by its content;
    // only the WMI answer that C: is on disk 1 decides.
    StandardWmi(1, 1);
    std::string otherBefore = Bytes(other), systemBefore = Bytes(system);
    EXPECT_EQ(0, Run({L"/SHOW"}));
    EXPECT_EQ(otherBefore, Bytes(other));
    EXPECT_EQ(std::vector<size_t>{TypeByte(2)}, Differences(systemBefore, Bytes(system)));
}

TEST_F(ShowHideTest, DiskIndexMatchesWholeNumbers) {
    // C: lies on disk 1; the association of disk 10 comes first and must not be taken for it.
    std::wstring ten = UseImage(10, L"mbr_basic.img");
    std::wstring one = UseImage(1, L"mbr_basic.img");
    platform_.wmiClasses[L"Win32_LogicalDiskToPartition"] = {LogicalDiskToPartition(L'C', 1, 0)};
    // "Disk #1" is also the beginning of "Disk #10", so a comparison by prefix would settle on the
    // first instance and change the wrong disk.
    platform_.wmiClasses[L"Win32_DiskDriveToDiskPartition"] = {DiskDriveToDiskPartition(10, 0),
                                                               DiskDriveToDiskPartition(1, 0)};
    std::string tenBefore = Bytes(ten), oneBefore = Bytes(one);
    EXPECT_EQ(0, Run({L"/LOG", L"/SHOW"}));
    EXPECT_NE(std::string::npos, out_.text_.find(" SysDriveID:'1'\n SysDriveName:'PHYSICALDRIVE1'\n"));
    EXPECT_EQ(tenBefore, Bytes(ten));
    EXPECT_EQ(1u, Differences(oneBefore, Bytes(one)).size());
}

TEST_F(ShowHideTest, UnreadableInstancesAreSkipped) {
    std::wstring path = UseImage(0, L"mbr_basic.img");
    // The broken letter instances name disk 7, for which there is no image, so using one of them
    // could not end in success. Each lacks something different: the Dependent text, the Antecedent
    // text, or the comma and partition part after the disk number.
    WmiTextInstance noDependent = LogicalDiskToPartition(L'C', 7, 7);
    noDependent.erase(L"Dependent");
    WmiTextInstance noAntecedent = LogicalDiskToPartition(L'C', 7, 7);
    noAntecedent.erase(L"Antecedent");
    WmiTextInstance noComma = {{L"Dependent", LogicalDiskPath(L'C')},
                               {L"Antecedent", L"\\\\H\\root\\cimv2:Win32_DiskPartition.DeviceID=\"Disk #7\""}};
    WmiTextInstance driveNoName = DiskDriveToDiskPartition(0, 0);
    // The antecedent is of another class than Win32_DiskDrive, so this instance yields no drive
    // name and the search has to go on to the next one.
    driveNoName[L"Antecedent"] = L"\\\\H\\root\\cimv2:Win32_CDROMDrive.DeviceID=\"X\"";
    // The usable instance stands last, so the lookup must pass over all three broken ones to reach
    // it. Its letter is given as a lower-case c, and it leads to disk 0, partition 1, as the log
    // confirms.
    platform_.wmiClasses[L"Win32_LogicalDiskToPartition"] = {noDependent, noAntecedent, noComma,
                                                             LogicalDiskToPartition(L'c', 0, 1)};
    platform_.wmiClasses[L"Win32_DiskDriveToDiskPartition"] = {driveNoName, DiskDriveToDiskPartition(0, 1)};
    EXPECT_EQ(0, Run({L"/LOG", L"/SHOW"}));
    EXPECT_NE(std::string::npos, out_.text_.find("Found \n Drive ID ... 0\n Part ID ... 1\n"));
    EXPECT_NE(std::string::npos, out_.text_.find("SysDriveName:'PHYSICALDRIVE0'"));
}

// One way for an action to be refused. The name becomes the suffix of the test's name, so it must
// be unique and hold only letters, digits and underscores. A null arrange leaves the standard
// setup as it is; the lambdas in the table capture nothing, which lets them convert to this plain
// function pointer.
struct RefusalCase {
    const char* name;
    const wchar_t* image;
    const wchar_t* action;
    int result;
    void (*arrange)(ImageSelkinPlatform&);
};

// SelkinFixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class RefusalTest : public SelkinFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, WritesNothing) {
    const RefusalCase& c = GetParam();
    std::wstring path = UseImage(0, c.image);
    StandardWmi();
    // This runs after StandardWmi so that a case can replace the usual answers; in the other order
    // its changes would be overwritten.
    if (c.arrange)
        c.arrange(platform_);
    std::string before = Bytes(path);
    EXPECT_EQ(c.result, Run({L"/LOG", c.action})) << out_.text_;
    EXPECT_EQ(before, Bytes(path));
    // Code 275 belongs to the case whose write is made to fail, so an attempt may be on record
    // there. The byte comparison above still applies to it.
    if (c.result != 275) {
        EXPECT_TRUE(platform_.writes.empty());
    }
    // These codes come from starting COM, from WMI and from the search for the system disk. With
    // no disk settled yet, no disk may even be opened for writing.
    if (c.result >= 257 && c.result <= 267) {
        EXPECT_EQ(0, platform_.writeOpens);
    }
}

void SetDriveName(ImageSelkinPlatform& p, const std::wstring& id) {
    // Backslashes inside a WMI object path are doubled, and the C++ literal doubles them again, so
    // the callers write eight for the two that begin a device name. The partition matches the C:
    // of StandardWmi, which makes the drive name the only thing that can fail.
    p.wmiClasses[L"Win32_DiskDriveToDiskPartition"] = {
        {{L"Dependent", DiskPartitionPath(0, 0)},
         {L"Antecedent", L"\\\\H\\root\\cimv2:Win32_DiskDrive.DeviceID=\"" + id + L"\""}}};
}

// Codes 257 to 267 follow the order of the lookup: COM, security, locator, namespace, connection,
// then the letter association and the drive association. Code 278 stands for a drive name that
// gives no usable number, whether it is of another kind, has no digits, has trailing text or is
// too large. Thus PHYSICALDRIVE256 is refused here, while /VIEW:256 is cut down to disk 0.
INSTANTIATE_TEST_SUITE_P(
    Refusals,
    RefusalTest,
    testing::Values(
        RefusalCase{"gpt_show", L"gpt_basic.img", L"/SHOW", 286, nullptr},
        RefusalCase{"gpt_hide", L"gpt_basic.img", L"/HIDE", 286, nullptr},
        RefusalCase{"no_hidden", L"mbr_no_hidden.img", L"/SHOW", 268, nullptr},
        RefusalCase{"only_hidden", L"mbr_only_hidden.img", L"/SHOW", 269, nullptr},
        RefusalCase{"com", L"mbr_basic.img", L"/SHOW", 257,
                    [](ImageSelkinPlatform& p) { p.failStep = WmiStep::ComInit; }},
        RefusalCase{"security", L"mbr_basic.img", L"/SHOW", 258,
                    [](ImageSelkinPlatform& p) { p.failStep = WmiStep::ComSecurity; }},
        RefusalCase{"locator", L"mbr_basic.img", L"/SHOW", 259,
                    [](ImageSelkinPlatform& p) { p.failStep = WmiStep::Locator; }},
        RefusalCase{"ns_name", L"mbr_basic.img", L"/SHOW", 260,
                    [](ImageSelkinPlatform& p) { p.failStep = WmiStep::NamespaceName; }},
        RefusalCase{"connect", L"mbr_basic.img", L"/HIDE", 261,
                    [](ImageSelkinPlatform& p) { p.failStep = WmiStep::Connect; }},
        RefusalCase{"ld_name", L"mbr_basic.img", L"/SHOW", 262,
                    [](ImageSelkinPlatform& p) {
                        // Each enumeration has two failure codes: an unallocated name gives 262
                        // here and 265 for the drive association, while a failed query gives 263
                        // and 266.
                        p.enumerationFailures[L"Win32_LogicalDiskToPartition"] = WmiResult::NameNotAllocated;
                    }},
        RefusalCase{
            "ld_enum", L"mbr_basic.img", L"/SHOW", 263,
            [](ImageSelkinPlatform& p) { p.enumerationFailures[L"Win32_LogicalDiskToPartition"] = WmiResult::Failed; }},
        RefusalCase{"no_c", L"mbr_basic.img", L"/SHOW", 264,
                    [](ImageSelkinPlatform& p) {
                        // The enumeration succeeds but holds only D:, so the search ends without
                        // C: and returns 264 instead of an enumeration code.
                        p.wmiClasses[L"Win32_LogicalDiskToPartition"] = {LogicalDiskToPartition(L'D', 0, 0)};
                    }},
        RefusalCase{"dd_name", L"mbr_basic.img", L"/SHOW", 265,
                    [](ImageSelkinPlatform& p) {
                        p.enumerationFailures[L"Win32_DiskDriveToDiskPartition"] = WmiResult::NameNotAllocated;
                    }},
        RefusalCase{"dd_enum", L"mbr_basic.img", L"/SHOW", 266,
                    [](ImageSelkinPlatform& p) {
                        p.enumerationFailures[L"Win32_DiskDriveToDiskPartition"] = WmiResult::Failed;
                    }},
        RefusalCase{"no_disk", L"mbr_basic.img", L"/SHOW", 267,
                    [](ImageSelkinPlatform& p) {
                        // C: is still found on disk 0, but the only drive association is for disk
                        // 3, so the second search fails with 267.
                        p.wmiClasses[L"Win32_DiskDriveToDiskPartition"] = {DiskDriveToDiskPartition(3, 0)};
                    }},
        RefusalCase{"cdrom", L"mbr_basic.img", L"/SHOW", 278,
                    [](ImageSelkinPlatform& p) { SetDriveName(p, L"\\\\\\\\.\\\\CDROM0"); }},
        RefusalCase{"no_number", L"mbr_basic.img", L"/SHOW", 278,
                    [](ImageSelkinPlatform& p) { SetDriveName(p, L"\\\\\\\\.\\\\PHYSICALDRIVE"); }},
        RefusalCase{"bad_number", L"mbr_basic.img", L"/SHOW", 278,
                    [](ImageSelkinPlatform& p) { SetDriveName(p, L"\\\\\\\\.\\\\PHYSICALDRIVE0X"); }},
        RefusalCase{"big_number", L"mbr_basic.img", L"/SHOW", 278,
                    [](ImageSelkinPlatform& p) { SetDriveName(p, L"\\\\\\\\.\\\\PHYSICALDRIVE256"); }},
        RefusalCase{"read", L"mbr_basic.img", L"/SHOW", 272, [](ImageSelkinPlatform& p) { p.readError = ERROR_CRC; }},
        RefusalCase{"short_read", L"mbr_basic.img", L"/SHOW", 272, [](ImageSelkinPlatform& p) { p.shortRead = true; }},
        RefusalCase{"seek", L"mbr_basic.img", L"/SHOW", 271, [](ImageSelkinPlatform& p) { p.seekError = ERROR_SEEK; }},
        RefusalCase{"open_write", L"mbr_basic.img", L"/SHOW", 273,
                    [](ImageSelkinPlatform& p) { p.openForWriteError = ERROR_ACCESS_DENIED; }},
        RefusalCase{"write", L"mbr_basic.img", L"/SHOW", 275,
                    [](ImageSelkinPlatform& p) { p.writeError = ERROR_WRITE_PROTECT; }}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(ShowHideTest, ComStartedAlreadyIsEndedOnceToo) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    // S_FALSE means COM was already initialized on this thread. It is a success code and still
    // needs its own matching CoUninitialize.
    platform_.comInitResult = S_FALSE;
    EXPECT_EQ(0, Run({L"/SHOW"}));
    EXPECT_EQ(1, platform_.comInitCalls);
    // TearDown checks that the depth is back at 0.
}

TEST_F(ShowHideTest, FailedComStartIsNotEnded) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    platform_.failStep = WmiStep::ComInit;
    EXPECT_EQ(257, Run({L"/LOG", L"/SHOW"}));
    // Both the failing step and its caller log a line, so the inner and the outer message are
    // expected together.
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : Failed CoInitalizeEx()\n"));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : failed _getSystemDriveID() \n"));
    // comMisused (checked in TearDown) records an end without a start.
}

TEST_F(ShowHideTest, GptVolumeNumberReplacesWmiPartitionIndex) {
    UseImage(0, L"gpt_two_recovery.img");
    platform_.wmiClasses[L"Win32_LogicalDiskToPartition"] = {LogicalDiskToPartition(L'R', 0, 0)};
    // Disk 0, partition number 4. Partition numbers count from 1 and PartIndex from 0, so the
    // result is 3 and not the 0 that WMI gives for R:.
    platform_.volumes[L'R'] = {0, 4};
    platform_.volumes[L'M'] = {1, 1};
    UseImage(1, L"mbr_basic.img");
    platform_.wmiClasses[L"Win32_LogicalDiskToPartition"].push_back(LogicalDiskToPartition(L'M', 1, 0));
    SelkinState s(platform_, out_);
    // The lookup is called directly here, so the test must open the WMI connection itself, and the
    // _uninitWMI at the end keeps TearDown's COM depth check at 0.
    ASSERT_EQ(0, selkin::_initWMI(s));
    selkin::DriveLocation location;
    EXPECT_EQ(0, selkin::_DrvLetter2PartID(s, 'R', &location));
    EXPECT_EQ(L"0", location.SysDriveID);
    EXPECT_EQ(0, location.Disk);
    EXPECT_EQ(3, location.PartIndex);
    // On an MBR disk WMI's index stays.
    EXPECT_EQ(0, selkin::_DrvLetter2PartID(s, 'M', &location));
    EXPECT_EQ(L"1", location.SysDriveID);
    EXPECT_EQ(1, location.Disk);
    EXPECT_EQ(0, location.PartIndex);
    // A letter WMI does not know leaves the location as it was.
    EXPECT_EQ(264, selkin::_DrvLetter2PartID(s, 'Q', &location));
    EXPECT_EQ(1, location.Disk);
    selkin::_uninitWMI(s);
}

}  // namespace
}  // namespace selkintest
