// The wizard's own folders: owned by Administrators, made with rights for Administrators and SYSTEM alone,
// known and used by their final paths wherever a link on the way points later, and cleaned up only while
// they are the folders made, deleting only the files the wizard made there.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <array>
#include <functional>

#include "LogReader.h"
#include "MakeDiscFixture.h"
#include "ProcessRun.h"
#include "StandIns.h"
#include "core/ini/Settings.h"
#include "makedisc/MkDiscRules.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"

using namespace discsettest;
using namespace makedisctest;

namespace {

constexpr wchar_t kCaller[] = L"WorkFoldersTest";
constexpr wchar_t kAdministrators[] = L"S-1-5-32-544";
constexpr wchar_t kSystem[] = L"S-1-5-18";
constexpr wchar_t kEveryone[] = L"S-1-1-0";
constexpr wchar_t kUsers[] = L"S-1-5-32-545";
constexpr wchar_t kAuthenticatedUsers[] = L"S-1-5-11";
constexpr BYTE kPassedOn = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// Wine keeps no security descriptor on a file: it makes one up from the Unix permissions when asked.
bool KeepsDescriptors() {
    return !testsupport::UnderWine();
}

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text))
        return L"<none>";
    const handles::UniqueLocal owner(text);
    return text;
}

struct Ace {
    BYTE Type;
    BYTE Flags;
    DWORD Mask;
    std::wstring Sid;
    bool operator==(const Ace& o) const { return Type == o.Type && Flags == o.Flags && Mask == o.Mask && Sid == o.Sid; }
};

void PrintTo(const Ace& ace, std::ostream* out) {
    *out << "{type " << int(ace.Type) << ", flags " << int(ace.Flags) << ", mask " << std::hex << ace.Mask << ", "
         << testsupport::Wide2Utf8(ace.Sid) << "}";
}

struct Security {
    bool DaclPresent = false;
    bool DaclProtected = false;
    std::vector<Ace> Aces;
    std::wstring Owner;
};

Security Read(PSECURITY_DESCRIPTOR descriptor) {
    Security security;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(descriptor, &control, &revision))
        return security;
    security.DaclProtected = (control & SE_DACL_PROTECTED) != 0;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner)
        security.Owner = SidText(owner);
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
        return security;
    security.DaclPresent = true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry))
            break;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
        Ace ace = {header->AceType, header->AceFlags, 0, L"<not an allow or deny entry>"};
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
            const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
            ace.Mask = allowed->Mask;
            ace.Sid = SidText(const_cast<DWORD*>(&allowed->SidStart));
        }
        security.Aces.push_back(ace);
    }
    return security;
}

// The folder's security as the file system keeps it.
Security ReadBack(const std::wstring& path) {
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), what, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!GetFileSecurityW(path.c_str(), what, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
        return Security();
    return Read(buffer.data());
}

void ExpectAdministratorsAndSystemAlone(const Security& security) {
    EXPECT_TRUE(security.DaclPresent);
    EXPECT_TRUE(security.DaclProtected);
    const std::vector<Ace> expected = {{ACCESS_ALLOWED_ACE_TYPE, kPassedOn, FILE_ALL_ACCESS, kAdministrators},
                                       {ACCESS_ALLOWED_ACE_TYPE, kPassedOn, FILE_ALL_ACCESS, kSystem}};
    // Exact flags: an entry taken from the parent would carry INHERITED_ACE.
    EXPECT_EQ(expected, security.Aces);
}

bool Grants(const Security& security, const std::wstring& sid) {
    for (const Ace& ace : security.Aces) {
        if (ace.Type == ACCESS_ALLOWED_ACE_TYPE && ace.Sid == sid && ace.Mask != 0)
            return true;
    }
    return false;
}

class WorkFolders : public MakeDiscTest {
  protected:
    // The files as they are: name and content.
    std::vector<std::pair<std::wstring, std::string>> Contents(const std::wstring& folder) const {
        std::vector<std::pair<std::wstring, std::string>> files;
        for (const std::wstring& name : NamesIn(folder))
            files.emplace_back(name, ReadBytes(folder + L"\\" + name));
        return files;
    }
};

TEST_F(WorkFolders, OwnedByAdministratorsForThemAndSystemAloneWithNothingFromTheParent) {
    const handles::UniqueLocal security = MkDiscDlg::OwnFolderSecurity();
    ASSERT_TRUE(security);
    ExpectAdministratorsAndSystemAlone(Read(security.Get()));
    // Not the user's account, which the "object creator" owner policy would make the owner, and which could
    // then rewrite the rights.
    EXPECT_EQ(kAdministrators, Read(security.Get()).Owner);

    // What a folder of the temporary folder gets when nothing is asked for.
    const std::wstring plain = Temp() + L"\\plain";
    ASSERT_TRUE(MakeFolder(plain));
    const Security inherited = ReadBack(plain);
    ASSERT_TRUE(inherited.DaclPresent);

    struct Maker {
        const char* name;
        std::function<bool(std::wstring*)> make;
    };
    const Maker makers[] = {
        {"a piece folder",
         [](std::wstring* folder) {
             const bool made = MkDiscDlg::CreatePieceFolder();
             *folder = g_pieceFolder;
             return made;
         }},
        {"the ISO work folder",
         [](std::wstring* folder) {
             const bool made = MkDiscDlg::CreateBootableIsoPath();
             *folder = FolderOf(g_bootIsoPath);
             return made;
         }},
    };
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.name);
        std::wstring folder;
        ASSERT_TRUE(maker.make(&folder));
        const Security kept = ReadBack(folder);
        ASSERT_TRUE(kept.DaclPresent);
        EXPECT_NE(L"", kept.Owner);
        // Wine makes the owner up from the host file's owner.
        RecordProperty(std::string("owner of ") + maker.name, testsupport::Wide2Utf8(kept.Owner));
        if (KeepsDescriptors()) {
            ExpectAdministratorsAndSystemAlone(kept);
            EXPECT_EQ(kAdministrators, kept.Owner);
        } else {
            // Wine keeps the rights only as Unix permissions, which hold no protection and no group: what is left
            // to see is that nothing the temporary folder gives everybody reached the folder.
            ASSERT_TRUE(Grants(inherited, kEveryone));
            for (const wchar_t* sid : {kEveryone, kUsers, kAuthenticatedUsers})
                EXPECT_FALSE(Grants(kept, sid)) << testsupport::Wide2Utf8(sid);
            EXPECT_TRUE(Grants(kept, kSystem));
        }
    }
}

// From its making to its clean-up the folder is held open without delete sharing: renaming it away, to put
// another one under its name, is refused, so its name keeps leading to the folder the splitter and the engine
// use. The clean-up deletes what the wizard made and the folder, and nothing else; a folder that keeps a file
// the wizard did not make stays, and is no longer held.
TEST_F(WorkFolders, TheFolderMadeCannotBeRenamedBeforeItsCleanUp) {
    struct Cleanup {
        const char* name;
        // Makes the folder and the files the wizard makes in it; gives the folder.
        std::function<std::wstring()> make;
        std::function<void()> clean;
        // Who logs the clean-up.
        std::vector<const wchar_t*> loggedBy;
        // A file the wizard did not make is left in the folder.
        bool othersLeft;
    };
    std::array<std::wstring, MkDiscDlg::kMadeFileCapacity> made;
    DWORD count = 0;
    const Cleanup cleanups[] = {
        {"the page's made files, then the piece folder",
         [&] {
             EXPECT_TRUE(MkDiscDlg::CreatePieceFolder());
             count = 0;
             for (const wchar_t* name : {L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"}) {
                 made[count] = g_pieceFolder + L"\\" + name;
                 EXPECT_TRUE(MakeFile(made[count++], "piece"));
             }
             return g_pieceFolder;
         },
         [&] {
             MkDiscDlg::DeleteMadeFiles(made.data(), &count, true);
             MkDiscDlg::RemovePieceFolder();
         },
         {MkDiscDlg::kDlgProc, L"MkDiscDlg::RemovePieceFolder"},
         false},
        {"the ISO work folder",
         [] {
             EXPECT_TRUE(MkDiscDlg::CreateBootableIsoPath());
             EXPECT_TRUE(MakeFile(g_bootIsoPath, "iso"));
             return FolderOf(g_bootIsoPath);
         },
         [] { MkDiscDlg::DeleteWorkFolderToMakeBootableIso(); },
         {L"MkDiscDlg::DeleteWorkFolderToMakeBootableIso"},
         false},
        {"an own folder with a file the wizard did not make",
         [&] {
             std::wstring folder;
             EXPECT_TRUE(MkDiscDlg::CreateOwnFolder(Temp(), kCaller, &folder));
             EXPECT_TRUE(MakeFile(folder + L"\\kept.txt", "kept"));
             made[0] = folder;
             return folder;
         },
         [&] { MkDiscDlg::DeleteOwnFolder(made[0], {}, kCaller); },
         {kCaller},
         true},
    };
    for (const Cleanup& cleanup : cleanups) {
        SCOPED_TRACE(cleanup.name);
        logring::ResetRing();
        const std::wstring folder = cleanup.make();
        ASSERT_FALSE(folder.empty());
        const std::vector<std::wstring> madeNames = NamesIn(folder);
        ASSERT_FALSE(madeNames.empty());

        const std::wstring away = folder + L".away";
        EXPECT_FALSE(MoveFileW(folder.c_str(), away.c_str()));
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
        ASSERT_TRUE(MakeFile(Temp() + L"\\" + madeNames.front(), "theirs"));

        cleanup.clean();
        if (cleanup.othersLeft) {
            EXPECT_EQ(madeNames, NamesIn(folder));
            ASSERT_TRUE(MoveFileW(folder.c_str(), away.c_str())) << GetLastError();
            EXPECT_TRUE(DeleteFileW((away + L"\\kept.txt").c_str()));
            EXPECT_TRUE(RemoveDirectoryW(away.c_str()));
        } else {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str()));
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(away.c_str()));
        }
        EXPECT_EQ("theirs", ReadBytes(Temp() + L"\\" + madeNames.front()));
        DeleteFileW((Temp() + L"\\" + madeNames.front()).c_str());
        for (const wchar_t* function : cleanup.loggedBy) {
            for (const std::wstring& line : logring::LoggedMessages(function))
                EXPECT_EQ(std::wstring::npos, line.find(L"not deleted")) << testsupport::Wide2Utf8(line);
        }
        g_bootIsoPath.clear();
    }
}

TEST_F(WorkFolders, OnlyTheFilesTheWizardMadeAreDeletedAndEveryFailureIsLogged) {
    std::wstring folder;
    ASSERT_TRUE(MkDiscDlg::CreateOwnFolder(Temp(), kCaller, &folder));
    const auto in = [&folder](const wchar_t* name) { return folder + L"\\" + name; };
    ASSERT_TRUE(MakeFile(in(L"a.tzr"), "piece"));
    ASSERT_TRUE(SetFileAttributesW(in(L"a.tzr").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(MakeFile(in(L"a.tzr.inf"), "info"));
    // A folder under a made file's name, a made file held open by someone else, a file the wizard never made.
    ASSERT_TRUE(MakeFolder(in(L"a.003")));
    ASSERT_TRUE(MakeFile(in(L"a.003\\inner.txt"), "inner"));
    ASSERT_TRUE(MakeFile(in(L"a.004"), "busy"));
    ASSERT_TRUE(MakeFile(in(L"dropped.txt"), "dropped"));
    // Named as if made, but outside the folder.
    ASSERT_TRUE(MakeFile(Temp() + L"\\victim.txt", "victim"));
    ASSERT_TRUE(MakeFile(dir_ / L"elsewhere.tzr", "elsewhere"));

    const handles::UniqueFile busy(CreateFileW(in(L"a.004").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(busy);
    const std::vector<std::wstring> madeFiles = {
        in(L"a.tzr"),
        in(L"a.tzr.inf"),
        in(L"a.002"),
        in(L"a.003"),
        in(L"a.004"),
        in(L"..\\victim.txt"),
        in(L"a.003\\inner.txt"),
        dir_ / L"elsewhere.tzr",
    };
    MkDiscDlg::DeleteOwnFolder(folder, madeFiles, kCaller);

    EXPECT_EQ((std::vector<std::pair<std::wstring, std::string>>{
                  {L"a.003", "<unreadable>"}, {L"a.004", "busy"}, {L"dropped.txt", "dropped"}}),
              Contents(folder));
    EXPECT_EQ(std::vector<std::wstring>{L"inner.txt"}, NamesIn(in(L"a.003")));
    EXPECT_EQ("victim", ReadBytes(Temp() + L"\\victim.txt"));
    EXPECT_EQ("elsewhere", ReadBytes(dir_ / L"elsewhere.tzr"));
    // The missing a.002 was never made, so it is no failure.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"a link or a folder, not deleted, " + in(L"a.003"),
                  L"0x00000020, " + in(L"a.004"),
                  L"not in the folder the wizard made, not deleted, " + in(L"..\\victim.txt"),
                  L"not in the folder the wizard made, not deleted, " + in(L"a.003\\inner.txt"),
                  L"not in the folder the wizard made, not deleted, " + dir_ / L"elsewhere.tzr",
                  L"0x00000091, " + folder,
              }),
              logring::LoggedMessages(kCaller));

    // Once cleaned up the folder is no longer the wizard's to clean.
    logring::ResetRing();
    MkDiscDlg::DeleteOwnFolder(folder, {in(L"dropped.txt")}, kCaller);
    EXPECT_EQ("dropped", ReadBytes(in(L"dropped.txt")));
    EXPECT_EQ(std::vector<std::wstring>{L"not a folder the wizard made, nothing deleted, " + folder},
              logring::LoggedMessages(kCaller));
}

// %TEMP% reached through a link of the user's, which the user points at a folder of their own once the
// wizard's folder is made there. The user's folder holds a folder of the same name with files of their own.
class WorkFoldersThroughALink : public WorkFolders {
  protected:
    void SetUp() override {
        WorkFolders::SetUp();
        for (const std::wstring& folder : {mine_, mine_ + L"\\tmp", theirs_, theirs_ + L"\\tmp"})
            ASSERT_TRUE(MakeFolder(folder));
        if (!link_.PointAt(mine_))
            GTEST_SKIP() << "no link can be made here";
        viaLink_ = link_.Path() + L"\\tmp";
        SetEnvironmentVariableW(L"TMP", viaLink_.c_str());
        SetEnvironmentVariableW(L"TEMP", viaLink_.c_str());
        finalTemp_ = FinalPath(mine_ + L"\\tmp");
        engine_ = dir_ / L"engine.exe";
        ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_burnengine.exe"), engine_));
        ASSERT_TRUE(standins::Control(engine_, L"DiscFolder", dir_ / L"disc"));
    }
    // The folder made, known by its final path: it lies where the link led when it was made, and that path
    // was logged beside the one it was made by.
    void ExpectMadeThroughTheLink(const std::wstring& folder, const wchar_t* loggedBy) {
        EXPECT_EQ(finalTemp_, FolderOf(folder));
        EXPECT_EQ(std::wstring::npos, folder.find(L"\\link\\")) << testsupport::Wide2Utf8(folder);
        EXPECT_EQ(std::vector<std::wstring>{viaLink_ + folder.substr(FolderOf(folder).size()) + L", " + folder},
                  logring::LoggedMessages(loggedBy));
    }
    // The user points the link at their own folder, where a folder of the same name holds their files.
    void PointTheLinkAtTheirs(const std::wstring& folder, const std::vector<std::wstring>& names) {
        const std::wstring same = theirs_ + L"\\tmp" + folder.substr(FolderOf(folder).size());
        ASSERT_TRUE(MakeFolder(same));
        for (const std::wstring& name : names)
            ASSERT_TRUE(MakeFile(same + L"\\" + name, "theirs"));
        ASSERT_TRUE(link_.PointAt(theirs_));
        ASSERT_EQ(FinalPath(theirs_ + L"\\tmp"), FinalPath(viaLink_));
    }
    // The engine as the page starts it, with the plain spelling of the info file's final path.
    void Burn(const std::wstring& info) {
        const testsupport::RunResult run = testsupport::RunProgram(engine_, L"/F:" + winutil::PlainPath(info));
        EXPECT_TRUE(run.started);
        EXPECT_EQ(0u, run.exitCode);
    }
    // Nothing of the wizard's is left where it worked, and the user's folder is as the user left it.
    void ExpectCleanedUpAndTheirsUntouched(const std::wstring& folder, const std::vector<std::wstring>& names) {
        EXPECT_TRUE(NamesIn(mine_ + L"\\tmp").empty());
        const std::wstring same = theirs_ + L"\\tmp" + folder.substr(FolderOf(folder).size());
        EXPECT_EQ(names, NamesIn(same));
        for (const std::wstring& name : names)
            EXPECT_EQ("theirs", ReadBytes(same + L"\\" + name));
    }

    const std::wstring mine_ = dir_ / L"mine";
    const std::wstring theirs_ = dir_ / L"theirs";
    const testsupport::ScopedLink link_{dir_ / L"link"};
    std::wstring viaLink_;
    std::wstring finalTemp_;
    std::wstring engine_;
    std::wstring info_;
    std::wstring list_;
};

TEST_F(WorkFoldersThroughALink, AnImageDiscsSplitJobFilesEngineAndCleanUpGoByTheFinalPath) {
    const std::wstring data = dir_ / L"recovery";
    ASSERT_TRUE(MakeRecoveryFolder(data, 3000));
    g_ActRcvDataData.WimHashFileName = L"recovery.hash";
    g_ActAppData.SplitWimToolSccssExitCodeList = L"0";
    const std::wstring splitter = dir_ / L"splitter.exe";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_splitter.exe"), splitter));
    g_ActAppData.SplitWimToolPath = splitter;
    MkDiscDlgData& block = Block(PlannedImageDisc(data, DVD1), DVD1);
    std::array<std::wstring, MkDiscDlg::kMadeFileCapacity> made;
    DWORD count = 0;

    ASSERT_TRUE(MkDiscDlg::MakeSplitWimFile(&block, &count, made.data(), MkDiscDlg::kMadeFileCapacity));
    const std::wstring folder = g_pieceFolder;
    ExpectMadeThroughTheLink(folder, L"MkDiscDlg::MakeSplitWimFile");
    // The splitter was told the final path.
    const std::vector<std::wstring> calls = standins::Calls(splitter);
    ASSERT_EQ(1u, calls.size());
    EXPECT_NE(std::wstring::npos, calls[0].find(L" /SplitDir:\"" + folder + L"\" "))
        << testsupport::Wide2Utf8(calls[0]);
    EXPECT_NE(std::wstring::npos, calls[0].find(L" /HashFile:\"" + folder + L"\\recovery.hash\" "));

    const std::vector<std::wstring> pieces = {L"recovery.hash", L"recovery.tzr", L"recovery.tzr.inf"};
    PointTheLinkAtTheirs(folder, pieces);
    ASSERT_TRUE(MkDiscDlg::PrepareOfBrningDisc(&block, &info_, &list_));
    EXPECT_EQ(folder, FolderOf(info_));
    EXPECT_EQ(folder, FolderOf(list_));
    Burn(info_);
    for (const std::wstring& name : pieces) {
        EXPECT_EQ(ReadBytes(folder + L"\\" + name), ReadBytes(dir_ / L"disc\\" + name));
        EXPECT_NE("theirs", ReadBytes(dir_ / L"disc\\" + name));
    }

    // The page's clean-up: the job files, the made files, then their folder.
    for (const std::wstring* job : {&info_, &list_})
        EXPECT_TRUE(MkDiscDlg::DeleteOwnFile(*job, kCaller));
    MkDiscDlg::DeleteMadeFiles(made.data(), &count, false);
    MkDiscDlg::RemovePieceFolder();
    ExpectCleanedUpAndTheirsUntouched(folder, pieces);
}

TEST_F(WorkFoldersThroughALink, TheIsoRoutesToolJobFilesEngineAndCleanUpGoByTheFinalPath) {
    const std::wstring data = dir_ / L"data";
    ASSERT_TRUE(MakeFolder(data));
    ASSERT_TRUE(MakeFile(data + L"\\setup.exe", "setup"));
    ASSERT_TRUE(MakeFile(dir_ / L"boot.img", "boot"));
    const std::wstring tool = dir_ / L"oscdimg.exe";
    ASSERT_TRUE(testsupport::CopyFileTo(testsupport::ProgramPath(L"standins/standin_oscdimg.exe"), tool));
    g_ActRcvDataData.ParamForOscdimg = L"-b%s %s %s";
    DiscData disc = FilesDisc(data, TaskType_Files_Bootable);
    disc.BootImg = dir_ / L"boot.img";
    MkDiscDlg::IsoPrepareParam param;
    param.Block = &Block(disc, BD1);
    param.InfoFilePath = &info_;
    param.ListFilePath = &list_;
    param.ToolPath = tool;

    ASSERT_TRUE(MkDiscDlg::CreateBootableIsoPath());
    const std::wstring folder = FolderOf(g_bootIsoPath);
    ExpectMadeThroughTheLink(folder, L"MkDiscDlg::CreateBootableIsoPath");
    const std::wstring isoName = g_bootIsoPath.substr(folder.size() + 1);
    const std::vector<std::wstring> theirs = {isoName, L"their.txt"};
    PointTheLinkAtTheirs(folder, theirs);

    ASSERT_EQ(PrepareResult_Ready, MkDiscDlg::PrepareOfBrningDiscCapsulated_FilesBootableToIso(&param));
    // The tool made the ISO by the final path, and the job files lie beside it; the engine's list names it.
    EXPECT_EQ(std::vector<std::wstring>{L"\"" + tool + L"\" -b" + disc.BootImg + L" " + data + L" " + g_bootIsoPath},
              standins::Calls(tool));
    EXPECT_EQ(folder, FolderOf(info_));
    EXPECT_EQ(folder, FolderOf(list_));
    EXPECT_EQ(JobBytes(winutil::PlainPath(g_bootIsoPath) + L"\t\r\n\r\n"), ReadBytes(list_));
    Burn(info_);
    const std::string iso = ReadBytes(g_bootIsoPath);
    EXPECT_NE(std::string::npos, iso.find(Utf16Le(L"setup.exe")));
    EXPECT_EQ(iso, ReadBytes(dir_ / L"disc\\" + isoName));

    for (const std::wstring* job : {&info_, &list_})
        EXPECT_TRUE(MkDiscDlg::DeleteOwnFile(*job, kCaller));
    MkDiscDlg::DeleteWorkFolderToMakeBootableIso();
    ExpectCleanedUpAndTheirsUntouched(folder, theirs);
}

}  // namespace
