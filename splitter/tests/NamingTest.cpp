// Piece, info, work and rebuilt-image names as the splitter writes them and the wizard's planner predicts.
#include <gtest/gtest.h>

#include "PieceNaming.h"

namespace {

// Pins the exact strings that the naming functions return. The tests hand in literal paths, so no
// file or folder needs to exist. Results are passed from one function to the next: an image path
// gives a piece path, and a piece path gives the info file's name and the names used for merging.
// Input that can't give a usable path comes back as an empty string.
TEST(PieceNaming, PieceNamesByIndex) {
    struct Case {
        const wchar_t* image;
        unsigned index;
        const wchar_t* piece;
    };
    const Case cases[] = {
        {L"C:\\data\\install.wim", 1, L"D:\\out\\install.tzr"},
        {L"C:\\data\\install.wim", 2, L"D:\\out\\install.002"},
        {L"C:\\data\\install.wim", 10, L"D:\\out\\install.010"},
        {L"C:\\data\\install.wim", 999, L"D:\\out\\install.999"},
        {L"C:\\data\\install.wim", 1000, L"D:\\out\\install.1000"},
        {L"C:\\data\\my.image.wim", 1, L"D:\\out\\my.image.tzr"},
        {L"C:\\data\\noext", 1, L"D:\\out\\noext.tzr"},
        {L"C:\\da.ta\\noext", 3, L"D:\\out\\noext.003"},
        {L"install.wim", 2, L"D:\\out\\install.002"},
    };
    for (const Case& c : cases) {
        // The image's last extension makes way for one built from the index: 1 gives .tzr, and
        // other numbers are padded to at least three digits, so 10 gives .010 and 1000 gives
        // .1000.
        EXPECT_EQ(c.piece, MakeSplitFilePath(c.image, L"D:\\out", c.index)) << c.image << " " << c.index;
    }
    // A folder that already ends in a backslash gets no second one.
    EXPECT_EQ(L"D:\\out\\install.tzr", MakeSplitFilePath(L"C:\\install.wim", L"D:\\out\\", 1));
    // The folder is joined as it is: made full before, never resolved here without the current folder.
    EXPECT_EQ(L"D:\\out\\..\\install.tzr", MakeSplitFilePath(L"C:\\install.wim", L"D:\\out\\..", 1));
    EXPECT_EQ(L"..\\..\\install.tzr", MakeSplitFilePath(L"C:\\install.wim", L"..\\..", 1));
    // A backslash after a bare drive would turn its current folder into its root.
    EXPECT_EQ(L"V:install.tzr", MakeSplitFilePath(L"C:\\install.wim", L"V:", 1));
    EXPECT_EQ(L"D:\\out\\install.tzr.inf", MakeInfFilePath(MakeSplitFilePath(L"C:\\install.wim", L"D:\\out", 1)));
    EXPECT_EQ(L"D:\\out\\install.1000.inf", MakeInfFilePath(L"D:\\out\\install.1000"));
}

TEST(PieceNaming, UnusableInputsGiveEmptyNames) {
    EXPECT_EQ(L"", MakeSplitFilePath(L"", L"D:\\out", 1));
    EXPECT_EQ(L"", MakeSplitFilePath(L"C:\\data\\", L"D:\\out", 1));
    EXPECT_EQ(L"", MakeSplitFilePath(L"C:\\install.wim", L"", 1));
    EXPECT_EQ(L"", MakeInfFilePath(L""));
    EXPECT_EQ(L"", MakeMergeFilePath(L"", L"D:\\m", true));
    EXPECT_EQ(L"", MakeMergeFilePath(L"C:\\p\\", L"D:\\m", false));
    // A folder that leaves no room for the name within MAX_PATH: no truncated path.
    std::wstring longFolder = L"D:\\" + std::wstring(250, L'f');
    // The folder has 3 + 250 = 253 characters; a backslash and the 11 of install.002 make 265,
    // over the 260 of MAX_PATH.
    EXPECT_EQ(L"", MakeSplitFilePath(L"C:\\install.wim", longFolder, 2));
    EXPECT_EQ(L"", MakeMergeFilePath(L"C:\\install.002", longFolder, true));
    EXPECT_EQ(L"", RenameExtension(std::wstring(258, L'a'), L".tzr"));
}

TEST(PieceNaming, MergeNamesAreTheSameForEveryPiece) {
    // Folder and extension differ but the base name doesn't, so each piece leads to the same work
    // file.
    for (const wchar_t* piece : {L"E:\\install.tzr", L"E:\\install.002", L"F:\\x\\install.1000"}) {
        EXPECT_EQ(L"D:\\m\\install.tmp", MakeMergeFilePath(piece, L"D:\\m", true)) << piece;
        EXPECT_EQ(L"D:\\m\\install.tmp.inf", MakeInfFilePath(MakeMergeFilePath(piece, L"D:\\m", true))) << piece;
        EXPECT_EQ(L"D:\\m\\install.wim", MakeMergeFilePath(piece, L"D:\\m", false)) << piece;
    }
    // Whatever the image was called before, the rebuilt one ends in ".wim".
    EXPECT_EQ(L"D:\\m\\disk.wim", MakeMergeFilePath(MakeSplitFilePath(L"C:\\disk.img", L"E:\\", 2), L"D:\\m", false));
}

TEST(PieceNaming, RenameExtensionLooksOnlyAtTheFinalComponent) {
    EXPECT_EQ(L"C:\\a.b\\c.x", RenameExtension(L"C:\\a.b\\c", L".x"));
    EXPECT_EQ(L"C:\\a.b\\c.d.x", RenameExtension(L"C:\\a.b\\c.d.e", L".x"));
    // A final dot counts as an empty extension and is replaced.
    EXPECT_EQ(L"c.x", RenameExtension(L"c.", L".x"));
    EXPECT_EQ(L"C:\\a\\b", FileNameOf(L"C:\\a\\b").empty() ? L"" : L"C:\\a\\b");
    EXPECT_EQ(L"b.wim", FileNameOf(L"C:\\a/b.wim"));
}

}  // namespace
