// Split, check and merge on small images, with 4 KiB blocks and 16 KiB pieces given to the classes: every
// image shape, index ranges, refused outputs, damaged and foreign pieces, read-only pieces, and failures
// that must not leave a file that looks like success.
#include <gtest/gtest.h>

#include <algorithm>

#include "Check.h"
#include "FileIO.h"
#include "InfFiles.h"
#include "Log.h"
#include "Merge.h"
#include "PieceNaming.h"
#include "Split.h"
#include "TestImages.h"
#include "TestPaths.h"

using harlune_test::FilesIn;
using harlune_test::IniValue;
using harlune_test::PatternBytes;
using harlune_test::Sha256;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

constexpr DWORD kBlock = 4096;
constexpr unsigned long long kPiece = 16384;
using Names = std::vector<std::wstring>;

// An image in its own folder, a split folder and a merge folder.
class SmallImage : public ::testing::Test {
  protected:
    void Make(size_t size, unsigned seed = 1) {
        bytes_ = PatternBytes(size, seed);
        ASSERT_TRUE(WriteFileBytes(Image(), bytes_));
        ASSERT_TRUE(CreateDirectoryW(SplitDir().c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(MergeDir().c_str(), nullptr));
    }
    std::wstring Image() const { return dir_ / L"install.wim"; }
    std::wstring SplitDir() const { return dir_ / L"split"; }
    std::wstring MergeDir() const { return dir_ / L"merge"; }
    std::wstring HashFile() const { return SplitDir() + L"\\install.sha"; }
    std::wstring PiecePath(unsigned i) const { return MakeSplitFilePath(Image(), SplitDir(), i); }
    std::string Slice(unsigned i) const {
        return bytes_.substr(static_cast<size_t>((i - 1) * kPiece), static_cast<size_t>(kPiece));
    }
    unsigned Count() const { return static_cast<unsigned>((bytes_.size() + kPiece - 1) / kPiece); }

    int Split(std::vector<unsigned> indexes, bool withHashFile = true) {
        CSplit split(kBlock, kPiece);
        return split.DoSplit(Image(), indexes, SplitDir(), withHashFile ? HashFile() : L"");
    }
    int Merge(const std::wstring& piece) {
        CMerge merge(kBlock, kPiece);
        return merge.DoMerge(MergeDir(), piece);
    }
    int Check(const std::wstring& piece, const std::wstring& hashFile) {
        CCheck check(kBlock, kPiece);
        return check.DoCheck(hashFile, piece);
    }

    TempDir dir_;
    std::string bytes_;
};

// Every shape of image: split all, check every piece, merge them back in order.
class ImageShapes : public SmallImage, public ::testing::WithParamInterface<size_t> {};

TEST_P(ImageShapes, SplitCheckMergeRoundTrip) {
    Make(GetParam());
    ASSERT_EQ(0, Split({0}));
    const unsigned count = Count();
    const std::wstring whole = Sha256(bytes_);

    Names expected = {L"install.sha"};
    for (unsigned i = 1; i <= count; ++i) {
        std::wstring name = FileNameOf(PiecePath(i));
        expected.push_back(name);
        expected.push_back(name + L".inf");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, FilesIn(SplitDir()));

    std::string hashFile;
    ASSERT_TRUE(ReadFileBytes(HashFile(), &hashFile));
    EXPECT_EQ(testsupport::Wide2Utf8(whole) + std::string(1, '\0'), hashFile);

    for (unsigned i = 1; i <= count; ++i) {
        SCOPED_TRACE(i);
        std::string piece;
        ASSERT_TRUE(ReadFileBytes(PiecePath(i), &piece));
        EXPECT_TRUE(piece == Slice(i));
        std::wstring inf = MakeInfFilePath(PiecePath(i));
        EXPECT_EQ(whole, IniValue(inf, L"SplitFileInfo", L"BaseWimHash"));
        EXPECT_EQ(Sha256(Slice(i)), IniValue(inf, L"SplitFileInfo", L"SplitDataHash"));
        EXPECT_EQ(std::to_wstring(count), IniValue(inf, L"SplitFileInfo", L"SplitNum"));
        EXPECT_EQ(std::to_wstring(i), IniValue(inf, L"SplitFileInfo", L"Index"));
        EXPECT_EQ(i == count ? 1 : 0, Check(PiecePath(i), HashFile()));
    }
    for (unsigned i = 1; i <= count; ++i)
        EXPECT_EQ(i == count ? 1 : 0, Merge(PiecePath(i))) << i;
    std::string rebuilt;
    ASSERT_TRUE(ReadFileBytes(MergeDir() + L"\\install.wim", &rebuilt));
    EXPECT_TRUE(rebuilt == bytes_);
    EXPECT_EQ(Names{L"install.wim"}, FilesIn(MergeDir()));
}

// Exactly two pieces, one byte over, less than one block, blocks but not pieces, one piece, one block.
INSTANTIATE_TEST_SUITE_P(Sizes,
                         ImageShapes,
                         ::testing::Values(2 * kPiece,
                                           2 * kPiece + 1,
                                           100,
                                           kPiece + 2 * kBlock,
                                           kPiece,
                                           kBlock,
                                           kBlock + 1,
                                           3 * kPiece - 1));

TEST_F(SmallImage, OnlyTheRequestedPiecesYetTheWholeImageHash) {
    Make(4 * kPiece + 10);  // five pieces
    ASSERT_EQ(0, Split({2, 4}, false));
    EXPECT_EQ((Names{L"install.002", L"install.002.inf", L"install.003", L"install.003.inf", L"install.004",
                     L"install.004.inf"}),
              FilesIn(SplitDir()));
    ASSERT_EQ(0, Split({5}));
    EXPECT_TRUE(FileExists(PiecePath(5)));
    EXPECT_TRUE(FileExists(HashFile()));
    for (unsigned i = 2; i <= 5; ++i) {
        std::wstring inf = MakeInfFilePath(PiecePath(i));
        EXPECT_EQ(Sha256(bytes_), IniValue(inf, L"SplitFileInfo", L"BaseWimHash")) << i;
        EXPECT_EQ(L"5", IniValue(inf, L"SplitFileInfo", L"SplitNum")) << i;
    }
    EXPECT_EQ(1, Check(PiecePath(5), HashFile()));
    EXPECT_EQ(0, Check(PiecePath(3), HashFile()));
}

TEST_F(SmallImage, RefusalsBeforeAnythingIsWritten) {
    Make(2 * kPiece + 1);  // three pieces
    struct Case {
        std::vector<unsigned> indexes;
        int result;
    };
    const Case cases[] = {
        {{4}, kIndexOutOfRange}, {{2, 4}, kIndexOutOfRange},  {{0, 3}, kIndexOutOfRange},
        {{}, kInternalError},    {{1, 2, 3}, kInternalError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, Split(c.indexes)) << c.indexes.size();
    EXPECT_EQ(Names{}, FilesIn(SplitDir()));

    // An existing hash file, piece or info file: nothing new is created.
    for (const std::wstring& existing : {HashFile(), PiecePath(2), MakeInfFilePath(PiecePath(3))}) {
        ASSERT_TRUE(WriteFileBytes(existing, "old"));
        EXPECT_EQ(kOutputExists, Split({0}));
        EXPECT_EQ(Names{FileNameOf(existing)}, FilesIn(SplitDir()));
        ASSERT_TRUE(DeleteFileW(existing.c_str()));
    }

    CSplit split(kBlock, kPiece);
    EXPECT_EQ(kInputMissing, split.DoSplit(dir_ / L"missing.wim", {0}, SplitDir(), L""));
    EXPECT_EQ(kInputMissing, split.DoSplit(SplitDir(), {0}, MergeDir(), L""));  // a folder is no image
    EXPECT_EQ(kFolderMissing, split.DoSplit(Image(), {0}, dir_ / L"nowhere", L""));
    EXPECT_EQ(kNotAFolder, split.DoSplit(Image(), {0}, Image(), L""));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"empty.wim", ""));
    EXPECT_EQ(kImageEmpty, split.DoSplit(dir_ / L"empty.wim", {0}, SplitDir(), L""));
    EXPECT_EQ(kInternalError, split.DoSplit(L"", {0}, SplitDir(), L""));
    EXPECT_EQ(Names{}, FilesIn(SplitDir()));
    CSplit unevenBlocks(3000, kPiece);
    EXPECT_EQ(kInternalError, unevenBlocks.DoSplit(Image(), {0}, SplitDir(), L""));
}

TEST_F(SmallImage, VerificationFindsEveryDifference) {
    Make(2 * kPiece + 100);
    CSplit split(kBlock, kPiece);
    struct Case {
        std::string piece;
        unsigned long long offset;
        unsigned long long expected;
        int result;
    };
    std::string changed = Slice(2);
    changed[kPiece - 1] ^= 1;
    const Case cases[] = {
        {Slice(2), kPiece, kPiece, kSuccess},
        {Slice(3), 2 * kPiece, 100, kSuccess},
        {changed, kPiece, kPiece, kPieceDiffers},
        {Slice(2).substr(0, kPiece - 1), kPiece, kPiece, kPieceDiffers},  // short within a block
        {Slice(2).substr(0, kBlock), kPiece, kPiece, kPieceWrongSize},    // short by whole blocks
        {Slice(3) + "x", 2 * kPiece, 100, kPieceDiffers},
        {Slice(3) + std::string(kBlock, 'x'), 2 * kPiece, 100, kPieceDiffers},
        // Longer than the image by a whole block after an image end on a block boundary.
        {bytes_.substr(bytes_.size() - kBlock) + std::string(kBlock, 'x'), bytes_.size() - kBlock, kBlock,
         kPieceWrongSize},
        {Slice(2), kPiece, kPiece - 1, kPieceWrongSize},
    };
    // Whole blocks, and the half blocks of a verification that runs beside the hashing of the image.
    for (DWORD buffer : {DWORD{0}, kBlock / 2}) {
        for (const Case& c : cases) {
            ASSERT_TRUE(WriteFileBytes(dir_ / L"piece", c.piece));
            EXPECT_EQ(c.result, split.VerifyData(Image(), c.offset, c.expected, dir_ / L"piece", buffer))
                << c.piece.size() << " at " << c.offset << " buffer " << buffer;
        }
    }
    EXPECT_EQ(kOpenFailed, split.VerifyData(Image(), 0, 1, dir_ / L"missing"));
}

// A disk that takes the hash file's name but refuses its bytes.
class RefusingFile : public CFileIO {
  public:
    int Write(const void*, DWORD) override { return 0; }
};

TEST_F(SmallImage, HashFileIsNeverLeftHalfWritten) {
    Make(100);
    CSplit split(kBlock, kPiece);
    RefusingFile refusing;
    EXPECT_EQ(kWriteFailed, split.WriteBaseHash(HashFile(), std::wstring(64, L'a'), refusing));
    EXPECT_FALSE(FileExists(HashFile()));
    ASSERT_TRUE(WriteFileBytes(HashFile(), "someone else's"));
    EXPECT_EQ(kOpenFailed, split.WriteBaseHash(HashFile(), std::wstring(64, L'a')));
    std::string kept;
    ASSERT_TRUE(ReadFileBytes(HashFile(), &kept));
    EXPECT_EQ("someone else's", kept);  // a refused name is never deleted
    ASSERT_TRUE(DeleteFileW(HashFile().c_str()));

    // Through the split: a folder in the hash file's place fails the run with 907 before any piece.
    ASSERT_TRUE(CreateDirectoryW(HashFile().c_str(), nullptr));
    EXPECT_EQ(kHashFileWriteFailed, Split({0}));
    EXPECT_EQ(Names{L"install.sha"}, FilesIn(SplitDir()));
    EXPECT_FALSE(FileExists(HashFile()));
}

TEST_F(SmallImage, NoInfoFileForAPieceWhoseInfoFailed) {
    Make(kPiece + 1);
    // A folder in the way of piece 2's info file: piece 1 gets its info file, piece 2 none, and the hash
    // file is not written.
    std::wstring inf2 = MakeInfFilePath(PiecePath(2));
    ASSERT_TRUE(CreateDirectoryW(inf2.c_str(), nullptr));
    EXPECT_EQ(kInfoWriteFailed, Split({0}));
    EXPECT_EQ((Names{L"install.002", L"install.002.inf", L"install.tzr", L"install.tzr.inf"}), FilesIn(SplitDir()));
    EXPECT_FALSE(FileExists(inf2));
    EXPECT_FALSE(FileExists(HashFile()));
    EXPECT_EQ(L"1", IniValue(MakeInfFilePath(PiecePath(1)), L"SplitFileInfo", L"Index"));
}

// A split of three pieces and a second image of three pieces, for merge and check.
class SplitImages : public SmallImage {
  protected:
    void SetUp() override {
        Make(2 * kPiece + 500, 1);
        ASSERT_EQ(0, Split({0}));
        other_ = dir_ / L"other";
        ASSERT_TRUE(CreateDirectoryW(other_.c_str(), nullptr));
        otherBytes_ = PatternBytes(bytes_.size(), 2);
        ASSERT_TRUE(WriteFileBytes(other_ + L"\\install.wim", otherBytes_));
        CSplit split(kBlock, kPiece);
        ASSERT_EQ(0, split.DoSplit(other_ + L"\\install.wim", {0}, other_, other_ + L"\\install.sha"));
    }
    std::wstring OtherPiece(unsigned i) const { return MakeSplitFilePath(Image(), other_, i); }
    void ChangeByte(const std::wstring& path, size_t offset) {
        std::string data;
        ASSERT_TRUE(ReadFileBytes(path, &data));
        data[offset] ^= 0x40;
        ASSERT_TRUE(WriteFileBytes(path, data));
    }
    std::wstring Work() const { return MergeDir() + L"\\install.tmp"; }
    std::wstring Progress() const { return Work() + L".inf"; }
    std::wstring Rebuilt() const { return MergeDir() + L"\\install.wim"; }

    std::wstring other_;
    std::string otherBytes_;
};

TEST_F(SplitImages, MergeOutOfOrderTwiceAndForeign) {
    EXPECT_EQ(kMergeProgressMissing, Merge(PiecePath(2)));
    EXPECT_EQ(Names{}, FilesIn(MergeDir()));
    ASSERT_EQ(0, Merge(PiecePath(1)));
    EXPECT_EQ(kOutputExists, Merge(PiecePath(1)));
    EXPECT_EQ(kMergeOutOfOrder, Merge(PiecePath(3)));
    EXPECT_EQ(kMergeOtherImage, Merge(OtherPiece(2)));
    EXPECT_EQ(L"1", IniValue(Progress(), L"MergeInfo", L"MergedIndex"));
    ASSERT_EQ(0, Merge(PiecePath(2)));
    EXPECT_EQ(kMergeOutOfOrder, Merge(PiecePath(2)));
    ASSERT_EQ(1, Merge(PiecePath(3)));
    // The rebuilt image exists now: every further merge into this folder is refused.
    EXPECT_EQ(kOutputExists, Merge(PiecePath(1)));
    std::string rebuilt;
    ASSERT_TRUE(ReadFileBytes(Rebuilt(), &rebuilt));
    EXPECT_TRUE(rebuilt == bytes_);
}

TEST_F(SplitImages, MergeRefusesChangedPieces) {
    ChangeByte(PiecePath(1), 7);
    EXPECT_EQ(kMergePieceHashMismatch, Merge(PiecePath(1)));
    EXPECT_FALSE(FileExists(Progress()));
    EXPECT_TRUE(FileExists(Work()));  // kept for inspection, under its work name
    ChangeByte(PiecePath(1), 7);
    ASSERT_TRUE(DeleteFileW(Work().c_str()));
    ASSERT_EQ(0, Merge(PiecePath(1)));
    ChangeByte(PiecePath(2), kPiece - 1);
    EXPECT_EQ(kMergePieceHashMismatch, Merge(PiecePath(2)));
    EXPECT_EQ(L"1", IniValue(Progress(), L"MergeInfo", L"MergedIndex"));
    EXPECT_FALSE(FileExists(Rebuilt()));
}

TEST_F(SplitImages, ImageThatFailsTheFinalCheckKeepsItsWorkName) {
    ASSERT_EQ(0, Merge(PiecePath(1)));
    ASSERT_EQ(0, Merge(PiecePath(2)));
    ChangeByte(Work(), 3);  // damaged between runs, outside the piece that is appended next
    EXPECT_EQ(kMergeImageHashMismatch, Merge(PiecePath(3)));
    EXPECT_FALSE(FileExists(Rebuilt()));
    EXPECT_TRUE(FileExists(Work()));
}

TEST_F(SplitImages, MergeInputsAndFolders) {
    EXPECT_EQ(kInputMissing, Merge(SplitDir() + L"\\missing.tzr"));
    ASSERT_TRUE(DeleteFileW(MakeInfFilePath(PiecePath(1)).c_str()));
    EXPECT_EQ(kInputMissing, Merge(PiecePath(1)));
    ASSERT_TRUE(WriteFileBytes(MakeInfFilePath(PiecePath(1)), "[SplitFileInfo]\r\nBaseWimHash=a\r\n"));
    EXPECT_EQ(kInfoReadFailed, Merge(PiecePath(1)));
    CMerge merge(kBlock, kPiece);
    EXPECT_EQ(kFolderMissing, merge.DoMerge(dir_ / L"nowhere", PiecePath(2)));
    EXPECT_EQ(kNotAFolder, merge.DoMerge(Image(), PiecePath(2)));
    ASSERT_TRUE(WriteFileBytes(Rebuilt(), "x"));
    EXPECT_EQ(kOutputExists, merge.DoMerge(MergeDir(), PiecePath(2)));
    EXPECT_EQ(Names{L"install.wim"}, FilesIn(MergeDir()));
}

TEST_F(SplitImages, ReadOnlyPiecesFromADisc) {
    for (unsigned i = 1; i <= 3; ++i) {
        ASSERT_TRUE(SetFileAttributesW(PiecePath(i).c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(SetFileAttributesW(MakeInfFilePath(PiecePath(i)).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ASSERT_EQ(0, Merge(PiecePath(1)));
    EXPECT_FALSE(GetFileAttributesW(Work().c_str()) & FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(0, Merge(PiecePath(2)));
    ASSERT_EQ(1, Merge(PiecePath(3)));
    std::string rebuilt;
    ASSERT_TRUE(ReadFileBytes(Rebuilt(), &rebuilt));
    EXPECT_TRUE(rebuilt == bytes_);
    for (unsigned i = 1; i <= 3; ++i)
        EXPECT_EQ(i == 3 ? 1 : 0, Check(PiecePath(i), HashFile())) << i;
}

TEST_F(SplitImages, CheckHashFileForms) {
    const std::string digest = testsupport::Wide2Utf8(Sha256(bytes_));
    std::string upper = digest;
    for (char& c : upper)
        c = static_cast<char>(toupper(c));
    struct Case {
        std::string hashFile;
        int piece1;
        int piece3;
    };
    const Case cases[] = {
        {digest, 0, 1},
        {digest + std::string(1, '\0'), 0, 1},
        {upper, 0, 1},
        {digest + std::string(1024 - 64, '\0'), 0, 1},  // exactly 1024 bytes
        {digest + "\r\n", kCheckBaseHashMismatch, kCheckBaseHashMismatch},
        {"", kCheckBaseHashMismatch, kCheckBaseHashMismatch},
        {digest + std::string(1025 - 64, '\0'), kCheckHashFileTooLarge, kCheckHashFileTooLarge},
    };
    std::wstring hashFile = dir_ / L"test.sha";
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes(hashFile, c.hashFile));
        EXPECT_EQ(c.piece1, Check(PiecePath(1), hashFile)) << c.hashFile.size();
        EXPECT_EQ(c.piece3, Check(PiecePath(3), hashFile)) << c.hashFile.size();
    }
}

TEST_F(SplitImages, CheckFindsForeignSwappedAndChangedPieces) {
    // Another image's piece against this hash file: its own digest matches, the image does not.
    EXPECT_EQ(kCheckBaseHashMismatch, Check(OtherPiece(2), HashFile()));
    EXPECT_EQ(0, Check(OtherPiece(2), other_ + L"\\install.sha"));

    // Info files of pieces 1 and 2 swapped.
    std::wstring inf1 = MakeInfFilePath(PiecePath(1)), inf2 = MakeInfFilePath(PiecePath(2));
    ASSERT_TRUE(MoveFileW(inf1.c_str(), (inf1 + L".x").c_str()));
    ASSERT_TRUE(MoveFileW(inf2.c_str(), inf1.c_str()));
    ASSERT_TRUE(MoveFileW((inf1 + L".x").c_str(), inf2.c_str()));
    EXPECT_EQ(kCheckPieceHashMismatch, Check(PiecePath(1), HashFile()));
    EXPECT_EQ(kCheckPieceHashMismatch, Check(PiecePath(2), HashFile()));

    ChangeByte(PiecePath(3), 499);
    EXPECT_EQ(kCheckPieceHashMismatch, Check(PiecePath(3), HashFile()));

    EXPECT_EQ(kInputMissing, Check(SplitDir() + L"\\missing.003", HashFile()));
    EXPECT_EQ(kInputMissing, Check(PiecePath(3), dir_ / L"missing.sha"));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"lonely.003", "x"));
    EXPECT_EQ(kInputMissing, Check(dir_ / L"lonely.003", HashFile()));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"lonely.003.inf", "[SplitFileInfo]\r\nBaseWimHash=a\r\nSplitDataHash=\r\n"));
    EXPECT_EQ(kInfoReadFailed, Check(dir_ / L"lonely.003", HashFile()));
}

// Info-file numbers that no split writes: the check must not call such a piece the last one, and the merge
// must not wait for ever for a piece that does not exist.
TEST_F(SplitImages, ImpossiblePieceNumbersAreMalformed) {
    // Three pieces: two full ones and a short last one.
    struct Case {
        unsigned piece;
        const wchar_t* splitNum;
        const wchar_t* index;
        bool possible;
    };
    const Case cases[] = {
        {1, L"-1", L"-1", false},  // would read as "last piece"
        {1, L"3", L"0", false},
        {1, L"3", L"4", false},
        {3, L"3", L"-3", false},
        {2, L"2", L"3", false},
        {3, L"4", L"3", false},  // a short piece before the last
        {1, L"1", L"1", true},   // a full piece can be a whole image of its own
        {3, L"3", L"3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(std::to_wstring(c.piece) + L": " + c.splitNum + L"/" + c.index));
        const std::wstring inf = MakeInfFilePath(PiecePath(c.piece));
        std::string original;
        ASSERT_TRUE(ReadFileBytes(inf, &original));
        ASSERT_TRUE(WritePrivateProfileStringW(L"SplitFileInfo", L"SplitNum", c.splitNum, inf.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringW(L"SplitFileInfo", L"Index", c.index, inf.c_str()));
        EXPECT_EQ(c.possible ? 1 : kInfoReadFailed, Check(PiecePath(c.piece), HashFile()));
        if (!c.possible) {
            EXPECT_EQ(kInfoReadFailed, Merge(PiecePath(c.piece)));
            EXPECT_EQ(Names{}, FilesIn(MergeDir()));
        }
        ASSERT_TRUE(WriteFileBytes(inf, original));
    }
}

// A one-piece image whose info file claims two pieces: the merge would end with 0 and wait for ever.
TEST_F(SmallImage, OnePieceImageClaimingTwoPiecesIsMalformed) {
    Make(kPiece / 2);
    ASSERT_EQ(0, Split({0}));
    const std::wstring inf = MakeInfFilePath(PiecePath(1));
    ASSERT_TRUE(WritePrivateProfileStringW(L"SplitFileInfo", L"SplitNum", L"2", inf.c_str()));
    EXPECT_EQ(kInfoReadFailed, Check(PiecePath(1), HashFile()));
    EXPECT_EQ(kInfoReadFailed, Merge(PiecePath(1)));
    EXPECT_EQ(Names{}, FilesIn(MergeDir()));
}

TEST_F(SplitImages, ImpossibleProgressNumbersAreMalformed) {
    ASSERT_EQ(0, Merge(PiecePath(1)));
    for (const wchar_t* merged : {L"0", L"-1", L"4"}) {
        SCOPED_TRACE(testsupport::Wide2Utf8(merged));
        ASSERT_TRUE(WritePrivateProfileStringW(L"MergeInfo", L"MergedIndex", merged, Progress().c_str()));
        EXPECT_EQ(kInfoReadFailed, Merge(PiecePath(2)));
    }
    ASSERT_TRUE(WritePrivateProfileStringW(L"MergeInfo", L"MergedIndex", L"1", Progress().c_str()));
    EXPECT_EQ(0, Merge(PiecePath(2)));
}

TEST_F(SmallImage, HashFileFolderIsCheckedBeforeAnyPiece) {
    Make(kPiece + 1);
    CSplit split(kBlock, kPiece);
    EXPECT_EQ(kFolderMissing, split.DoSplit(Image(), {0}, SplitDir(), dir_ / L"nowhere\\install.sha"));
    EXPECT_EQ(kNotAFolder, split.DoSplit(Image(), {0}, SplitDir(), Image() + L"\\install.sha"));
    EXPECT_EQ(Names{}, FilesIn(SplitDir()));
    EXPECT_EQ(0, split.DoSplit(Image(), {0}, SplitDir(), dir_ / L"install.sha"));
}

// The verification of the written pieces runs on its own thread while the rest of the image is hashed;
// its lines still follow the image's digest, as the work reads in order.
TEST_F(SmallImage, LogLinesOfABackgroundVerificationFollowTheImageDigest) {
    Make(64 * kPiece + 9);  // the pieces asked for end long before the image does
    g_logFilePath = dir_ / L"split.log";
    g_logProgramName = L"Harlune";
    g_logLevel = kLogNormal;
    const int result = Split({1, 2});
    g_logFilePath.clear();
    ASSERT_EQ(0, result);
    Names numbers;
    for (const auto& line : harlune_test::LogLines(dir_ / L"split.log"))
        numbers.push_back(harlune_test::LogMessage(line).substr(0, 8));
    EXPECT_EQ((Names{L"Split014", L"Split021", L"Split022", L"Split023", L"Split014", L"Split021", L"Split022",
                     L"Split023", L"Split025", L"Split027", L"Split029", L"Split027", L"Split029"}),
              numbers);
}

}  // namespace
