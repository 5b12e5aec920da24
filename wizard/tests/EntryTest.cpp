// Brenlow.exe run as a user would start it: command line, missing INI files, exit codes, boxes and log.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "LogReader.h"
#include "ProcessRun.h"
#include "TestPaths.h"
#include "TestRegistry.h"

using testsupport::RunProgram;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// Runs a copy of Brenlow.exe from a temporary folder and judges it from outside, by its exit code,
// the message boxes it showed and the entries it left in the log ring. A rejected command line and
// a missing INI file both end with code 2, so only the boxes and the last log entry tell them
// apart. Run hands over the button answers for the boxes a test expects; without answers none is
// expected. The manifest test stands apart and reads the program as data without starting it.
class EntryTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logring::EnsureProductFolders());
        logring::ResetRing();
        // The log expectations below count on the backup product being absent, so its registry
        // tree is cleared before each test.
        ASSERT_TRUE(testsupport::DeleteHklmTree(L"Software\\Orvelle\\Zarvik"));
        program_ = dir_ / L"Brenlow.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"wizard/Brenlow.exe"), program_));
    }
    RunResult Run(const std::wstring& args, std::vector<int> answers = {}) {
        testsupport::RunOptions options;
        options.answers = std::move(answers);
        return RunProgram(program_, args, options);
    }
    TempDir dir_;
    std::wstring program_;
};

TEST_F(EntryTest, WrongCommandLineEndsWithCode2NoWindowAndOneEntryOfItsOwn) {
    // Each argument has to be the whole switch with its slash: a right first argument does not
    // save "/Tamsel extra" or "/Tamsel -Tamsel", and the shortened "/Tamse" is not taken as a
    // prefix.
    const wchar_t* rejected[] = {L"",       L"/Tamsel /x", L"/Tamsel extra", L"-Tamsel", L"/Tamsel -Tamsel",
                                 L"/Tamse", L"Tamsel"};
    for (const wchar_t* args : rejected) {
        logring::ResetRing();
        const RunResult r = Run(args);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(2, r.SignedExit()) << testsupport::Wide2Utf8(args);
        EXPECT_TRUE(r.boxes.empty()) << testsupport::Wide2Utf8(args);
        // Before the command line only the preload of the backup product's library logs (it is absent here).
        const auto entries = logring::EntriesSince(0);
        ASSERT_FALSE(entries.empty());
        // Covers all entries but the last, so together with the check below wWinMain logged
        // exactly once. Writing i + 1 avoids subtracting from an unsigned size.
        for (size_t i = 0; i + 1 < entries.size(); ++i)
            EXPECT_NE(L"wWinMain", entries[i].at(4));
        const auto& entry = entries.back();
        // The fields used are 4, the function, and 6, the message, so the length is asserted
        // before they are indexed.
        ASSERT_EQ(7u, entry.size());
        EXPECT_EQ(L"wWinMain", entry[4]);
        // The whole command line as the system gave it.
        const std::wstring expected = L"\"" + program_ + L"\"" + (*args ? std::wstring(L" ") + args : L"");
        EXPECT_EQ(expected, entry[6]);
    }
}

TEST_F(EntryTest, AcceptedSwitchesGoOnToLookForTheIniFiles) {
    // Case does not matter, repeating the switch is allowed, and quotes around it are removed
    // before it is compared.
    const wchar_t* accepted[] = {L"/Tamsel", L"/TAMSEL", L"/tamsel", L"/TAMSEL /TAMSEL", L"\"/Tamsel\""};
    for (const wchar_t* args : accepted) {
        logring::ResetRing();
        const RunResult r = Run(args, {IDOK});
        // This is the same code as for a rejected command line; the single box is what proves the
        // switch was accepted.
        EXPECT_EQ(2, r.SignedExit()) << testsupport::Wide2Utf8(args);
        ASSERT_EQ(1u, r.boxes.size()) << testsupport::Wide2Utf8(args);
        EXPECT_TRUE(r.boxes[0].expected);
        EXPECT_EQ(L"Brenlow", r.boxes[0].caption);
        EXPECT_EQ(L"Necessary file is not found.", r.boxes[0].text);
    }
}

TEST_F(EntryTest, EachMissingIniFileIsNamedInTheLog) {
    struct Case {
        std::vector<const wchar_t*> present;
        const wchar_t* missing;
    };
    // The order matters, because files written for one case stay in the folder for the next. Each
    // case adds one file, so the lookup gets one name further before it stops.
    const Case cases[] = {{{}, L"Brenlow_Act.ini"},
                          {{L"Brenlow_Act.ini"}, L"Brenlow_Lang.ini"},
                          {{L"Brenlow_Act.ini", L"Brenlow_Lang.ini"}, L"TamselSet.ini"}};
    for (const Case& c : cases) {
        for (const wchar_t* name : c.present)
            ASSERT_TRUE(testsupport::WriteFileBytes(dir_ / name, "[x]\r\n"));
        logring::ResetRing();
        const RunResult r = Run(L"/Tamsel", {IDOK});
        EXPECT_EQ(2, r.SignedExit());
        ASSERT_EQ(1u, r.boxes.size());
        EXPECT_EQ(L"Necessary file is not found.", r.boxes[0].text);
        EXPECT_EQ(L"Brenlow", r.boxes[0].caption);
        // Without the backup product the file lookup logs once, then the entry point names the file.
        const auto entries = logring::EntriesSince(0);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(L"wWinMain", entries.back()[4]);
        EXPECT_EQ(c.missing, entries.back()[6]);
    }
}

TEST(BrenlowManifest, AsksForAdministratorAndCommonControls6) {
    // Mapped as data, the program's code does not run, so the test needs no start and no elevation
    // prompt.
    HMODULE image =
        LoadLibraryExW(testsupport::ProgramPath(L"wizard/Brenlow.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, image);
    // Resource type 24 is RT_MANIFEST, and 1 is the ID under which an executable carries its
    // manifest.
    HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(nullptr, resource);
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, resource)));
    // Resource data has no terminating null, so the length is passed explicitly. The text is
    // copied because FreeLibrary unmaps the memory it points to.
    const std::string manifest(text, SizeofResource(image, resource));
    FreeLibrary(image);
    // A plain text search, so the order, spacing and quotes of the attributes in the manifest have
    // to match too.
    EXPECT_NE(std::string::npos, manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""));
    EXPECT_NE(std::string::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
}

}  // namespace
