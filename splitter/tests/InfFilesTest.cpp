// Info and progress files as the profile API writes them, their readers' rules, and hash-file text.
#include <gtest/gtest.h>

#include <climits>

#include "InfFiles.h"
#include "TestImages.h"
#include "TestPaths.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// The two hashes use different characters so that a reader or writer which swapped them would fail
// the comparisons below.
const std::wstring kBase(64, L'a');
const std::wstring kPiece(64, L'b');

TEST(InfFiles, SplitInfoRoundTripInKeyOrder) {
    TempDir dir;
    std::wstring path = dir / L"p.tzr.inf";
    // Split count 3 and index 2 differ on purpose, since equal numbers would hide a mix-up of the
    // two arguments.
    ASSERT_EQ(1, WriteSplitInf(kBase, 3, 2, kPiece, path));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, &bytes));
    // ANSI text without a byte-order mark, keys in the written order.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE("\xFF\xFE", bytes.substr(0, 2));
    // The positions are compared as a chain. A missing key gives npos, the largest size_t, so a
    // missing a, b or c already breaks one of the "less than" tests; only d, the last in the
    // chain, needs its own check against npos.
    size_t a = bytes.find("BaseWimHash="), b = bytes.find("SplitDataHash="), c = bytes.find("SplitNum=3"),
           d = bytes.find("Index=2");
    EXPECT_EQ(0u, bytes.find("[SplitFileInfo]"));
    EXPECT_TRUE(a < b && b < c && c < d && d != std::string::npos) << bytes;

    int splitNum = 0, index = 0;
    std::wstring base, piece;
    ASSERT_EQ(1, ReadSplitInf(path, &splitNum, &index, &base, &piece));
    EXPECT_EQ(kBase, base);
    EXPECT_EQ(kPiece, piece);
    EXPECT_EQ(3, splitNum);
    EXPECT_EQ(2, index);

    EXPECT_EQ(0, WriteSplitInf(kBase, 3, 2, kPiece, L""));
    EXPECT_EQ(0, WriteSplitInf(L"", 3, 2, kPiece, dir / L"x.inf"));
}

// The outputs start at -1, so a value still at -1 after the call shows that the reader never
// stored that number.
TEST(InfFiles, SplitInfoReaderRules) {
    TempDir dir;
    struct Case {
        const char* text;
        int result;
        int splitNum;
        int index;
    };
    // Numbers follow C prefixes: 010 is octal and gives 8, 0x10 gives 16, and text with no digits
    // such as xy gives 0 yet still succeeds. A blank hash or a wrong section fails before either
    // number is stored. A missing Index fails after SplitNum was stored, so on a 0 result the
    // outputs may be partly filled and must not be used.
    const Case cases[] = {
        {"[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=b\r\nSplitNum=2\r\nIndex=010\r\n", 1, 2, 8},
        {"[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=b\r\nSplitNum=xy\r\nIndex=0x10\r\n", 1, 0, 16},
        {"[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=\r\nSplitNum=2\r\nIndex=1\r\n", 0, -1, -1},
        {"[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=b\r\nSplitNum=2\r\n", 0, 2, -1},
        {"[Other]\r\nBaseWimHash=a\r\nSplitDataHash=b\r\nSplitNum=2\r\nIndex=1\r\n", 0, -1, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(dir / L"t.inf", c.text));
        int splitNum = -1, index = -1;
        std::wstring base, piece;
        EXPECT_EQ(c.result, ReadSplitInf(dir / L"t.inf", &splitNum, &index, &base, &piece)) << c.text;
        EXPECT_EQ(c.splitNum, splitNum) << c.text;
        EXPECT_EQ(c.index, index) << c.text;
    }
    int splitNum = -1, index = -1;
    std::wstring base, piece;
    EXPECT_EQ(0, ReadSplitInf(dir / L"missing.inf", &splitNum, &index, &base, &piece));
}

// A number beyond an int is malformed in either reader, not clamped to the largest int (which would pass
// for the last piece of a set that large); the ends of the int range are read as they stand.
TEST(InfFiles, NumbersBeyondIntAreMalformed) {
    TempDir dir;
    const std::wstring path = dir / L"n.inf";
    struct Case {
        const char* number;
        int result;
        int value;  // read when the result is 1
    };
    // 4294967297 is 2^32 + 1, as are 0x100000001 and octal 040000000001, and would wrap to a
    // plausible 1 if cut to 32 bits. 18446744073709551617 is 2^64 + 1 and would do the same in
    // 64-bit arithmetic. Octal 020000000000 is 2^31, one past the largest int, while -0x80000000
    // is exactly INT_MIN and must pass.
    const Case cases[] = {
        {"4294967297", 0, 0},
        {"2147483648", 0, 0},
        {"-2147483649", 0, 0},
        {"0x100000001", 0, 0},
        {"040000000001", 0, 0},
        {"18446744073709551617", 0, 0},
        {"99999999999999999999999", 0, 0},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, INT_MIN},
        {"0x7FFFFFFF", 1, 2147483647},
        {"020000000000", 0, 0},
        {"-0x80000000", 1, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::string n = c.number;
        // The number in each numeric key of an info file and of a progress file, the other keys valid.
        struct Key {
            std::string text;
            // Lambdas without captures convert to this plain function pointer, which lets one loop
            // drive both readers. Each lambda routes the tested key into number and drops the
            // other outputs.
            int (*read)(const std::wstring& path, int* number);
        };
        const Key keys[] = {
            {"[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=b\r\nSplitNum=" + n + "\r\nIndex=1\r\n",
             [](const std::wstring& p, int* number) {
                 int index = 0;
                 std::wstring base, piece;
                 return ReadSplitInf(p, number, &index, &base, &piece);
             }},
            {"[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=b\r\nSplitNum=1\r\nIndex=" + n + "\r\n",
             [](const std::wstring& p, int* number) {
                 int splitNum = 0;
                 std::wstring base, piece;
                 return ReadSplitInf(p, &splitNum, number, &base, &piece);
             }},
            {"[MergeInfo]\r\nBaseWimHash=a\r\nSplitNum=" + n + "\r\nMergedIndex=1\r\n",
             [](const std::wstring& p, int* number) {
                 int merged = 0;
                 std::wstring base;
                 return ReadMergeInf(p, &base, number, &merged);
             }},
            {"[MergeInfo]\r\nBaseWimHash=a\r\nSplitNum=1\r\nMergedIndex=" + n + "\r\n",
             [](const std::wstring& p, int* number) {
                 int splitNum = 0;
                 std::wstring base;
                 return ReadMergeInf(p, &base, &splitNum, number);
             }},
        };
        for (const Key& key : keys) {
            ASSERT_TRUE(WriteFileBytes(path, key.text));
            int number = -1;
            EXPECT_EQ(c.result, key.read(path, &number)) << key.text;
            // The value is compared only on success; what a failed read leaves in number is not
            // pinned down here.
            if (c.result == 1) {
                EXPECT_EQ(c.value, number) << key.text;
            }
        }
    }
}

TEST(InfFiles, MergeProgressWritesOnlyGivenKeys) {
    TempDir dir;
    std::wstring path = dir / L"w.tmp.inf";
    std::wstring base;
    int splitNum = 0, merged = 0;
    // A number of -1 leaves its key out, so this file has SplitNum but no MergedIndex.
    ASSERT_EQ(1, WriteMergeInf(L"", path, 3, -1));
    EXPECT_EQ(0, ReadMergeInf(path, &base, &splitNum, &merged));  // no hash yet
    // SplitNum is not passed this time, yet 3 is read back below: each write updates the existing
    // file and keeps the keys it was not given.
    ASSERT_EQ(1, WriteMergeInf(kBase, path, -1, 1));
    ASSERT_EQ(1, ReadMergeInf(path, &base, &splitNum, &merged));
    EXPECT_EQ(kBase, base);
    EXPECT_EQ(3, splitNum);
    EXPECT_EQ(1, merged);
    // Only MergedIndex moves, from 1 to 2, as progress is recorded; the hash and the count must
    // survive from the earlier calls.
    ASSERT_EQ(1, WriteMergeInf(L"", path, -1, 2));
    ASSERT_EQ(1, ReadMergeInf(path, &base, &splitNum, &merged));
    EXPECT_EQ(kBase, base);
    EXPECT_EQ(3, splitNum);
    EXPECT_EQ(2, merged);
}

TEST(InfFiles, AnsiText) {
    EXPECT_EQ(L"abc", AnsiBytesToString(3, "abc"));
    // The count is an upper limit: conversion stops at the first NUL, so 5 bytes yield two
    // characters.
    EXPECT_EQ(L"ab", AnsiBytesToString(5, "ab\0cd"));
    EXPECT_EQ(L"", AnsiBytesToString(0, "abc"));
    EXPECT_EQ(L"", AnsiBytesToString(3, nullptr));
    // Line ends are kept, which matters for the last digest check below.
    EXPECT_EQ(L"ab\r\n", AnsiBytesToString(4, "ab\r\n"));
    EXPECT_EQ("0123abcdef", StringToAnsiBytes(L"0123abcdef"));
    // Digests match regardless of letter case, but length counts and nothing is trimmed, so text
    // read with its line end has to be stripped before it is compared.
    EXPECT_TRUE(SameDigest(L"ABCDEF01", L"abcdef01"));
    EXPECT_FALSE(SameDigest(L"abcdef01", L"abcdef0"));
    EXPECT_FALSE(SameDigest(L"abcdef01\r\n", L"abcdef01"));
}

}  // namespace
