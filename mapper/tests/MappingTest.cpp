// Drive letters for the hidden partition, made and removed for real in Wine's drive table, with the
// hand-over in HKEY_LOCAL_MACHINE's 32-bit view. These tests hold the machine lock.
#include <gtest/gtest.h>

#include "DriveMapping.h"
#include "SelkinFixture.h"
#include "TestRegistry.h"
#include "winutil/Registry.h"

namespace selkintest {
namespace {

// Key path under HKEY_LOCAL_MACHINE that the map actions write and the unmap actions read. The
// fixture deletes the whole tree before and after each test, so no test sees a value left by
// another.
const std::wstring Key = L"SOFTWARE\\Orvelle\\RZT_SELKIN";

// An undefined letter makes QueryDosDeviceW return 0 and so gives an empty string, which is why
// the tests compare with L"" to prove that a letter is gone. A defined one gives its current
// target, the first string in the buffer.
std::wstring Definition(wchar_t letter) {
    wchar_t drive[3] = {letter, L':', 0};
    wchar_t target[512] = {};
    return QueryDosDeviceW(drive, target, 512) ? std::wstring(target) : std::wstring();
}

// The string value in the 32-bit view; false when it is not there.
bool ReadValue(const std::wstring& name, std::wstring* value) {
    // A value of another type than REG_SZ counts as absent. `value` is written only on success, so
    // after a false return it still holds its former text.
    const winutil::RegistryText read = winutil::ReadHklm32Text(Key, name.c_str(), 128);
    if (!read.Read() || read.type != REG_SZ)
        return false;
    *value = read.text;
    return true;
}

// True when the value is in the 64-bit view, where Selkin must never write.
bool InNativeView(const std::wstring& name) {
    handles::UniqueRegKey key;
    // Opening the key alone proves nothing: the named value must be there too. A missing key makes
    // the whole expression false before the query is tried.
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.Receive()) ==
               ERROR_SUCCESS &&
           RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Searches from Z (bit 25) down to C (bit 2), so A and B are never offered, and returns 0 when all
// of these are taken. The answer holds only until a letter is defined or removed, so a test must
// ask before it runs the map action.
wchar_t HighestFreeLetter() {
    DWORD used = GetLogicalDrives();
    for (int bit = 25; bit >= 2; bit--)
        if (!(used & (1u << bit)))
            return static_cast<wchar_t>(L'A' + bit);
    return 0;
}

class MappingTest : public SelkinFixture {
  protected:
    // The key is cleared first because an interrupted run may have left values in it. The mask of
    // letters is kept so that TearDown can tell the test's letters from the system's own.
    void SetUp() override {
        testsupport::DeleteHklmTree(Key);
        usedAtStart_ = GetLogicalDrives();
    }
    void TearDown() override {
        SelkinFixture::TearDown();
        // Every letter this test left defined is removed again.
        DWORD added = GetLogicalDrives() & ~usedAtStart_;
        // Definitions of one letter stack up, and each DDD_REMOVE_DEFINITION without a target
        // takes off the latest. The inner loop repeats until the call fails, with 8 as the bound
        // against an endless loop.
        for (int bit = 0; bit < 26; bit++) {
            if (!(added & (1u << bit)))
                continue;
            wchar_t drive[3] = {static_cast<wchar_t>(L'A' + bit), L':', 0};
            for (int i = 0; i < 8 && DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive, nullptr); i++) {
            }
        }
        // Compares the whole mask, so it also catches a test that removed a letter which was there
        // at the start.
        EXPECT_EQ(usedAtStart_, GetLogicalDrives());
        testsupport::DeleteHklmTree(Key);
    }
    // WMI reports `letter` on partition index `partition` (from 0) of disk 0.
    void LetterOnPartition(wchar_t letter, int partition) {
        // The index counts from 0 but device names count from 1: index 1 stands for
        // \Device\Harddisk0\Partition2.
        platform_.wmiClasses[L"Win32_LogicalDiskToPartition"].push_back(LogicalDiskToPartition(letter, 0, partition));
    }
    DWORD usedAtStart_ = 0;
};

// The exit code carries the letter as a number, A being 1: with Z free the first run returns 26.
// The second run returns 25, for Y, which needs the next letter down to be free as well.
TEST_F(MappingTest, Map2DefinesTheHighestFreeLetterAndUnmap2RemovesIt) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    ASSERT_NE(0, letter);
    EXPECT_EQ(letter - L'A' + 1, Run({L"/MAP2"}));
    EXPECT_EQ("", out_.text_);
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition2", Definition(letter));

    // A second run takes the next letter down.
    EXPECT_EQ(letter - L'A', Run({L"/map2"}));
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition2", Definition(static_cast<wchar_t>(letter - 1)));

    // WMI does not follow the drive table in this test, so the association has to be added by hand
    // before unmapping. Only the first letter is unmapped here; the second is left to TearDown.
    LetterOnPartition(letter, 1);
    EXPECT_EQ(0, Run({L"/LOG", L"/UNMAP2:" + std::to_wstring(letter - L'A' + 1)}));
    EXPECT_EQ(L"", Definition(letter));
    EXPECT_NE(std::string::npos, out_.text_.find("SUCCESS : _UnMap2\n"));
}

// The slots hold types 05, 27 and 07. The extended slot takes no partition number, so the hidden
// partition in slot 2 is Partition1. "/MAP" returns plain 0 and does not tell the letter.
TEST_F(MappingTest, MapNamesThePartitionPastExtendedSlots) {
    UseImage(0, L"mbr_extended.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    EXPECT_EQ(0, Run({L"/MAP"}));
    EXPECT_EQ("", out_.text_);
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition1", Definition(letter));
}

TEST_F(MappingTest, GptTargetMustBeNtfs) {
    UseImage(0, L"gpt_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();

    // On this GPT disk the target is partition 3, and its file system name is compared exactly:
    // "NTFS" passes, while "ntfs" below ends with 288.
    platform_.fileSystems[{0, 3}] = L"NTFS";
    EXPECT_EQ(letter - L'A' + 1, Run({L"/MAP2"}));
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition3", Definition(letter));
    // Frees the letter again, so that the empty definitions expected below speak of the same
    // letter and show that the refused runs left nothing behind.
    ASSERT_TRUE(DefineDosDeviceW(DDD_REMOVE_DEFINITION, (std::wstring(1, letter) + L":").c_str(), nullptr));

    platform_.fileSystems[{0, 3}] = L"ntfs";
    EXPECT_EQ(288, Run({L"/LOG", L"/MAP2"}));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : FileSystem of Target Partition not NTFS"));
    EXPECT_EQ(L"", Definition(letter));

    // With no entry in the table the name cannot be read at all. That ends with the same 288 as a
    // wrong name, and only the log tells the two apart.
    platform_.fileSystems.clear();
    EXPECT_EQ(288, Run({L"/LOG", L"/MAP3"}));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : FileSystem Check Failed. 0x000003ed"));
    EXPECT_EQ(L"", Definition(letter));
    std::wstring value;
    EXPECT_FALSE(ReadValue(L"DRV3", &value));
}

// Here the letter travels through the registry and not the exit code: "/MAPREG" returns 0 and
// stores the bare letter, without a colon, in DRV. "/UNMAP" reads it from there, so it takes no
// argument.
TEST_F(MappingTest, MapRegHandsTheLetterOverAndUnmapTakesItBack) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    EXPECT_EQ(0, Run({L"/MAPREG"}));
    std::wstring value;
    ASSERT_TRUE(ReadValue(L"DRV", &value));
    EXPECT_EQ(std::wstring(1, letter), value);
    EXPECT_FALSE(InNativeView(L"DRV")) << "written outside the 32-bit view";
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition2", Definition(letter));

    LetterOnPartition(letter, 1);
    EXPECT_EQ(0, Run({L"/UNMAP"}));
    EXPECT_EQ("", out_.text_);
    EXPECT_FALSE(ReadValue(L"DRV", &value));
    EXPECT_EQ(L"", Definition(letter));

    // A second unmap finds no DRV value and still returns 0. The text is compared in full, so the
    // run must log nothing after the failed query.
    EXPECT_EQ(0, Run({L"/LOG", L"/UNMAP"}));
    EXPECT_EQ("Enter : _UnMap\nERROR : failed CRegKey.QueryStringValue() LastError=00000002 \n", out_.text_);
}

// "/MAP3" hands the letter over twice, as exit code and in DRV3. DRV must stay absent, because it
// belongs to the pair "/MAPREG" and "/UNMAP".
TEST_F(MappingTest, Map3HandsOverByExitCodeAndDrv3) {
    UseImage(0, L"gpt_two_recovery.img");
    StandardWmi();
    platform_.fileSystems[{0, 4}] = L"NTFS";
    wchar_t letter = HighestFreeLetter();
    EXPECT_EQ(letter - L'A' + 1, Run({L"/LOG", L"/MAP3"}));
    std::wstring value;
    ASSERT_TRUE(ReadValue(L"DRV3", &value));
    EXPECT_EQ(std::wstring(1, letter), value);
    EXPECT_FALSE(ReadValue(L"DRV", &value));
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition4", Definition(letter));
    EXPECT_NE(std::string::npos, out_.text_.find("Write Reg.\n HKLM\\SOFTWARE\\Orvelle\\RZT_SELKIN DRV3 = '" +
                                                 std::string(1, static_cast<char>(letter)) + "'\n"));

    // The volume tells its own GPT partition number; WMI's index does not matter.
    LetterOnPartition(letter, 0);
    EXPECT_EQ(0, Run({L"/UNMAP3"}));
    EXPECT_FALSE(ReadValue(L"DRV3", &value));
    EXPECT_EQ(L"", Definition(letter));
}

// DRV names a letter that is neither defined nor known to WMI. The stale value must still go and
// the result is 0, otherwise each later unmap would meet it again.
TEST_F(MappingTest, UnmapOfALetterAlreadyGoneDeletesTheValueOnly) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    ASSERT_TRUE(testsupport::SetHklmString(Key, L"DRV", std::wstring(1, letter)));
    EXPECT_EQ(0, Run({L"/LOG", L"/UNMAP"}));
    EXPECT_NE(std::string::npos, out_.text_.find("Target Drive not found. Abort _UnMap() \n"));
    std::wstring value;
    EXPECT_FALSE(ReadValue(L"DRV", &value));
}

TEST_F(MappingTest, OrdinaryPartitionKeepsItsLetter) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    std::wstring drive = std::wstring(1, letter) + L":";
    // DDD_RAW_TARGET_PATH stores the device path as it stands. Without the flag Windows would
    // treat it as a DOS path and convert it, and Definition would not return this text.
    ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, drive.c_str(), L"\\Device\\Harddisk0\\Partition1"));
    LetterOnPartition(letter, 0);
    // Partition 1 is not the hidden one, so the request is declined and still returns 0. Only the
    // definition checked next shows that nothing was removed.
    EXPECT_EQ(0, Run({L"/UNMAP2:" + std::to_wstring(letter - L'A' + 1)}));
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition1", Definition(letter));
}

// Differs from a letter already gone: there WMI has no association and the result is 0. Here the
// association points to the hidden partition, so the removal is tried, fails and is reported.
TEST_F(MappingTest, HiddenPartitionLetterThatCannotBeRemovedIs277) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    LetterOnPartition(letter, 1);  // WMI says so, but the letter is not defined
    EXPECT_EQ(277, Run({L"/UNMAP2:" + std::to_wstring(letter - L'A' + 1)}));
}

TEST_F(MappingTest, OnlyLettersAToZAreUnmapped) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    // Valid numbers run from 1 (A) to 26 (Z). The list takes the neighbours on both sides, a
    // negative number and an empty argument; each is logged and still returns 0.
    for (const wchar_t* number : {L"0", L"27", L"-1", L""}) {
        EXPECT_EQ(0, Run({L"/LOG", std::wstring(L"/UNMAP2:") + number}));
        EXPECT_NE(std::string::npos, out_.text_.find("ERROR : Bad Drive Number")) << out_.text_;
    }
    // The stored text must be a capital letter: "r" is refused, and so is "@", the character just
    // before "A". The bad value is deleted all the same.
    for (const wchar_t* stored : {L"7", L"", L"r", L"@"}) {
        ASSERT_TRUE(testsupport::SetHklmString(Key, L"DRV", stored));
        EXPECT_EQ(0, Run({L"/LOG", L"/UNMAP"}));
        EXPECT_NE(std::string::npos, out_.text_.find("ERROR : Bad Drive Letter")) << out_.text_;
        std::wstring value;
        EXPECT_FALSE(ReadValue(L"DRV", &value));
    }
    // The checks come before any WMI work, so none of these runs may have started COM.
    EXPECT_EQ(0, platform_.comInitCalls);
}

// The letter is defined before the registry is written, and a failure there does not undo it. The
// exit code tells the step: 283 for creating the key, 284 for setting the value.
TEST_F(MappingTest, RegistryFailuresLeaveTheLetterDefined) {
    UseImage(0, L"mbr_basic.img");
    StandardWmi();
    wchar_t letter = HighestFreeLetter();
    platform_.createKeyError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(283, Run({L"/MAPREG"}));
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition2", Definition(letter));

    platform_.createKeyError = 0;
    platform_.setStringError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(284, Run({L"/LOG", L"/MAP3"}));
    EXPECT_NE(std::string::npos, out_.text_.find("ERROR : failed CRegKey.SetStringValue() \n"));
    // The first letter is still defined from the failed run above, so this run took the one below
    // it.
    EXPECT_EQ(L"\\Device\\Harddisk0\\Partition2", Definition(static_cast<wchar_t>(letter - 1)));
}

TEST_F(MappingTest, MapRefusesWhatIsNoTarget) {
    std::wstring path = UseImage(0, L"mbr_no_hidden.img");
    StandardWmi();
    DWORD before = GetLogicalDrives();
    EXPECT_EQ(268, Run({L"/MAP2"}));
    // Puts another image in place of disk 0. Its only used slot is the hidden partition, which
    // gives 269, while a disk without any hidden partition gives 268.
    UseImage(0, L"mbr_only_hidden.img");
    EXPECT_EQ(269, Run({L"/MAP3"}));
    EXPECT_EQ(before, GetLogicalDrives());
}

// Map and unmap name the hidden partition by one number, whatever empty or extended slots stand before it:
// each letter that a map action defines, its unmap action removes again.
TEST_F(MappingTest, EveryMapAndUnmapPairAgreesOnThePartition) {
    // `number` is the partition number expected in the device name. Empty and extended slots are
    // not counted: in 07 -- 27 the hidden partition stands in slot 3 but is Partition2.
    const struct {
        const wchar_t* image;
        int number;
    } images[] = {
        {L"mbr_basic.img", 2},         // 07 27
        {L"mbr_extended.img", 1},      // 05 27 07, and a logical 07
        {L"mbr_gap.img", 2},           // 07 -- 27
        {L"mbr_gap_extended.img", 2},  // -- 05 07 27
    };
    const struct {
        const wchar_t* map;
        const wchar_t* unmap;  // "#" stands for the letter's number
        bool numberInExitCode;
    } pairs[] = {
        {L"/MAPREG", L"/UNMAP", false},
        {L"/MAP3", L"/UNMAP3", true},
        {L"/MAP2", L"/UNMAP2:#", true},
    };
    for (const auto& image : images) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE(testsupport::Wide2Utf8(std::wstring(image.image) + L" " + pair.map));
            UseImage(0, image.image);
            StandardWmi();
            // WMI's associations now come from the letters really defined, with index = number -
            // 1. A map action that named the wrong partition would therefore lead its unmap action
            // to the wrong one too.
            platform_.wmiFollowsDefinitions = true;
            const wchar_t letter = HighestFreeLetter();
            const std::wstring number = std::to_wstring(letter - L'A' + 1);
            EXPECT_EQ(pair.numberInExitCode ? letter - L'A' + 1 : 0, Run({pair.map}));
            EXPECT_EQ(L"\\Device\\Harddisk0\\Partition" + std::to_wstring(image.number), Definition(letter));
            std::wstring unmap = pair.unmap;
            // Puts the letter's number in place of "#": for Z, "/UNMAP2:#" becomes "/UNMAP2:26".
            // The other two actions find the letter in the registry.
            if (unmap.back() == L'#')
                unmap = unmap.substr(0, unmap.size() - 1) + number;
            EXPECT_EQ(0, Run({L"/LOG", unmap}));
            EXPECT_EQ(L"", Definition(letter)) << out_.text_;
        }
    }
}

// A letter of an ordinary partition is never removed, also when extended or empty slots come first.
TEST_F(MappingTest, OrdinaryPartitionsPastExtendedSlotsKeepTheirLetters) {
    // Each number belongs to a partition of type 07. In the first image the slots are 05, 27, 07,
    // so 1 is the hidden partition, 2 the ordinary one in slot 3, and 3 the logical one.
    const struct {
        const wchar_t* image;
        int number;
    } cases[] = {{L"mbr_extended.img", 2},
                 {L"mbr_extended.img", 3},  // the logical partition inside the extended one
                 {L"mbr_gap_extended.img", 1},
                 {L"mbr_gap.img", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(c.image) + " " + std::to_string(c.number));
        UseImage(0, c.image);
        StandardWmi();
        platform_.wmiFollowsDefinitions = true;
        const wchar_t letter = HighestFreeLetter();
        const std::wstring target = L"\\Device\\Harddisk0\\Partition" + std::to_wstring(c.number);
        ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, (std::wstring(1, letter) + L":").c_str(), target.c_str()));
        EXPECT_EQ(0, Run({L"/LOG", L"/UNMAP2:" + std::to_wstring(letter - L'A' + 1)}));
        EXPECT_EQ(target, Definition(letter)) << out_.text_;
        // Removed before the next case, because WMI follows the definitions here and would
        // otherwise report this letter there as well.
        ASSERT_TRUE(DefineDosDeviceW(DDD_REMOVE_DEFINITION, (std::wstring(1, letter) + L":").c_str(), nullptr));
    }
}

}  // namespace
}  // namespace selkintest
