// Partition tables of sfdisk-made images: the "/VIEW:" tables against sfdisk's own dump, the lookup of the
// hidden recovery partition on MBR and GPT disks, and the bounds of the drive layout.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "PartitionTable.h"
#include "SelkinFixture.h"

namespace selkintest {
namespace {

using selkin::SelkinState;

// The attribute stands on a separate declaration because GCC does not accept it there on a
// definition. gnu_printf makes the compiler check formats by GNU rules, under which %llX is a
// 64-bit value.
std::string Line(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Formats one table row. Text past 255 characters would be cut off by vsnprintf; the longest row
// used here, a GPT one, has 78.
std::string Line(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The MBR table as sfdisk describes the four primary slots; slots sfdisk did not fill print as zeros.
std::string ExpectedMbrTable(const std::wstring& image) {
    // Always gives four rows, numbered from 00, with start and length in sectors. Logical
    // partitions have numbers from 5 up in the dump, so they match no slot and do not appear.
    std::string table = "  #  Bt  ID     Start    Length \n---+---+---+---------+---------+\n";
    std::vector<DumpEntry> entries = ReadDump(image);
    for (int slot = 1; slot <= 4; slot++) {
        DumpEntry found;
        for (const auto& e : entries)
            if (e.number == slot)
                found = e;
        // The dump gives the type as hexadecimal text, so "27" becomes 0x27. An unfilled slot must
        // not reach std::stoul, which throws on text without digits.
        unsigned type = found.number ? std::stoul(found.type, nullptr, 16) : 0;
        table += Line(" %02X  %02X  %02X  %08llX  %08llX \n", slot - 1, found.bootable ? 0x80u : 0u, type, found.start,
                      found.size);
    }
    return table;
}

// The GPT table: one row per partition sfdisk made, offsets and lengths in bytes.
std::string ExpectedGptTable(const std::wstring& image) {
    std::string table =
        "  #                 GUID                        Start           Length \n"
        "---+--------------------------------------+----------------+----------------+\n";
    int row = 0;
    for (const auto& e : ReadDump(image)) {
        // Rows are numbered from 00 in the order of the dump, not by partition number. The dump
        // counts 512-byte sectors: a start of 2048 prints as 0000000000100000.
        table += Line(" %02X {%s} %016llX %016llX \n", row++, e.type.c_str(), e.start * 512, e.size * 512);
    }
    return table;
}

class ViewTest : public SelkinFixture, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(ViewTest, PrintsExactlyWhatSfdiskWrote) {
    std::wstring image = GetParam();
    // The image is disk 3 and not 0, so the test also shows that the number after "/VIEW:" chooses
    // the disk.
    UseImage(3, image);
    // The file name's prefix decides which table is expected, so a new image must be named gpt...
    // or follow the MBR form.
    bool gpt = image.compare(0, 3, L"gpt") == 0;
    std::string expected = gpt ? ExpectedGptTable(image) : ExpectedMbrTable(image);
    EXPECT_EQ(0, Run({L"/VIEW:3"}));
    // Without "/LOG" the output must be the table and nothing else.
    EXPECT_EQ(expected, out_.text_);
    // With "/LOG" the same table stands between the diagnostics.
    EXPECT_EQ(0, Run({L"/log", L"/view:3"}));
    EXPECT_EQ(0u, out_.text_.find("Enter : _viewMBR(3)\n"));
    EXPECT_NE(std::string::npos, out_.text_.find(expected));
    std::string end = gpt ? "SUCCEDD : _viewGPT\n" : "SUCCEDD : _viewMBR\n";
    // The last occurrence must end exactly where the output ends, so nothing may follow the
    // closing message.
    EXPECT_EQ(out_.text_.size() - end.size(), out_.text_.rfind(end));
}

INSTANTIATE_TEST_SUITE_P(Images,
                         ViewTest,
                         testing::Values(L"mbr_basic.img",
                                         L"mbr_two_hidden.img",
                                         L"mbr_extended.img",
                                         L"mbr_only_hidden.img",
                                         L"gpt_basic.img",
                                         L"gpt_two_recovery.img",
                                         L"gpt_only_recovery.img"));

class LayoutTest : public SelkinFixture {};

TEST_F(LayoutTest, GrowsTheBufferIn256ByteSteps) {
    UseImage(0, L"gpt_basic.img");
    EXPECT_EQ(0, Run({L"/VIEW:0"}));
    // Three entries need 48 + 3 * 144 bytes.
    EXPECT_EQ((std::vector<DWORD>{256, 512}), platform_.layoutBufferSizes);
}

// Every query is answered as too small, so the growth has to stop by itself. The last size tried
// is 64 KB, and then the run ends without printing even the table's heading.
TEST_F(LayoutTest, ALayoutThatNeverFitsEndsWith287) {
    UseImage(0, L"gpt_basic.img");
    platform_.layoutNeverFits = true;
    EXPECT_EQ(287, Run({L"/LOG", L"/VIEW:0"}));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : Can't get Layout data.\n"));
    EXPECT_EQ(std::string::npos, out_.text_.find("GUID"));
    EXPECT_EQ(64u * 1024, platform_.layoutBufferSizes.back());
}

// Calls the parser directly with a handmade buffer of a header and two zeroed entries. A count of
// 2 fits exactly, one byte less is refused, and so is a length that does not cover the header.
TEST_F(LayoutTest, PartitionCountPastTheReturnedBytesIsRefused) {
    const DWORD header = offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry);
    std::vector<BYTE> data(header + 2 * sizeof(PARTITION_INFORMATION_EX), 0);
    // Points into `data`, so a later change of the count is seen by the next parse.
    auto* d = reinterpret_cast<DRIVE_LAYOUT_INFORMATION_EX*>(data.data());
    d->PartitionStyle = PARTITION_STYLE_GPT;
    d->PartitionCount = 2;
    selkin::DriveLayout layout;
    EXPECT_TRUE(selkin::ParseDriveLayout(data.data(), static_cast<DWORD>(data.size()), &layout));
    EXPECT_EQ(2u, layout.entries.size());
    EXPECT_FALSE(selkin::ParseDriveLayout(data.data(), static_cast<DWORD>(data.size()) - 1, &layout));
    d->PartitionCount = 0xFFFFFFFF;
    EXPECT_FALSE(selkin::ParseDriveLayout(data.data(), static_cast<DWORD>(data.size()), &layout));
    EXPECT_FALSE(selkin::ParseDriveLayout(data.data(), header - 1, &layout));
}

// The two codes keep apart a disk that is readable but not GPT (286) and a disk number with no
// image behind it (270).
TEST_F(LayoutTest, MbrDiskFailsTheGptQueries) {
    UseImage(0, L"mbr_basic.img");
    SelkinState s(platform_, out_);
    EXPECT_EQ(286, selkin::_viewGPT(s, 0));
    EXPECT_EQ(286, selkin::_getGPTTargetPartitionID(s, 0));
    EXPECT_EQ(270, selkin::_viewGPT(s, 5));
}

// `mbrIndex` is the slot counted from 1, `partId` the partition number, which skips empty and
// extended slots. With slots --, 05, 07, 27 the hidden partition has index 4 and number 2. On GPT
// disks both are the same, and both stay 0 when the search fails.
struct TargetCase {
    const wchar_t* image;
    int result;
    int mbrIndex;
    int partId;
};

class TargetTest : public SelkinFixture, public testing::WithParamInterface<TargetCase> {};

TEST_P(TargetTest, FindsTheHiddenRecoveryPartition) {
    UseImage(0, GetParam().image);
    SelkinState s(platform_, out_);
    EXPECT_EQ(GetParam().result, selkin::_getTargetPartitionID(s, 0));
    EXPECT_EQ(GetParam().mbrIndex, s.MBRIndex);
    EXPECT_EQ(GetParam().partId, s.PartID);
    // The type is checked only after a successful search. GPT recovery partitions must report 0x27
    // too, though their own type is a GUID.
    if (GetParam().result == 0) {
        EXPECT_EQ(0x27, s.FileSystem);
    }
}

// The disk kinds choose differently among several candidates: MBR takes the first hidden slot, GPT
// the last recovery partition. A disk whose only partition is the hidden one gives 269, not 268.
INSTANTIATE_TEST_SUITE_P(Images,
                         TargetTest,
                         testing::Values(TargetCase{L"mbr_basic.img", 0, 2, 2},
                                         TargetCase{L"mbr_two_hidden.img", 0, 2, 2},     // the first hidden slot
                                         TargetCase{L"mbr_extended.img", 0, 2, 1},       // one extended slot before it
                                         TargetCase{L"mbr_gap.img", 0, 3, 2},            // an empty slot before it
                                         TargetCase{L"mbr_gap_extended.img", 0, 4, 2},   // both
                                         TargetCase{L"mbr_only_hidden.img", 269, 0, 0},  // one used slot only
                                         TargetCase{L"mbr_no_hidden.img", 268, 0, 0},
                                         TargetCase{L"gpt_basic.img", 0, 3, 3},
                                         TargetCase{L"gpt_two_recovery.img", 0, 4, 4},  // the last recovery partition
                                         TargetCase{L"gpt_only_recovery.img", 269, 0, 0}));

// A plain TEST_F on the parameterised fixture, so GetParam() must not be called here.
TEST_F(TargetTest, HiddenSlotStartingAtSectorZeroIsNotUsed) {
    std::wstring path = UseImage(0, L"mbr_two_hidden.img");
    std::string bytes = Bytes(path);
    // Slot 2's first sector (bytes 8..11 of the slot) set to 0.
    for (int i = 0; i < 4; i++)
        bytes[0x1BE + 16 + 8 + i] = 0;
    // The slot starts at 0x1CE, so the bytes cleared are 0x1D6 to 0x1D9; its type stays as it was.
    // The search must pass over it to slot 3, the other hidden one.
    ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
    SelkinState s(platform_, out_);
    EXPECT_EQ(0, selkin::_getTargetPartitionID(s, 0));
    EXPECT_EQ(3, s.MBRIndex);
    EXPECT_EQ(2, s.PartID);  // the unused slot has no number
}

TEST_F(TargetTest, FileSystemIdOfAPartitionNumber) {
    UseImage(0, L"mbr_extended.img");  // slots 05, 27, 07 and a logical 07: the extended slot has no number
    UseImage(1, L"gpt_two_recovery.img");
    UseImage(2, L"mbr_gap_extended.img");  // slots empty, 05, 07, 27
    SelkinState s(platform_, out_);
    int type = 0;
    const struct {
        int disk;
        int number;
        int result;
        int type;
    } cases[] = {
        {0, 1, 0, 0x27}, {0, 2, 0, 0x07}, {0, 3, 268, 0},  // 3: the logical partition, in no slot
        {0, 0, 268, 0},  {0, 5, 268, 0},
        {2, 1, 0, 0x07}, {2, 2, 0, 0x27}, {2, 3, 268, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.disk) + "/" + std::to_string(c.number));
        // Reset on each turn, so that a failed lookup is seen to leave the type at 0 and not at
        // the previous case's value.
        type = 0;
        EXPECT_EQ(c.result, selkin::_getFileSystemID(s, c.disk, c.number, &type));
        EXPECT_EQ(c.type, type);
    }
    // On the GPT disk the partition types come back as MBR ids, 0x27 for a recovery partition and
    // 0x07 for an ordinary one, so callers can compare both kinds of disk alike.
    EXPECT_EQ(0, selkin::_getFileSystemID(s, 1, 2, &type));
    EXPECT_EQ(0x27, type);
    EXPECT_EQ(0, selkin::_getFileSystemID(s, 1, 3, &type));
    EXPECT_EQ(0x07, type);
    EXPECT_EQ(268, selkin::_getFileSystemID(s, 1, 5, &type));
}

}  // namespace
}  // namespace selkintest
