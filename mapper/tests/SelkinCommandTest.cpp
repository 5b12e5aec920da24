// Selkin's command line: switches, the action table, the no-action code and when output appears.
#include <gtest/gtest.h>

#include "DriveMapping.h"
#include "SelkinFixture.h"

namespace selkintest {
namespace {

using selkin::SelkinState;

// Checks how Selkin turns its arguments into a state, an exit code and output. The parse rows call
// _parseCommandLine directly on a fresh SelkinState and compare the fields it sets, while the
// command tests go through the fixture's Run and look at the whole result. The letter rows call
// _getAvailableDriveLetter with a used-letter mask set on the platform. In both tables a row holds
// the input next to the expected values.
struct ParseCase {
    std::vector<std::wstring> args;
    int command;
    int quiet;
    int viewDisk;
    int unmap2Number;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, SetsActionQuietAndNumbers) {
    const ParseCase& c = GetParam();
    ImageSelkinPlatform platform;
    StringOutput out;
    SelkinState s(platform, out);
    std::vector<std::wstring> words{L"Selkin.exe"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<wchar_t*> argv;
    // The pointers in argv lead into the strings of words, so words must not grow or change after
    // this loop.
    for (auto& w : words)
        argv.push_back(&w[0]);
    selkin::_parseCommandLine(s, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(c.command, s.CommandCode);
    EXPECT_EQ(c.quiet, s.QuietFlag);
    EXPECT_EQ(c.viewDisk, s.ViewDiskNumber);
    EXPECT_EQ(c.unmap2Number, s.Unmap2DriveNumber);
}

// Quiet is 1 until /LOG sets it to 0. Names match whole and in either case, so /MAPX, MAP2 and
// "/map 2" leave the command at 0. A number ends at the first character that does not fit: "
// 12abc" gives 12, and nothing after the colon gives 0. In the last row /HIDE replaces the command
// of /view:7, yet disk number 7 stays.
INSTANTIATE_TEST_SUITE_P(Switches,
                         ParseTest,
                         testing::Values(ParseCase{{}, 0, 1, 0, 0},
                                         ParseCase{{L"/LOG"}, 0, 0, 0, 0},
                                         ParseCase{{L"/foo", L"/MAPX", L"MAP2", L"/map 2"}, 0, 1, 0, 0},
                                         ParseCase{{L"/view:3"}, 1, 1, 3, 0},
                                         ParseCase{{L"/VIEW:"}, 1, 1, 0, 0},
                                         ParseCase{{L"/View:  12abc"}, 1, 1, 12, 0},
                                         ParseCase{{L"/show"}, 2, 1, 0, 0},
                                         ParseCase{{L"/HiDe"}, 3, 1, 0, 0},
                                         ParseCase{{L"/map"}, 4, 1, 0, 0},
                                         ParseCase{{L"/unmap"}, 5, 1, 0, 0},
                                         ParseCase{{L"/mapreg"}, 6, 1, 0, 0},
                                         ParseCase{{L"/map2"}, 7, 1, 0, 0},
                                         ParseCase{{L"/unmap2:4"}, 8, 1, 0, 4},
                                         ParseCase{{L"/UNMAP2:-3"}, 8, 1, 0, -3},
                                         ParseCase{{L"/Map3"}, 9, 1, 0, 0},
                                         ParseCase{{L"/unmap3", L"/log"}, 10, 0, 0, 0},
                                         // The last action wins; "/LOG" may stand anywhere.
                                         ParseCase{{L"/LOG", L"/SHOW", L"/view:0"}, 1, 0, 0, 0},
                                         ParseCase{{L"/view:7", L"/unknown", L"/HIDE"}, 3, 1, 7, 0}));

class CommandTest : public SelkinFixture {};

TEST_F(CommandTest, NoActionIs279AndSilent) {
    // /LOG alone and unknown words still count as no action, and 279 is returned without starting
    // COM.
    for (auto args : std::vector<std::vector<std::wstring>>{{}, {L"/LOG"}, {L"/log", L"/whatever", L"x"}}) {
        EXPECT_EQ(279, Run(args));
        EXPECT_EQ("", out_.text_);
    }
    EXPECT_EQ(0, platform_.comInitCalls);
}

TEST_F(CommandTest, ViewTakesTheLowByteOfTheDiskNumber) {
    UseImage(0, L"mbr_basic.img");
    // 256 is 0x100, whose low byte is 0, so this prints the same table as /view:0. The table
    // appears even without /LOG.
    EXPECT_EQ(0, Run({L"/VIEW:256"}));
    std::string disk0 = out_.text_;
    EXPECT_EQ(0, Run({L"/view:0"}));
    EXPECT_EQ(disk0, out_.text_);
    EXPECT_NE(std::string::npos, disk0.find(" 01  00  27  00001800  00001000 \n"));
    // Disk 1 does not exist: its table cannot be read.
    EXPECT_EQ(270, Run({L"/VIEW:1"}));
    EXPECT_EQ("", out_.text_);
}

TEST_F(CommandTest, QuietWithoutLogLoudWithIt) {
    std::wstring image = UseImage(0, L"mbr_two_hidden.img");
    StandardWmi();
    // The image has two hidden slots and each successful /SHOW uses up one, so the third and
    // fourth runs find none and return 268.
    EXPECT_EQ(0, Run({L"/SHOW"}));
    EXPECT_EQ("", out_.text_);
    EXPECT_EQ(0, Run({L"/SHOW", L"/LOG"}));
    EXPECT_EQ(0u, out_.text_.find("Enter : _chgPatID(7)\n"));
    EXPECT_NE(std::string::npos, out_.text_.find("SUCCESS : _chgPatID\n"));
    // A failure is as quiet as a success without "/LOG".
    EXPECT_EQ(268, Run({L"/SHOW"}));
    EXPECT_EQ("", out_.text_);
    EXPECT_EQ(268, Run({L"/LOG", L"/SHOW"}));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : Target Partition not Found\n"));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : failed _getTargetPartitionID() \n"));
}

struct LetterCase {
    DWORD used;
    int result;
    char letter;
};

class AvailableLetterTest : public testing::TestWithParam<LetterCase> {};

TEST_P(AvailableLetterTest, HighestFreeLetterFromZToC) {
    ImageSelkinPlatform platform;
    platform.overrideUsedLetters = true;
    platform.usedLetters = GetParam().used;
    StringOutput out;
    SelkinState s(platform, out);
    // Starting from 'x' shows that the letter is overwritten on failure too, where 0 is expected.
    char letter = 'x';
    EXPECT_EQ(GetParam().result, selkin::_getAvailableDriveLetter(s, &letter));
    EXPECT_EQ(GetParam().letter, letter);
}

constexpr DWORD Bit(char letter) {
    return 1u << (letter - 'A');
}

// Bit 0 stands for A, and a successful result is the letter's place in the alphabet: Z gives 26, C
// gives 3. The mask 0x03FFFFFC sets bits 2 to 25, so 282 is returned although A and B are free.
INSTANTIATE_TEST_SUITE_P(Masks,
                         AvailableLetterTest,
                         testing::Values(LetterCase{Bit('C'), 26, 'Z'},
                                         LetterCase{Bit('C') | Bit('Z'), 25, 'Y'},
                                         LetterCase{0x03FFFFFCu, 282, 0},              // C to Z in use, A and B free
                                         LetterCase{0x03FFFFFCu & ~Bit('C'), 3, 'C'},  // only C free
                                         LetterCase{0, 281, 0}));                      // the mask cannot be read

}  // namespace
}  // namespace selkintest
