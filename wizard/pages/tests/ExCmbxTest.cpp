// The drive combo box in a window of the test, with scripted drive answers and the burning product's
// stand-in: item texts per drive kind, labels, "%" in templates, icons chosen by kind, selection by item
// data.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "LogReader.h"
#include "StandIns.h"
#include "TestPaths.h"
#include "pages/ExCmbx.h"

namespace {

// Drive answers by root path; icons by library, each a distinct icon so the combo's list can be told apart.
class ScriptedDrives : public IDriveInfo {
  public:
    // With volumeRead false the volume name is withheld even if volume holds text. Likewise remote
    // is handed out only when remoteError is NO_ERROR.
    struct Drive {
        UINT kind;
        bool volumeRead;
        std::wstring volume;
        DWORD remoteError;
        std::wstring remote;
    };
    // Keys are root paths with the trailing backslash, such as C:\.
    std::map<std::wstring, Drive> drives;
    std::vector<std::wstring> missingLibraries;
    // Mutable because the const LoadLibraryIcons records its calls here.
    mutable std::vector<std::wstring> iconRequests;

    // A path without an entry answers as Windows does for a root that does not exist.
    UINT GetDriveKind(const std::wstring& rootPath) const override {
        const auto found = drives.find(rootPath);
        return found == drives.end() ? DRIVE_NO_ROOT_DIR : found->second.kind;
    }
    // On failure the caller's string is left untouched.
    bool GetVolumeName(const std::wstring& rootPath, std::wstring* name) const override {
        const auto found = drives.find(rootPath);
        if (found == drives.end() || !found->second.volumeRead)
            return false;
        *name = found->second.volume;
        return true;
    }
    DWORD GetRemoteName(const std::wstring& localDevice, std::wstring* remoteName) const override {
        const auto found = drives.find(localDevice + L"\\");
        if (found == drives.end())
            return ERROR_NOT_CONNECTED;
        if (found->second.remoteError == NO_ERROR)
            *remoteName = found->second.remote;
        return found->second.remoteError;
    }
    void LoadLibraryIcons(const wchar_t* libraryFileName, const int* ids, size_t count, int size,
                          HICON* icons) const override {
        // The request is recorded before the missing-library check, so failed loads count too. The
        // form is library, ids, then size, as in "imagesp1.dll 201 @32".
        std::wstring request = libraryFileName;
        for (size_t i = 0; i < count; ++i)
            request += L" " + std::to_wstring(ids[i]);
        iconRequests.push_back(request + L" @" + std::to_wstring(size));
        // All slots are cleared first, so a missing library leaves null handles and not leftovers.
        for (size_t i = 0; i < count; ++i)
            icons[i] = nullptr;
        for (const std::wstring& missing : missingLibraries) {
            if (missing == libraryFileName)
                return;
        }
        // A one-bit mask takes size * size / 8 bytes, which is 128 bytes at size 32. The temporary
        // vectors live until CreateIcon returns, and the caller receives the new icon handles.
        for (size_t i = 0; i < count; ++i)
            icons[i] = CreateIcon(nullptr, size, size, 1, 1, std::vector<BYTE>(size * size / 8, 0xFF).data(),
                                  std::vector<BYTE>(size * size / 8, 0).data());
    }
};

// A copy of one combo item, taken so that the tests can compare plain values.
struct Item {
    std::wstring text;
    int image;
    int selectedImage;
    LPARAM data;
};

// Each test gets a new fixture object, and with it its own windows and temporary folder. The host
// window is never shown; it exists to be the combo's parent.
class DriveCombo : public testing::Test {
  protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_USEREX_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&controls));
        parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent_);
        combo_ = CreateWindowExW(0, WC_COMBOBOXEXW, L"", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 300, 200,
                                 parent_, nullptr, nullptr, nullptr);
        ASSERT_TRUE(combo_);
        standins::RemoveProducts();
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
    }
    void TearDown() override {
        // Destroying the parent destroys the combo box with it.
        DestroyWindow(parent_);
        standins::RemoveProducts();
    }
    // The list uses a backslash followed by t or n as two characters, not real tabs and line
    // breaks. Each record begins with a drive letter.
    void InstallBurner(const std::wstring& list) {
        const std::wstring folder = dir_ / L"Quillan";
        ASSERT_TRUE(standins::InstallBurningProduct(folder, folder));
        ASSERT_TRUE(standins::Control(folder + L"\\Quilif.dll", L"List", list));
    }
    std::vector<Item> Items() const {
        std::vector<Item> items;
        const LRESULT count = SendMessageW(combo_, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t text[300] = {};
            COMBOBOXEXITEMW item = {};
            // The mask names the fields to be filled in; a field left out would keep its zero and
            // look like a real answer.
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = 300;
            EXPECT_TRUE(SendMessageW(combo_, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            // The text is copied into the Item here, before the local buffer goes out of scope.
            items.push_back({text, item.iImage, item.iSelectedImage, item.lParam});
        }
        return items;
    }
    testsupport::TempDir dir_;
    HWND parent_ = nullptr;
    HWND combo_ = nullptr;
};

// Adds one item per drive kind and then reads all of them back, so texts, icons and data are also
// checked for items that later calls could have disturbed.
TEST_F(DriveCombo, TextsLabelsAndIconsByDriveKind) {
    // E is listed with 101 only, F with 101 and 201, and H with 201 only. G is left out on
    // purpose, and H must end up with the same plain icon as G.
    InstallBurner(L"E\\tDVD\\t101\\nF\\tBD\\t101,201\\nH\\tBD only\\t201\\n");
    ScriptedDrives drives;
    drives.drives = {
        {L"C:\\", {DRIVE_FIXED, true, L"System", 0, L""}},
        {L"D:\\", {DRIVE_FIXED, true, L"", 0, L""}},
        {L"K:\\", {DRIVE_FIXED, false, L"unread", 0, L""}},
        {L"U:\\", {DRIVE_REMOVABLE, true, L"Stick", 0, L""}},
        {L"E:\\", {DRIVE_CDROM, true, L"DISC IN E", 0, L""}},
        {L"F:\\", {DRIVE_CDROM, true, L"DISC IN F", 0, L""}},
        {L"G:\\", {DRIVE_CDROM, true, L"", 0, L""}},
        {L"H:\\", {DRIVE_CDROM, true, L"", 0, L""}},
        {L"N:\\", {DRIVE_REMOTE, true, L"volume", NO_ERROR, L"\\\\server\\backups\\share"}},
        {L"O:\\", {DRIVE_REMOTE, true, L"", NO_ERROR, L"plainname"}},
        {L"P:\\", {DRIVE_REMOTE, true, L"", ERROR_NOT_CONNECTED, L""}},
        {L"R:\\", {DRIVE_RAMDISK, true, L"Ram", 0, L""}},
    };
    CExCmbx combo(drives);
    struct Case {
        const wchar_t* root;
        const wchar_t* text;
        int icon;
    };
    const Case cases[] = {
        {L"C:\\", L"C: System", ExCmbx::kFixedIcon},
        {L"D:\\", L"D: Default", ExCmbx::kFixedIcon},  // empty volume name
        {L"K:\\", L"K: Default", ExCmbx::kFixedIcon},  // volume name unreadable
        {L"U:\\", L"U: Stick", ExCmbx::kRemovableIcon},
        // Optical drives never show the inserted disc's name.
        {L"E:\\", L"E: Default", ExCmbx::kDvdWriterIcon},
        {L"F:\\", L"F: Default", ExCmbx::kBdWriterIcon},
        {L"G:\\", L"G: Default", ExCmbx::kOpticalIcon},  // not in the burning product's list
        {L"H:\\", L"H: Default", ExCmbx::kOpticalIcon},  // listed, but the list drops drives without DVD1
        {L"N:\\", L"N: share", ExCmbx::kNetworkIcon},
        {L"O:\\", L"O: plainname", ExCmbx::kNetworkIcon},
        {L"P:\\", L"P: Default", ExCmbx::kNetworkIcon},
        {L"R:\\", L"R: Ram", ExCmbx::kFixedIcon},
        {L"X:\\", L"X: Default", ExCmbx::kFixedIcon},  // no such drive
    };
    // Data starts at 10 so that it differs from the item's position; mixing up the two would fail
    // the comparison below.
    int data = 10;
    for (const Case& c : cases)
        EXPECT_TRUE(combo.SetComboBox(combo_, c.root, L"Default", L"%1!s! %2!s!", data++));

    const std::vector<Item> items = Items();
    // This must stop the test on a mismatch, because the loop uses the item index to read cases.
    ASSERT_EQ(sizeof cases / sizeof cases[0], items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        EXPECT_EQ(cases[i].text, items[i].text);
        // Every icon loaded, so each sits at its own index in load order.
        EXPECT_EQ(cases[i].icon, items[i].image);
        // The selected image must be the same, or the icon would change when the item is chosen.
        EXPECT_EQ(cases[i].icon, items[i].selectedImage);
        EXPECT_EQ(static_cast<LPARAM>(10 + i), items[i].data);
    }
    // The failed remote-name lookup is logged with the root path, then the error.
    EXPECT_EQ((std::vector<std::wstring>{L"P:\\", L"0x000008ca"}), standins::LoggedMessages(L"CExCmbx::SetComboBox"));
    // Each item loads the icons anew: both libraries by file name, at 32 pixels at 96 DPI.
    ASSERT_EQ(2 * items.size(), drives.iconRequests.size());
    // Each item makes two requests in this order, so entries 0 and 1 both belong to the first
    // item, C:.
    EXPECT_EQ(L"imageres.dll 32 35 30 33 37 @32", drives.iconRequests[0]);
    EXPECT_EQ(L"imagesp1.dll 201 @32", drives.iconRequests[1]);
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageW(combo_, CBEM_GETIMAGELIST, 0, 0));
    ASSERT_TRUE(list);
    // Thirteen items were added, yet the list holds one set of icons. An implementation that kept
    // appending to the same list would fail here.
    EXPECT_EQ(ExCmbx::kIconCount, ImageList_GetImageCount(list));
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    // The 32 pixels hold because the tests' DPI variables are set to 96.
    EXPECT_EQ(32, cx);
    EXPECT_EQ(32, cy);
}

// Failures to load icons or to find the burning product must not stop an item from being added;
// only its image suffers.
TEST_F(DriveCombo, MissingIconsAndMissingBurningProductDegradeTheItem) {
    ScriptedDrives drives;
    drives.drives = {{L"E:\\", {DRIVE_CDROM, true, L"", 0, L""}}, {L"C:\\", {DRIVE_FIXED, true, L"Sys", 0, L""}}};
    // This takes away five of the six icons and leaves the one from imagesp1.dll.
    drives.missingLibraries = {L"imageres.dll"};
    CExCmbx combo(drives);
    // No burning product: the optical drive keeps the plain optical icon, which did not load.
    EXPECT_TRUE(combo.SetComboBox(combo_, L"E:\\", L"Drive", L"%1!s! %2!s!", 0));
    EXPECT_TRUE(combo.SetComboBox(combo_, L"C:\\", L"Drive", L"%1!s! %2!s!", 1));
    const std::vector<Item> items = Items();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(L"E: Drive", items[0].text);
    // An icon that did not load is shown as image -1, which is not a valid index in the image
    // list.
    EXPECT_EQ(-1, items[0].image);
    EXPECT_EQ(-1, items[1].image);
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(SendMessageW(combo_, CBEM_GETIMAGELIST, 0, 0));
    ASSERT_TRUE(list);
    EXPECT_EQ(1, ImageList_GetImageCount(list));  // only the BD writer icon of the other library

    // With the product and only the second library, a BD writer gets index 0.
    InstallBurner(L"E\\tBD\\t101,201\\n");
    // The same combo object must notice a product installed after its first two calls, so the
    // answer cannot be fixed at construction.
    EXPECT_TRUE(combo.SetComboBox(combo_, L"E:\\", L"Drive", L"%1!s! %2!s!", 2));
    // The two earlier items are still there, so the new one is at position 2.
    EXPECT_EQ(0, Items().at(2).image);
}

TEST_F(DriveCombo, OnlyTheTwoInsertsAreFormatted) {
    ScriptedDrives drives;
    // The percent sign in the volume name checks that inserted text is not itself read as a
    // template.
    drives.drives = {{L"C:\\", {DRIVE_FIXED, true, L"50% off", 0, L""}}};
    CExCmbx combo(drives);
    struct Case {
        const wchar_t* textTemplate;
        const wchar_t* text;
    };
    // The first insert is the drive with its colon and the second is the label. The cases cover
    // swapped order, a repeated insert, an empty template, and sequences such as %n and %0 that
    // Windows message formatting would otherwise interpret.
    const Case cases[] = {
        {L"%2!s! (%1!s!)", L"50% off (C:)"},
        {L"100% %1!s!", L"100% C:"},
        {L"%1 %2 %3!s! %n %0 %% %!s! %", L"%1 %2 %3!s! %n %0 %% %!s! %"},
        {L"%DriveRootPath% %1!s!", L"%DriveRootPath% C:"},
        {L"%1!s!%2!s!%1!s!", L"C:50% offC:"},
        {L"", L""},
    };
    int data = 0;
    for (const Case& c : cases)
        combo.SetComboBox(combo_, L"C:\\", L"Default", c.textTemplate, data++);
    const std::vector<Item> items = Items();
    ASSERT_EQ(sizeof cases / sizeof cases[0], items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "template " << i);
        EXPECT_EQ(cases[i].text, items[i].text);
    }
}

TEST_F(DriveCombo, SelectionByItemData) {
    ScriptedDrives drives;
    CExCmbx combo(drives);
    // An empty combo has no selection, and -1 reports that; data 0 must not be found by accident.
    EXPECT_EQ(-1, combo.GetSelectedItemData(combo_));
    EXPECT_FALSE(combo.SelectByItemData(combo_, 0));
    // The items take positions 0 to 3, with 7 at both 1 and 2.
    for (int data : {5, 7, 7, 9})
        combo.SetComboBox(combo_, L"C:\\", L"D", L"%1!s!", data);
    // Adding items does not select one.
    EXPECT_EQ(-1, combo.GetSelectedItemData(combo_));
    EXPECT_TRUE(combo.SelectByItemData(combo_, 7));
    EXPECT_EQ(1, SendMessageW(combo_, CB_GETCURSEL, 0, 0));  // the first item with that data
    EXPECT_EQ(7, combo.GetSelectedItemData(combo_));
    // A failed search returns false and leaves the earlier selection at position 1.
    EXPECT_FALSE(combo.SelectByItemData(combo_, 8));
    EXPECT_EQ(1, SendMessageW(combo_, CB_GETCURSEL, 0, 0));
    EXPECT_TRUE(combo.SelectByItemData(combo_, 9));
    EXPECT_EQ(9, combo.GetSelectedItemData(combo_));
}

// The share name is what follows the last backslash, so a trailing backslash gives an empty name.
// Escaping doubles each percent sign outside the two exact inserts: "%%" becomes four signs, and
// "%1!S!" is escaped because the match is case-sensitive.
TEST(DriveComboRules, ShareNameAndEscapedTemplate) {
    EXPECT_EQ(L"share", ExCmbx::ShareNameOf(L"\\\\server\\share"));
    EXPECT_EQ(L"name", ExCmbx::ShareNameOf(L"name"));
    EXPECT_EQ(L"", ExCmbx::ShareNameOf(L"\\\\server\\"));
    EXPECT_EQ(L"%1!s! %% %%%% %2!s! %%1!S!", ExCmbx::EscapeTemplate(L"%1!s! % %% %2!s! %1!S!"));
}

}  // namespace
