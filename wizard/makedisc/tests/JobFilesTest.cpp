// The disc info file and the burn file list of every kind of disc, compared byte for byte with what the
// burning engine is to read; exclusions, empty folders, the size limits and unreadable lists.
#include <gtest/gtest.h>
#include <windows.h>

#include "BoxWatcher.h"
#include "LogReader.h"
#include "MakeDiscFixture.h"
#include "core/ini/Settings.h"
#include "winutil/Handles.h"

using namespace discsettest;
using namespace makedisctest;

namespace {

// Each test builds a tree below data_, has the job file written to dir_ and compares its bytes. A
// list line is the source path, a tab, the path on the disc from its root, and a line end:
// sub\b.bin gives the full path, a tab and \sub\b.bin. An empty line closes the list. Comparing
// whole files also fixes the encoding, the line ends and the order of the entries.
class JobFiles : public MakeDiscTest {
  protected:
    void SetUp() override {
        MakeDiscTest::SetUp();
        data_ = dir_ / L"data";
        list_ = dir_ / L"list.tmp";
        ASSERT_TRUE(MakeFolder(data_));
    }
    std::wstring D(const std::wstring& relative) const { return data_ + L"\\" + relative; }
    // One list line for a path below the data folder.
    std::wstring Line(const std::wstring& relative) const { return D(relative) + L"\t\\" + relative + L"\r\n"; }

    std::wstring data_;
    std::wstring list_;
};

TEST_F(JobFiles, DiscInfoFileOfEveryKind) {
    // The sections that are the same for every kind of disc; "Disc A" is the name FilesDisc gives
    // the disc, and it comes back in the log lines of the next test.
    const std::wstring head =
        L"[MainUI]\r\nWndTitle=Recovery Maker\r\n[ProgressUI]\r\nTitle=Recovery Maker\r\n[WriteInfo]\r\nTitle=Disc "
        L"A\r\n";
    // Only written into the file as the value of WriteData, so its text must come out unchanged.
    const std::wstring listPath = L"C:\\Temp\\QVZ2.tmp";
    struct Case {
        const char* name;
        int kind;
        int discType;
        std::wstring label;
        std::wstring expected;
    };
    // WritingType follows the kind, except that an Image disc is written as Files. Only
    // Files_Bootable gets the BootImg and BootImgType lines, between WriteData and ODD. An empty
    // label drops the VolumeLabel line but not the [Option] line above it.
    const Case cases[] = {
        {"ISO on DVD1", TaskType_ISO, DVD1, L"RECOVERY",
         head + L"WritingType=ISO\r\nWriteData=" + listPath +
             L"\r\nODD=D:\\\r\nDisc=DVD_1\r\nWritingSpeed=2\r\n[Option]\r\nVolumeLabel=RECOVERY\r\n"},
        {"Image writes Files", TaskType_Image, DVD2, L"RECOVERY",
         head + L"WritingType=Files\r\nWriteData=" + listPath +
             L"\r\nODD=D:\\\r\nDisc=DVD_2\r\nWritingSpeed=2\r\n[Option]\r\nVolumeLabel=RECOVERY\r\n"},
        {"Files with no label keeps the section line", TaskType_Files, BD1, L"",
         head + L"WritingType=Files\r\nWriteData=" + listPath +
             L"\r\nODD=D:\\\r\nDisc=BD_1\r\nWritingSpeed=2\r\n[Option]\r\n"},
        {"Files_Bootable names its boot image", TaskType_Files_Bootable, BD4, L"BOOT 1",
         head + L"WritingType=Files_Bootable\r\nWriteData=" + listPath +
             L"\r\nBootImg=C:\\Boot\\etfsboot.img\r\nBootImgType=5\r\nODD=D:\\\r\nDisc=BD_4\r\nWritingSpeed=2\r\n"
             L"[Option]\r\nVolumeLabel=BOOT 1\r\n"},
        {"BD2 and BD3 names", TaskType_Files, BD2, L"X",
         head + L"WritingType=Files\r\nWriteData=" + listPath +
             L"\r\nODD=D:\\\r\nDisc=BD_2\r\nWritingSpeed=2\r\n[Option]\r\nVolumeLabel=X\r\n"},
        {"BD3", TaskType_Files, BD3, L"X",
         head + L"WritingType=Files\r\nWriteData=" + listPath +
             L"\r\nODD=D:\\\r\nDisc=BD_3\r\nWritingSpeed=2\r\n[Option]\r\nVolumeLabel=X\r\n"},
    };
    for (const Case& c : cases) {
        DiscData disc = FilesDisc(data_, c.kind);
        disc.VolumeLabel = c.label;
        // Set for every kind, so that the rows without boot lines show that these values are left
        // out for the other kinds, not merely missing from the disc.
        disc.BootImg = L"C:\\Boot\\etfsboot.img";
        disc.BootImgType = 5;
        const std::wstring info = dir_ / L"info.tmp";
        ASSERT_TRUE(MkDiscDlg::CreateDiscInfoFile(info, L"D:\\", c.discType, listPath, disc)) << c.name;
        EXPECT_EQ(JobBytes(c.expected), ReadBytes(info)) << c.name;
    }
}

TEST_F(JobFiles, DiscInfoFileRefusesValuesOutOfRange) {
    struct Case {
        const char* name;
        int kind;
        int bootImgType;
        int discType;
        std::wstring logged;
    };
    // Each row has one value out of range and the others valid, so the log line tells which check
    // refused it. Boot image type 6 is the first one refused, as the test above has 5 accepted.
    // The kind -1 is logged as the unsigned number with the same bits, 0xffffffff.
    const Case cases[] = {
        {"kind", 4, 0, DVD1, L"0x00000004"},
        {"negative kind", -1, 0, DVD1, L"0xffffffff"},
        {"boot image type", TaskType_Files_Bootable, 6, DVD1, L"0x00000006, Disc A"},
        {"disc type", TaskType_Files, 0, 6, L"0x00000006, Disc A"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, as the check below expects exactly one line.
        logring::ResetRing();
        DiscData disc = FilesDisc(data_, c.kind);
        disc.BootImgType = c.bootImgType;
        EXPECT_FALSE(MkDiscDlg::CreateDiscInfoFile(dir_ / L"info.tmp", L"D:\\", c.discType, list_, disc)) << c.name;
        EXPECT_EQ(std::vector<std::wstring>{c.logged}, LoggedMessages(L"MkDiscDlg::CreateDiscInfoFile")) << c.name;
    }
    // A boot image type out of range matters only for a bootable disc.
    DiscData files = FilesDisc(data_);
    files.BootImgType = 100;
    EXPECT_TRUE(MkDiscDlg::CreateDiscInfoFile(dir_ / L"info.tmp", L"D:\\", DVD1, list_, files));
    // A folder in the way of the file.
    ASSERT_TRUE(MakeFolder(dir_ / L"in-the-way"));
    // A folder cannot be opened as a file to write, so creating the file itself fails here
    // although every value is valid.
    EXPECT_FALSE(MkDiscDlg::CreateDiscInfoFile(dir_ / L"in-the-way", L"D:\\", DVD1, list_, files));
}

TEST_F(JobFiles, FilesListWithExclusionsAndEmptyFolders) {
    ASSERT_TRUE(MakeFile(D(L"a.txt"), "abc"));
    ASSERT_TRUE(MakeFolder(D(L"allgone")));
    // The only file of this folder is excluded by the general list. The folder then has nothing
    // left to write and is not listed, unlike "empty" below, which was empty from the start and
    // gets a line of its own.
    ASSERT_TRUE(MakeFile(D(L"allgone\\only.txt"), "x"));
    ASSERT_TRUE(MakeFolder(D(L"empty")));
    ASSERT_TRUE(MakeFolder(D(L"skip")));
    ASSERT_TRUE(MakeFile(D(L"skip\\x.txt"), "x"));
    // An empty folder inside an excluded one: the exclusion covers everything below it, so it gets
    // no line either.
    ASSERT_TRUE(MakeFolder(D(L"skip\\inner")));
    ASSERT_TRUE(MakeFolder(D(L"sub")));
    ASSERT_TRUE(MakeFile(D(L"sub\\b.bin"), "12345"));
    ASSERT_TRUE(MakeFolder(D(L"sub\\deeper")));
    // A file of no bytes is still a file and is listed; a check on the size must not drop it.
    ASSERT_TRUE(MakeFile(D(L"sub\\deeper\\c.dat"), ""));
    ASSERT_TRUE(MakeFile(D(L"sub\\secret.txt"), "s"));
    ASSERT_TRUE(MakeFile(dir_ / L"boot.img", "bootimage"));
    // General list: a folder in another case, a name's prefix only (no match), a file of the folder above.
    SetGeneralList({L"  \"" + dir_.Path() + L"\\DATA\\SKIP\"", D(L"su"), D(L"allgone\\ONLY.TXT"), dir_ / L"boot.img"});
    // The disc's own list is used together with the general one, and its entries match in any case
    // too: "Secret.txt" here excludes secret.txt.
    ASSERT_TRUE(WriteIni(dir_ / L"own.ini", {D(L"sub\\Secret.txt")}));

    // What is left of the tree, with files and folders mixed in the order of their names and a
    // folder's contents in the folder's place. "sub" is still here although the general list names
    // "su", as an entry must match a whole name. The entry with leading blanks, quotes and
    // capitals did take "skip" out.
    const std::string expected =
        JobBytes(Line(L"a.txt") + Line(L"empty") + Line(L"sub\\b.bin") + Line(L"sub\\deeper\\c.dat") + L"\r\n");
    struct Case {
        const char* name;
        int kind;
        std::wstring folder;
    };
    // All rows share one expected text. With the trailing backslash kept, every path would have
    // two separators after the folder and differ from it.
    const Case cases[] = {
        {"Files", TaskType_Files, data_},
        {"a trailing backslash changes nothing", TaskType_Files, data_ + L"\\"},
        {"Files_Bootable does not list its boot image", TaskType_Files_Bootable, data_},
    };
    for (const Case& c : cases) {
        DiscData disc = FilesDisc(c.folder, c.kind);
        disc.ExclusionList = dir_ / L"own.ini";
        disc.BootImg = dir_ / L"boot.img";
        disc.BootImgType = 0;
        ASSERT_TRUE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", disc)) << c.name;
        EXPECT_EQ(expected, ReadBytes(list_)) << c.name;
    }

    // Without the disc's own list the secret file is written; a missing own list is an empty one.
    DiscData disc = FilesDisc(data_);
    // No list named and a list that is not there give the same result. The general list still
    // applies in both runs: "skip" and "allgone" stay out while secret.txt comes in.
    for (const std::wstring& own : {std::wstring(), dir_ / L"absent.ini"}) {
        disc.ExclusionList = own;
        ASSERT_TRUE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", disc));
        EXPECT_EQ(JobBytes(Line(L"a.txt") + Line(L"empty") + Line(L"sub\\b.bin") + Line(L"sub\\deeper\\c.dat") +
                           Line(L"sub\\secret.txt") + L"\r\n"),
                  ReadBytes(list_));
    }
}

TEST_F(JobFiles, EmptyDataFolderGivesTheMarkAndTheClosingLineOnly) {
    ASSERT_TRUE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", FilesDisc(data_)));
    // The byte order mark FF FE, then the closing line as 0D 00 0A 00. The length is given because
    // the text holds zero bytes: without it the string would end after three bytes. The data
    // folder itself gets no line for being empty.
    EXPECT_EQ(std::string("\xFF\xFE\r\0\n\0", 6), ReadBytes(list_));
}

TEST_F(JobFiles, FilesDiscSizeAtAndOverTheWritableSize) {
    // Makes the writable size 1048576 bytes, the limit that the rows below are built around.
    g_ActOptclDiscData.DVD2_Size = 1;  // MiB
    const ULONGLONG limit = 1048576;
    struct Case {
        const char* name;
        int kind;
        ULONGLONG fileSize;
        ULONGLONG bootSize;
        bool fits;
    };
    // The boot image adds to the files: 1048476 + 100 is exactly 1048576 and fits, while 1048476 +
    // 101 is one byte over. Both rows that do not fit come to 1048577, so one expected log text
    // serves them both.
    const Case cases[] = {
        {"files exactly at the limit", TaskType_Files, limit, 0, true},
        {"one byte over", TaskType_Files, limit + 1, 0, false},
        {"boot image fills it exactly", TaskType_Files_Bootable, limit - 100, 100, true},
        {"boot image one byte over", TaskType_Files_Bootable, limit - 100, 101, false},
    };
    for (const Case& c : cases) {
        logring::ResetRing();
        // The file has its size without the data being written. Every row uses the same name, so
        // the folder holds one file at a time.
        ASSERT_TRUE(MakeSparseFile(D(L"big.bin"), c.fileSize));
        ASSERT_TRUE(MakeFile(dir_ / L"boot.img", std::string(static_cast<size_t>(c.bootSize), 'b')));
        DiscData disc = FilesDisc(data_, c.kind);
        disc.BootImg = dir_ / L"boot.img";
        disc.BootImgType = 1;
        if (!c.fits)
            testsupport::OwnBoxes().Expect({IDOK});
        EXPECT_EQ(c.fits, MkDiscDlg::CreateBrnFileListFile(list_, DVD2, L"Action.ini", disc)) << c.name;
        const std::vector<testsupport::SeenBox> boxes = testsupport::OwnBoxes().Take();
        if (c.fits) {
            EXPECT_TRUE(boxes.empty()) << c.name;
            // Only the folder's file is listed, also in the bootable row: a boot image outside the
            // folder counts towards the size but gets no line.
            EXPECT_EQ(JobBytes(Line(L"big.bin") + L"\r\n"), ReadBytes(list_)) << c.name;
            continue;
        }
        // Must be an ASSERT, as the next lines read the first box.
        ASSERT_EQ(1u, boxes.size()) << c.name;
        EXPECT_EQ(L"Brenlow", boxes[0].caption);
        EXPECT_EQ(L"The total size of files in the specified folder is over the writable size of the disc.",
                  boxes[0].text);
        // The limit and then the total, each as high and low half: 1048576 is 0x00100000 and
        // 1048577 is 0x00100001.
        EXPECT_EQ((std::vector<std::wstring>{L"0x00000000, 0x00100000", L"0x00000000, 0x00100001"}),
                  LoggedMessages(L"MkDiscDlg::CreateBrnFileListFile"))
            << c.name;
    }
}

// A boot image among the folder's files is written once, as one of them, so it counts once; excluded from
// the folder it still counts, as the engine writes it all the same.
TEST_F(JobFiles, ABootImageInsideTheDataFolderCountsOnce) {
    g_ActOptclDiscData.DVD2_Size = 1;  // MiB
    const ULONGLONG limit = 1048576;
    const ULONGLONG boot = 1000;
    // "boot" holds the second image, and "sub" takes the large file and serves as the step that
    // the path with ".." goes through.
    ASSERT_TRUE(MakeFolder(D(L"boot")) && MakeFolder(D(L"sub")));
    ASSERT_TRUE(MakeFile(D(L"boot.img"), std::string(static_cast<size_t>(boot), 'b')));
    ASSERT_TRUE(MakeFile(D(L"boot\\etfs.img"), std::string(static_cast<size_t>(boot), 'e')));
    struct Case {
        const char* name;
        std::wstring bootImg;
        std::vector<std::wstring> excluded;
        ULONGLONG otherFiles;  // besides the two images
        bool fits;
        std::wstring lines;  // the list when it fits
    };
    const std::wstring both = Line(L"boot\\etfs.img") + Line(L"boot.img");
    // Both images have 1000 bytes, so the other file gets 1048576 - 2000 = 1046576. With the boot
    // image in the folder the three sum to exactly 1048576; counting it twice would make 1049576
    // and fail. Excluded, it leaves 1047576 in the folder and adds its own 1000 again, the same
    // total. The row with capitals and ".." shows that the image is recognized by the file its
    // path leads to, not by its spelling.
    const Case cases[] = {
        {"in the folder, filling the disc", D(L"boot.img"), {}, limit - 2 * boot, true, both},
        {"in the folder, one byte over", D(L"boot.img"), {}, limit - 2 * boot + 1, false, L""},
        {"in a subfolder", D(L"boot\\etfs.img"), {}, limit - 2 * boot, true, both},
        {"spelled in another case, through a parent step",
         data_ + L"\\sub\\..\\BOOT.IMG",
         {},
         limit - 2 * boot,
         true,
         both},
        {"excluded from the folder, filling the disc",
         D(L"boot.img"),
         {D(L"boot.img")},
         limit - 2 * boot,
         true,
         Line(L"boot\\etfs.img")},
        {"excluded, one byte over", D(L"boot.img"), {D(L"boot.img")}, limit - 2 * boot + 1, false, L""},
        {"its folder excluded, one byte over", D(L"boot\\etfs.img"), {D(L"BOOT")}, limit - 2 * boot + 1, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logring::ResetRing();
        // Written for every row, also with no entries: the general list must exist, and a row must
        // not depend on what the one before excluded.
        SetGeneralList(c.excluded);
        ASSERT_TRUE(MakeSparseFile(D(L"sub\\big.bin"), c.otherFiles));
        DiscData disc = FilesDisc(data_, TaskType_Files_Bootable);
        disc.BootImg = c.bootImg;
        disc.BootImgType = 1;
        if (!c.fits)
            testsupport::OwnBoxes().Expect({IDOK});
        EXPECT_EQ(c.fits, MkDiscDlg::CreateBrnFileListFile(list_, DVD2, L"Action.ini", disc));
        EXPECT_EQ(c.fits ? 0u : 1u, testsupport::OwnBoxes().Take().size());
        if (c.fits) {
            // The excluded image has no line here although its bytes were counted. "boot" sorts
            // before "boot.img", so the image in the subfolder comes first.
            EXPECT_EQ(JobBytes(c.lines + Line(L"sub\\big.bin") + L"\r\n"), ReadBytes(list_));
        }
    }
}

// The boot image's place below the data folder, spelt as the walk spells the folder's files: a drive's root
// keeps its one separator, a deeper folder gets one before the names below it.
TEST(JobFilesWalk, APathBelowTheDataFolderIsSpeltAsTheWalkSpellsIt) {
    // A plain TEST without the fixture: the paths are made up, and the folder's long path is
    // handed in, so the result does not depend on the disks of the machine.
    struct Case {
        const char* name;
        std::wstring folder;
        std::wstring root;  // the folder's full long path
        std::wstring path;
        std::wstring walked;  // empty: not below the folder
    };
    // The part of the path below root is put behind the folder as it was given. For c:\DATA~1 with
    // the root C:\Data, the path C:\DATA\Boot.img matches in any case, leaves Boot.img and gives
    // c:\DATA~1\Boot.img. The bare drive "C:" gets the separator it lacks, while "C:\" must not
    // get a second one.
    const Case cases[] = {
        {"at a drive's root", L"C:\\", L"C:\\", L"C:\\boot.img", L"C:\\boot.img"},
        {"below a drive's root", L"C:\\", L"C:\\", L"C:\\boot\\etfs.img", L"C:\\boot\\etfs.img"},
        {"a bare drive is its root", L"C:", L"C:\\", L"C:\\boot.img", L"C:\\boot.img"},
        {"in a deeper folder", L"C:\\data", L"C:\\data", L"C:\\data\\boot.img", L"C:\\data\\boot.img"},
        {"below a deeper folder", L"C:\\data", L"C:\\data", L"C:\\data\\sub\\boot.img", L"C:\\data\\sub\\boot.img"},
        {"the folder as given, the names as found", L"c:\\DATA~1", L"C:\\Data", L"C:\\DATA\\Boot.img",
         L"c:\\DATA~1\\Boot.img"},
        {"beside it, under a longer name", L"C:\\data", L"C:\\data", L"C:\\database\\boot.img", L""},
        {"the folder itself", L"C:\\data", L"C:\\data", L"C:\\data\\", L""},
        {"another drive", L"C:\\", L"C:\\", L"D:\\boot.img", L""},
        {"a folder that cannot be named", L"C:\\data", L"", L"C:\\data\\boot.img", L""},
    };
    // The rows with an empty result keep a match on the first letters alone out: C:\database
    // begins with C:\data, but the next character is no separator. The folder itself has no name
    // below it, and without a known root nothing can be said to lie below.
    for (const Case& c : cases)
        EXPECT_EQ(c.walked, MkDiscDlg::WalkedPath(c.folder, c.root, c.path)) << c.name;
}

TEST_F(JobFiles, AListThatCannotBeReadFailsTheDisc) {
    ASSERT_TRUE(MakeFile(D(L"secret.txt"), "s"));
    DiscData disc = FilesDisc(data_);
    disc.ExclusionList = dir_ / L"own.ini";
    ASSERT_TRUE(WriteIni(disc.ExclusionList, {D(L"secret.txt")}));
    {
        // Share mode 0 makes every other open fail while the handle lives. The list is there but
        // cannot be read, which is different from a missing own list: that one counts as empty.
        handles::UniqueFile lock(CreateFileW(disc.ExclusionList.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", disc));
    }
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"MkDiscDlg::CreateBrnFileListFile"));
    // Taking the unreadable list for an empty one would have put secret.txt on the disc. The name
    // is searched for as UTF-16, as the list is written in it.
    EXPECT_EQ(std::string::npos, ReadBytes(list_).find(Utf16Le(L"secret")));

    // The general list is required.
    logring::ResetRing();
    RemoveGeneralList();
    // With no own list named, the missing general list is the only thing left that can make the
    // call fail.
    disc.ExclusionList.clear();
    EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", disc));
    EXPECT_EQ(std::vector<std::wstring>{L""}, LoggedMessages(L"MkDiscDlg::CreateBrnFileListFile"));
}

TEST_F(JobFiles, IsoListNamesTheFirstImageWithNoDestination) {
    g_ActOptclDiscData.BD1_Size = 1;
    // Exactly the writable size. The one byte of b.iso beside it would take the sum over the
    // limit, so the success below shows that only the listed image is counted.
    ASSERT_TRUE(MakeSparseFile(D(L"a.iso"), 1048576));
    ASSERT_TRUE(MakeFile(D(L"b.iso"), "b"));
    ASSERT_TRUE(MakeFile(D(L"readme.txt"), "r"));
    const DiscData disc = FilesDisc(data_ + L"\\", TaskType_ISO);
    ASSERT_TRUE(MkDiscDlg::CreateBrnFileListFile(list_, BD1, L"Action.ini", disc));
    // The tab stays though the path on the disc is empty; the second line end is the closing line.
    // The folder was given with a trailing backslash, which is not doubled in the path.
    EXPECT_EQ(JobBytes(D(L"a.iso") + L"\t\r\n\r\n"), ReadBytes(list_));

    // One byte over the disc.
    ASSERT_TRUE(MakeSparseFile(D(L"a.iso"), 1048577));
    testsupport::OwnBoxes().Expect({IDOK});
    EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list_, BD1, L"Action.ini", disc));
    const std::vector<testsupport::SeenBox> boxes = testsupport::OwnBoxes().Take();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Brenlow", boxes[0].caption);
    // An ISO disc is measured by its one image, so the text speaks of one file and not of the
    // total that a files disc reports.
    EXPECT_EQ(L"The size of one file in the specified folder is over the writable size of the disc.", boxes[0].text);

    // No image at all.
    logring::ResetRing();
    // The images are in the folder "data" below this one, so the search does not go down into
    // subfolders. The log has code 2, file not found, and the pattern searched for.
    EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list_, BD1, L"Action.ini", FilesDisc(dir_.Path(), TaskType_ISO)));
    EXPECT_EQ(std::vector<std::wstring>{L"0x00000002, " + dir_.Path() + L"\\*.iso"},
              LoggedMessages(L"MkDiscDlg::WriteBrnFilesInfo_ISO"));
}

// The search for "*.iso" also answers with 8.3 short names ("x.isox" ends in ".ISO" there): the list
// names an image whose long name has the extension, or none.
TEST_F(JobFiles, IsoListTakesAnImageByItsLongNameOnly) {
    struct Case {
        const char* name;
        std::vector<std::wstring> files;
        std::wstring listed;  // empty: none, the list fails
    };
    const Case cases[] = {
        {"only by its short name", {L"x.isox"}, L""},
        {"capitals", {L"DISC.ISO"}, L"DISC.ISO"},
        {"beside one of a longer extension", {L"x.isox", L"disc.iso"}, L"disc.iso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tree is made anew for each row: DISC.ISO left over from the second row would be
        // listed in the third whatever became of x.isox.
        testsupport::RemoveTree(data_);
        ASSERT_TRUE(MakeFolder(data_));
        for (const std::wstring& name : c.files)
            ASSERT_TRUE(MakeFile(D(name), "iso"));
        // Checks the ground of the test: x.isox must answer the search, which it does only where
        // the volume keeps short names. Without them the first row would pass for a wrong reason.
        EXPECT_EQ(c.files.size(), SearchMatches(D(L"*.iso")).size());
        logring::ResetRing();
        const bool listed =
            MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", FilesDisc(data_, TaskType_ISO));
        if (c.listed.empty()) {
            EXPECT_FALSE(listed);
            // The same code and pattern as for a folder without an image: a match by the short
            // name alone counts as no match.
            EXPECT_EQ(std::vector<std::wstring>{L"0x00000002, " + D(L"*.iso")},
                      LoggedMessages(L"MkDiscDlg::WriteBrnFilesInfo_ISO"));
        } else {
            ASSERT_TRUE(listed);
            EXPECT_EQ(JobBytes(D(c.listed) + L"\t\r\n\r\n"), ReadBytes(list_));
        }
    }
}

TEST_F(JobFiles, ImageListFollowsThePlan) {
    // Three pieces of a sparse image on discs of room for one: the information file, its companions, the
    // hash file and the first piece on disc 0, then one piece per disc.
    g_ActOptclDiscData.DVD1_Size = 2100;
    // Sets the name under which the hash file appears on the first disc.
    g_ActRcvDataData.WimHashFileName = L"recovery.hash";
    g_ActRcvDataData.Inf_ImageInfo_32.clear();
    g_ActRcvDataData.Inf_ImageInfo_64.clear();
    ASSERT_TRUE(MakeRecoveryFolder(data_, 2 * 2147483648ull + 1048576));
    const std::wstring t = Temp();
    struct Case {
        DWORD disc;
        std::wstring expected;
    };
    // The information file and its two companions come from the data folder; the hash file, the
    // pieces and each piece's own ".inf" come from the temporary folder. All of them go to the
    // root of the disc. The first piece ends in .tzr and the later ones are numbered from 002, so
    // disc 1 holds .002 and disc 2 holds .003.
    const Case cases[] = {
        {0, D(L"recovery.inf") + L"\t\\recovery.inf\r\n" + D(L"recovery.kq") + L"\t\\recovery.kq\r\n" +
                D(L"recovery.crc") + L"\t\\recovery.crc\r\n" + t + L"\\recovery.hash\t\\recovery.hash\r\n" + t +
                L"\\recovery.tzr\t\\recovery.tzr\r\n" + t + L"\\recovery.tzr.inf\t\\recovery.tzr.inf\r\n\r\n"},
        {1, t + L"\\recovery.002\t\\recovery.002\r\n" + t + L"\\recovery.002.inf\t\\recovery.002.inf\r\n\r\n"},
        {2, t + L"\\recovery.003\t\\recovery.003\r\n" + t + L"\\recovery.003.inf\t\\recovery.003.inf\r\n\r\n"},
    };
    for (const Case& c : cases) {
        const DiscData disc = PlannedImageDisc(data_, DVD1, c.disc);
        ASSERT_TRUE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", disc)) << c.disc;
        EXPECT_EQ(JobBytes(c.expected), ReadBytes(list_)) << c.disc;
    }
    // A disc the plan does not have is not written empty.
    DiscData beyond = PlannedImageDisc(data_, DVD1, 2);
    // Discs count from 0, so this plan ends with disc 2 and 3 is the first number beyond it. The
    // disc is planned as a valid one and only its number is changed afterwards, so that the
    // failure comes from the number and not from the plan.
    beyond.DiscNumber = 3;
    EXPECT_FALSE(MkDiscDlg::CreateBrnFileListFile(list_, DVD1, L"Action.ini", beyond));
    EXPECT_EQ(std::vector<std::wstring>{L"0x00000003, 0x00000003"},
              LoggedMessages(L"MkDiscDlg::GetImageFilePathsInTargetDisc"));
}

}  // namespace
