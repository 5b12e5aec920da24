// Harlune.exe as its callers meet it: the exit code, the log lines and the two console lines of every run,
// for each form of the command line, and one small image split, checked and merged by the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>

#include "ProcessRun.h"
#include "TestImages.h"
#include "TestPaths.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"
#include "winutil/Text.h"

using harlune_test::FilesIn;
using harlune_test::LogLines;
using harlune_test::LogMessage;
using harlune_test::LogTypeAndCode;
using harlune_test::PatternBytes;
using testsupport::ReadFileBytes;
using testsupport::ShortPath;
using testsupport::TempDir;
using testsupport::UnderWine;
using testsupport::WriteFileBytes;

namespace {

using Lines = std::vector<std::wstring>;

// The two console lines as their reader sees them. With no console to write to, the program converts to
// the ANSI code page, which is the same for this process and its child.
std::string ConsoleBytes(int code) {
    const std::wstring text = L"処理開始\n処理終了 " + std::to_wstring(code) + L"\n";
    return winutil::WideToBytes(text, CP_ACP);
}

// "E(30) Main003 : Invalid parameter" for every line of the log, without its time stamp.
Lines LogEntries(const std::wstring& log) {
    Lines entries;
    for (const auto& line : LogLines(log))
        entries.push_back(LogTypeAndCode(line) + L" " + LogMessage(line));
    return entries;
}

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

using TreeBytes = std::map<std::wstring, std::string>;

// Every file and folder below a folder, by its path below it, with the files' bytes.
TreeBytes ReadTree(const std::wstring& folder, const std::wstring& below = L"") {
    TreeBytes tree;
    WIN32_FIND_DATAW fd;
    handles::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &fd));
    if (!find)
        return tree;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[below + name + L"\\"] = "";
            TreeBytes sub = ReadTree(folder + L"\\" + name, below + name + L"\\");
            tree.insert(sub.begin(), sub.end());
        } else if (!ReadFileBytes(folder + L"\\" + name, &tree[below + name])) {
            tree[below + name] = "<unreadable>";
        }
    } while (FindNextFileW(find.Get(), &fd));
    return tree;
}

// The paths that were added, removed or changed.
Lines TreeChanges(const TreeBytes& before, const TreeBytes& after) {
    Lines changed;
    for (const auto& entry : before) {
        auto now = after.find(entry.first);
        if (now == after.end())
            changed.push_back(L"removed " + entry.first);
        else if (now->second != entry.second)
            changed.push_back(L"changed " + entry.first);
    }
    for (const auto& entry : after) {
        if (before.find(entry.first) == before.end())
            changed.push_back(L"added " + entry.first);
    }
    return changed;
}

// Puts back what a run changed, so that one fault does not fail every later case.
void RestoreTree(const std::wstring& folder, const TreeBytes& before, const TreeBytes& after) {
    for (auto entry = after.rbegin(); entry != after.rend(); ++entry) {
        if (before.find(entry->first) != before.end())
            continue;
        const std::wstring path = folder + L"\\" + entry->first;
        if (entry->first.back() == L'\\')
            RemoveDirectoryW(path.c_str());
        else
            DeleteFileW(path.c_str());
    }
    for (const auto& entry : before) {
        auto now = after.find(entry.first);
        if (entry.first.back() != L'\\' && (now == after.end() || now->second != entry.second))
            WriteFileBytes(folder + L"\\" + entry.first, entry.second);
    }
}

// The Unix path of a file or folder under Wine (the folder must exist); empty elsewhere.
std::wstring UnixPathOf(const std::wstring& path) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixFileName ? unixFileName(path.c_str()) : nullptr;
    if (!name)
        return L"";
    const std::wstring unixPath = testsupport::Narrow2Wide(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unixPath.empty() || unixPath[0] != L'/' ? L"" : unixPath;
}

// A folder as Wine reaches it through drive Z:, the root of the Unix file system: a second drive letter for
// every folder (a letter defined for a folder, as subst does, does not reach its files under Wine). Wine
// names drive C:'s files through its "dosdevices\c:" link, whose colon would read as a stream name; its
// target "drive_c" is taken instead. Empty when it cannot be told.
std::wstring ThroughDriveZ(const std::wstring& folder) {
    const std::wstring unixPath = UnixPathOf(folder);
    return unixPath.empty() ? L"" : L"Z:" + Replace(Replace(unixPath, L"/dosdevices/c:/", L"/drive_c/"), L"/", L"\\");
}

// A drive's own current folder, kept in its "=X:" variable as a command prompt keeps it, for the programs
// started while this lives.
class DriveCurrentFolder {
  public:
    DriveCurrentFolder(const wchar_t* variable, const std::wstring& folder) : variable_(variable) {
        EXPECT_TRUE(SetEnvironmentVariableW(variable_, folder.c_str()));
    }
    ~DriveCurrentFolder() { SetEnvironmentVariableW(variable_, nullptr); }
    DriveCurrentFolder(const DriveCurrentFolder&) = delete;
    DriveCurrentFolder& operator=(const DriveCurrentFolder&) = delete;

  private:
    const wchar_t* variable_;
};

// The Unix name of a file in an existing folder, as a word of a shell command: without blanks or quotes;
// empty when there is none.
std::wstring UnixNameOf(const std::wstring& path) {
    const std::wstring folder = UnixPathOf(winutil::FolderOf(path));
    const std::wstring name = folder.empty() ? L"" : folder + L"/" + path.substr(path.rfind(L'\\') + 1);
    return name.find_first_of(L" \"'$`\\") == std::wstring::npos ? name : L"";
}

// Runs a shell command under Wine, which starts a Unix program by its path through drive Z: and splits its
// command line as Windows programs do. Wine can neither wait for it nor report its exit code, so the
// command makes a marker file once it succeeded, and this waits up to 30 seconds for it.
bool RunUnixCommand(const std::wstring& command, const std::wstring& marker) {
    const std::wstring unixMarker = UnixNameOf(marker);
    if (unixMarker.empty())
        return false;
    std::wstring line = L"Z:\\bin\\sh -c \"" + command + L" && touch " + unixMarker + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 600; ++i) {
        if (testsupport::FileExists(marker))
            return DeleteFileW(marker.c_str()) != FALSE;
        Sleep(50);
    }
    return false;
}

// A symbolic link to a file that need not exist, the target named relative to the link's folder with "/"
// between its parts. Wine's CreateSymbolicLinkW makes nothing, though it reports success, so under Wine a
// Unix link is made by ln, which Wine follows as Windows follows its own links.
bool MakeFileLink(const std::wstring& link, const std::wstring& target) {
    if (!UnderWine()) {
        // Newer than XP: looked up. Unprivileged creation (0x2) needs developer mode.
        using CreateLink = BOOLEAN(WINAPI*)(const wchar_t*, const wchar_t*, DWORD);
        const auto createLink = reinterpret_cast<CreateLink>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
        return createLink && createLink(link.c_str(), Replace(target, L"/", L"\\").c_str(), 0x2);
    }
    const std::wstring unixLink = UnixNameOf(link);
    return !unixLink.empty() && target.find_first_of(L" \"'$`\\") == std::wstring::npos &&
           RunUnixCommand(L"ln -s " + target + L" " + unixLink, link + L".made");
}

// Removes a link made by MakeFileLink, never its target: Wine's DeleteFileW deletes a link's target.
bool RemoveFileLink(const std::wstring& link) {
    if (!UnderWine())
        return DeleteFileW(link.c_str()) != FALSE;
    const std::wstring unixLink = UnixNameOf(link);
    return !unixLink.empty() && RunUnixCommand(L"rm " + unixLink, link + L".removed");
}

// A new folder in the parent whose full path is exactly `length` characters long.
std::wstring FolderOfLength(const std::wstring& parent, size_t length, wchar_t fill) {
    const std::wstring folder = parent + L"\\" + std::wstring(length - parent.size() - 1, fill);
    EXPECT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << GetLastError();
    return folder;
}

class HarluneExe : public ::testing::Test {
  protected:
    // Runs the program with "{dir}" in the arguments standing for the test's folder; checks the console.
    // The deadline ends a run that hangs: it is killed and fails its exit code.
    testsupport::RunResult Run(const std::wstring& args,
                               DWORD expectedExit,
                               const std::wstring& currentFolder = L"",
                               DWORD deadlineMs = 120000) {
        testsupport::RunOptions options;
        options.currentFolder = currentFolder;
        options.captureOutput = true;
        options.timeoutMs = deadlineMs;
        auto r = testsupport::RunProgram(testsupport::ProgramPath(L"splitter/Harlune.exe"),
                                         Replace(args, L"{dir}", dir_.Path()), options);
        EXPECT_TRUE(r.started);
        EXPECT_EQ(expectedExit, r.exitCode) << testsupport::Wide2Utf8(args);
        EXPECT_EQ(ConsoleBytes(static_cast<int>(expectedExit)), r.output) << testsupport::Wide2Utf8(args);
        return r;
    }
    std::wstring Log() const { return dir_ / L"h.log"; }
    TempDir dir_;
};

TEST_F(HarluneExe, CommandLineTable) {
    const std::wstring start = L"I -------------------------";
    struct Case {
        std::wstring args;  // "/log:{dir}\h.log" is appended
        DWORD exit;
        Lines lines;  // after the two start lines
    };
    const Case cases[] = {
        {L"", 30, {L"E(30) Main007 : Invalid parameter (Action type)", L"E Main009 : END : ExitCode 30"}},
        {L"/S", 30, {L"E(30) Main004 : Invalid parameter for Split"}},
        {L"/Split /WimFile:{dir}\\a.wim /SplitDir:{dir}", 30, {L"E(30) Main004 : Invalid parameter for Split"}},
        {L"/Split:x", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/Split /S", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/Split /Merge", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/Foo:bar", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /index:0", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /index:1-0", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /index:", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /loglevel:", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /WimFile:{dir}\\a /WIMFILE:{dir}\\b", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /WimFile:{dir}\\My Images\\a.wim", 30, {L"E(30) Main003 : Invalid parameter"}},
        {L"/S /WimFile:{dir}\\a.wim /SplitDir:{dir} /index:all /HashFile:{dir}\\a.wim:s",
         30,
         {L"E(30) Main003 : Invalid parameter"}},
        {L"/M", 30, {L"E(30) Main005 : Invalid parameter for Merge", L"E Main009 : END : ExitCode 30"}},
        {L"/M /SplitFile:{dir}\\a.tzr",
         30,
         {L"E(30) Main005 : Invalid parameter for Merge", L"E Main009 : END : ExitCode 30"}},
        {L"/C /SplitFile:{dir}\\a.tzr",
         30,
         {L"E(30) Main006 : Invalid parameter for Check", L"E Main009 : END : ExitCode 30"}},
        {L"/Split /WimFile:{dir}\\a.wim /SplitDir:{dir} /index:all /loglevel:abc",
         11,
         {L"E(11) Split001 : File not found {dir}\\a.wim", L"E Main009 : END : ExitCode 11"}},
        {L"/m /splitfile:{dir}\\a.tzr /wimdir:{dir} /index:7 /WimFile:unused",
         11,
         {L"E(11) Merge001 : File not found {dir}\\a.tzr", L"E Main009 : END : ExitCode 11"}},
        {L"/c /SplitFile:{dir}\\a.tzr /HashFile:{dir}\\a.sha",
         11,
         {L"E(11) Check001 : File not found  {dir}\\a.tzr", L"E Main009 : END : ExitCode 11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(c.args));
        DeleteFileW(Log().c_str());
        std::wstring args = c.args.empty() ? L"/log:{dir}\\h.log" : c.args + L" /log:{dir}\\h.log";
        Run(args, c.exit);
        Lines expected = {start, L"I Main001 : START : Parameter: " + Replace(args, L"{dir}", dir_.Path())};
        for (const auto& line : c.lines)
            expected.push_back(Replace(line, L"{dir}", dir_.Path()));
        EXPECT_EQ(expected, LogEntries(Log()));
    }
}

TEST_F(HarluneExe, LogOnlyWhenNamed) {
    Run(L"/Foo", 30);
    Run(L"/Merge /SplitFile:{dir}\\a.tzr /WimDir:{dir}", 11);
    EXPECT_EQ(Lines{}, FilesIn(dir_.Path()));
    // A log in a folder that does not exist changes nothing about the run.
    Run(L"/Merge /SplitFile:{dir}\\a.tzr /WimDir:{dir} /log:{dir}\\no\\h.log", 11);
    EXPECT_EQ(Lines{}, FilesIn(dir_.Path()));
}

TEST_F(HarluneExe, SmallImageSplitCheckMerge) {
    std::string image = PatternBytes(100000, 9);
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", image));
    ASSERT_TRUE(CreateDirectoryW((dir_ / L"out").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir_ / L"merged").c_str(), nullptr));
    const std::wstring split = L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out /log:{dir}\\h.log ";

    Run(split + L"/index:2", 100);
    EXPECT_EQ(L"E(100) Split003 : Split Index out of Range 2\n", LogEntries(Log()).at(2));
    Run(split + L"/index:1-2", 100);
    EXPECT_EQ(L"E(100) Split005 : Split Index out of Range 1\n", LogEntries(Log()).at(6));
    EXPECT_EQ(Lines{}, FilesIn(dir_ / L"out"));

    DeleteFileW(Log().c_str());
    Run(split + L"/index:ALL /HashFile:{dir}\\out\\install.sha", 0);
    Lines entries = LogEntries(Log());
    const std::wstring digest = harlune_test::Sha256(image);
    const Lines expected = {
        L"I -------------------------",
        L"I Main001 : START : Parameter: " + Replace(split, L"{dir}", dir_.Path()) + L"/index:ALL /HashFile:" +
            dir_.Path() + L"\\out\\install.sha",
        L"I Split014 : START INDEX 1  POS = 0",
        L"I Split021 : END INDEX 1  NEXTPOS = 16777216",
        L"I Split022 : Sprit file size = 100000",
        L"I Split023 : Sprit Hash " + digest,
        L"I Split025 : Base Hash " + digest,
        L"I Split027 : Verify Data Start Index = 1",
        L"I Split029 : Verify Data Success",
        L"I Main008 : END : ExitCode 0",
    };
    EXPECT_EQ(expected, entries);
    EXPECT_EQ((Lines{L"install.sha", L"install.tzr", L"install.tzr.inf"}), FilesIn(dir_ / L"out"));
    Run(split + L"/index:1", 10);

    Run(L"/Check /SplitFile:{dir}\\out\\install.tzr /HashFile:{dir}\\out\\install.sha", 1);
    DeleteFileW(Log().c_str());
    Run(L"/M /SplitFile:{dir}\\out\\install.tzr /WimDir:{dir}\\merged /log:{dir}\\h.log", 1);
    entries = LogEntries(Log());
    entries.erase(entries.begin(), entries.begin() + 2);
    EXPECT_EQ(
        (Lines{L"I Merge009 : Initial merge start", L"I Merge011 : Initial merge end",
               L"I Merge012 : Final verify start", L"I Merge014 : Final verify end", L"I Main008 : END : ExitCode 1"}),
        entries);
    std::string rebuilt;
    ASSERT_TRUE(ReadFileBytes(dir_ / L"merged\\install.wim", &rebuilt));
    EXPECT_TRUE(rebuilt == image);
    Run(L"/M /SplitFile:{dir}\\out\\install.tzr /WimDir:{dir}\\merged", 10);
}

TEST_F(HarluneExe, DetailLinesAtLevelEight) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", PatternBytes(5000, 4)));
    Run(L"/S /WimFile:{dir}\\install.wim /SplitDir:{dir} /index:1 /log:{dir}\\h.log /loglevel:8", 0);
    Lines entries = LogEntries(Log());
    auto has = [&](const std::wstring& text) {
        for (const auto& e : entries)
            if (e == text)
                return true;
        return false;
    };
    EXPECT_TRUE(has(L"I CSplit::DoSplit() - READ size 5000"));
    EXPECT_TRUE(has(L"I CSplit::DoSplit() - 1 INDEX 1 POS = 0 write to file"));
    EXPECT_TRUE(has(L"I CSplit::VerifyData() - Read 1 Byte 5000 total 5000"));
    EXPECT_TRUE(has(L"I CSplit::VerifyData() - EOF"));
    EXPECT_TRUE(has(L"I Main008 : END : ExitCode 0"));
}

// A folder that is missing or is a file is reported with the line of the action that needs it.
TEST_F(HarluneExe, OutputFolderMissingOrAFile) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", PatternBytes(5000, 2)));
    Run(L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir} /index:1", 0);
    struct Case {
        std::wstring args;  // "/log:{dir}\h.log" is appended
        DWORD exit;
        std::wstring line;
    };
    const Case cases[] = {
        {L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\nowhere /index:1", 12,
         L"E(12) Split006 : Dir not found {dir}\\nowhere"},
        {L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\install.wim /index:1", 13,
         L"E(13) Split007 : Specified dir is not dir {dir}\\install.wim"},
        {L"/Merge /SplitFile:{dir}\\install.tzr /WimDir:{dir}\\nowhere", 12,
         L"E(12) Merge003 : Dir not found {dir}\\nowhere"},
        {L"/Merge /SplitFile:{dir}\\install.tzr /WimDir:{dir}\\install.wim", 13,
         L"E(13) Merge004 : Specified dir is not dir {dir}\\install.wim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(c.args));
        DeleteFileW(Log().c_str());
        Run(c.args + L" /log:{dir}\\h.log", c.exit);
        const Lines entries = LogEntries(Log());
        ASSERT_GE(entries.size(), 3u);
        EXPECT_EQ(Replace(c.line, L"{dir}", dir_.Path()), entries[2]);
    }
}

// A count or index beyond an int is a malformed info file, not the largest int: a one-piece set's piece
// would pass for the last piece of 2147483647.
TEST_F(HarluneExe, InfoNumbersBeyondIntAreMalformed) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", PatternBytes(100000, 8)));
    ASSERT_TRUE(CreateDirectoryW((dir_ / L"merged").c_str(), nullptr));
    Run(L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir} /index:1 /HashFile:{dir}\\install.sha", 0);
    const std::wstring inf = dir_ / L"install.tzr.inf";
    const std::string hashes =
        "[SplitFileInfo]\r\nBaseWimHash=" +
        testsupport::Wide2Utf8(harlune_test::IniValue(inf, L"SplitFileInfo", L"BaseWimHash")) +
        "\r\nSplitDataHash=" + testsupport::Wide2Utf8(harlune_test::IniValue(inf, L"SplitFileInfo", L"SplitDataHash"));
    ASSERT_TRUE(WriteFileBytes(inf, hashes + "\r\nSplitNum=4294967297\r\nIndex=4294967297\r\n"));
    Run(L"/Check /SplitFile:{dir}\\install.tzr /HashFile:{dir}\\install.sha /log:{dir}\\h.log", 904);
    Run(L"/Merge /SplitFile:{dir}\\install.tzr /WimDir:{dir}\\merged /log:{dir}\\h.log", 904);
    const Lines entries = LogEntries(Log());
    ASSERT_EQ(8u, entries.size());
    EXPECT_EQ(L"E(904) Check006 : Inf file read error " + inf, entries[2]);
    EXPECT_EQ(L"E(904) Merge008 : Inf file read error " + inf, entries[6]);
    EXPECT_EQ(Lines{}, FilesIn(dir_ / L"merged"));
}

// The log is appended to, so a log path that names a file of the run is refused before anything is
// written: the file keeps its bytes and no log appears.
TEST_F(HarluneExe, LogNamingAFileOfTheRunIsRefused) {
    const std::string image = PatternBytes(100000, 3);
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", image));
    for (const wchar_t* folder : {L"out", L"out2", L"merged"})
        ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
    Run(L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out /index:all /HashFile:{dir}\\out\\install.sha", 0);
    const Lines made = FilesIn(dir_ / L"out");
    std::string hashFile;
    ASSERT_TRUE(ReadFileBytes(dir_ / L"out\\install.sha", &hashFile));

    const std::wstring split = L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out2 /index:all ";
    const std::wstring check = L"/Check /SplitFile:{dir}\\out\\install.tzr /HashFile:{dir}\\out\\install.sha ";
    const std::wstring merge = L"/Merge /SplitFile:{dir}\\out\\install.tzr /WimDir:{dir}\\merged ";
    const std::wstring cases[] = {
        split + L"/log:{dir}\\install.wim",
        split + L"/log:{dir}\\out\\..\\INSTALL.WIM",
        split + L"/log:{dir}\\out2\\install.tzr",
        split + L"/log:{dir}\\out2\\install.005.inf",
        split + L"/HashFile:{dir}\\out2\\install.sha /log:{dir}\\out2\\install.sha",
        check + L"/log:{dir}\\out\\install.sha",
        check + L"/log:{dir}\\out\\install.tzr",
        check + L"/log:{dir}\\out\\install.tzr.inf",
        merge + L"/log:{dir}\\merged\\install.tmp",
        merge + L"/log:{dir}\\merged\\install.tmp.inf",
        merge + L"/log:{dir}\\merged\\install.wim",
        L"/Split /Foo /WimFile:{dir}\\install.wim /log:{dir}\\install.wim",  // refused before the parse error
    };
    for (const std::wstring& args : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(args));
        Run(args, 30);
        std::string now;
        ASSERT_TRUE(ReadFileBytes(dir_ / L"install.wim", &now));
        EXPECT_TRUE(now == image);
        ASSERT_TRUE(ReadFileBytes(dir_ / L"out\\install.sha", &now));
        EXPECT_EQ(hashFile, now);
        EXPECT_EQ(made, FilesIn(dir_ / L"out"));
        EXPECT_EQ(Lines{}, FilesIn(dir_ / L"out2"));
        EXPECT_EQ(Lines{}, FilesIn(dir_ / L"merged"));
    }
    // A log of another name beside them is written as usual.
    Run(split + L"/log:{dir}\\out2\\install.log", 0);
    EXPECT_EQ((Lines{L"install.log", L"install.tzr", L"install.tzr.inf"}), FilesIn(dir_ / L"out2"));
}

// Any spelling of a file of the run is that file: the log is refused for every one of them, and every file
// of the run, and everything else in the folder, keeps its bytes.
TEST_F(HarluneExe, LogNamingAFileOfTheRunBySpellingIsRefused) {
    // Names longer than 8.3, so that the files and folders have short names of their own.
    for (const wchar_t* folder :
         {L"imagefolder", L"splitpieces", L"newpieces", L"mergefolder", L"midmerge", L"elsewhere", L"hardlinks"})
        ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"imagefolder\\recoveryimage.wim", PatternBytes(100000, 5)));
    Run(L"/Split /WimFile:{dir}\\imagefolder\\recoveryimage.wim /SplitDir:{dir}\\splitpieces /index:all "
        L"/HashFile:{dir}\\splitpieces\\recoveryimage.sha",
        0);
    // The rest of a set and a merge under way, as far as the refusal can tell: files of those names.
    ASSERT_TRUE(WriteFileBytes(dir_ / L"splitpieces\\recoveryimage.002", PatternBytes(5000, 6)));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"splitpieces\\recoveryimage.002.inf", "[SplitFileInfo]\r\nIndex=2\r\n"));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"splitpieces\\checksums.BAK", "sums"));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"midmerge\\recoveryimage.tmp", PatternBytes(7000, 7)));
    ASSERT_TRUE(WriteFileBytes(dir_ / L"midmerge\\recoveryimage.tmp.inf", "[MergeInfo]\r\nMergedIndex=1\r\n"));

    const std::wstring split =
        L"/Split /WimFile:{dir}\\imagefolder\\recoveryimage.wim /SplitDir:{dir}\\newpieces /index:all "
        L"/HashFile:{dir}\\newpieces\\recoveryimage.sha";
    const std::wstring check =
        L"/Check /SplitFile:{dir}\\splitpieces\\recoveryimage.tzr /HashFile:{dir}\\splitpieces\\recoveryimage.sha";
    const std::wstring mergeFirst =
        L"/Merge /SplitFile:{dir}\\splitpieces\\recoveryimage.tzr /WimDir:{dir}\\mergefolder";
    const std::wstring mergeSecond = L"/Merge /SplitFile:{dir}\\splitpieces\\recoveryimage.002 /WimDir:{dir}\\midmerge";
    struct Target {
        std::wstring args;
        std::wstring file;  // below the test's folder
        bool exists;
        const wchar_t* logSuffix;  // what the log path lacks of the file: the log's ".BAK" copy
    };
    const Target targets[] = {
        {split, L"imagefolder\\recoveryimage.wim", true, L""},
        {split, L"newpieces\\recoveryimage.tzr", false, L""},
        {split, L"newpieces\\recoveryimage.tzr.inf", false, L""},
        {split, L"newpieces\\recoveryimage.015", false, L""},
        {split, L"newpieces\\recoveryimage.sha", false, L""},
        {check, L"splitpieces\\recoveryimage.tzr", true, L""},
        {check, L"splitpieces\\recoveryimage.tzr.inf", true, L""},
        {check, L"splitpieces\\recoveryimage.sha", true, L""},
        {Replace(check, L"recoveryimage.sha", L"checksums.BAK"), L"splitpieces\\checksums.BAK", true, L".BAK"},
        {mergeFirst, L"splitpieces\\recoveryimage.tzr", true, L""},
        {mergeFirst, L"splitpieces\\recoveryimage.tzr.inf", true, L""},
        {mergeFirst, L"splitpieces\\recoveryimage.002", true, L""},
        {mergeFirst, L"splitpieces\\recoveryimage.002.inf", true, L""},
        {mergeFirst, L"mergefolder\\recoveryimage.tmp", false, L""},
        {mergeFirst, L"mergefolder\\recoveryimage.tmp.inf", false, L""},
        {mergeFirst, L"mergefolder\\recoveryimage.wim", false, L""},
        {mergeSecond, L"midmerge\\recoveryimage.tmp", true, L""},
        {mergeSecond, L"midmerge\\recoveryimage.tmp.inf", true, L""},
        {mergeSecond, L"midmerge\\recoveryimage.wim", false, L""},
    };
    // A second link to each existing file, in a folder of its own, made before the tree is read.
    std::map<std::wstring, std::wstring> links;
    for (const Target& t : targets) {
        if (t.exists && links.find(t.file) == links.end()) {
            const std::wstring link = dir_ / (L"hardlinks\\" + Replace(t.file, L"\\", L"_"));
            ASSERT_TRUE(CreateHardLinkW(link.c_str(), (dir_ / t.file).c_str(), nullptr)) << GetLastError();
            links[t.file] = link;
        }
    }
    const std::wstring root = dir_.Path();
    const std::wstring elsewhere = dir_ / L"elsewhere";
    struct Spelling {
        const char* name;
        bool existingOnly;
        std::wstring (*make)(const std::wstring& root, const std::wstring& file);  // file: below root
        const wchar_t* stream;  // appended after the log's ".BAK" is taken off
    };
    const auto plain = [](const std::wstring& r, const std::wstring& f) { return r + L"\\" + f; };
    const Spelling spellings[] = {
        {"plain", false, plain, L""},
        {"\\\\?\\", false, [](const std::wstring& r, const std::wstring& f) { return L"\\\\?\\" + r + L"\\" + f; },
         L""},
        {"\\\\.\\", false, [](const std::wstring& r, const std::wstring& f) { return L"\\\\.\\" + r + L"\\" + f; },
         L""},
        {"upper case", false, [](const std::wstring& r, const std::wstring& f) { return Upper(r + L"\\" + f); }, L""},
        {"relative", false, [](const std::wstring&, const std::wstring& f) { return L"..\\elsewhere\\.\\..\\" + f; },
         L""},
        {"short folder", false,
         [](const std::wstring& r, const std::wstring& f) {
             const size_t cut = f.find(L'\\');
             return ShortPath(r + L"\\" + f.substr(0, cut)) + f.substr(cut);
         },
         L""},
        {"short name", true, [](const std::wstring& r, const std::wstring& f) { return ShortPath(r + L"\\" + f); },
         L""},
        // The NT spelling and stream names open the file itself (a file still to be made is created by them).
        {"\\??\\", false, [](const std::wstring& r, const std::wstring& f) { return L"\\??\\" + r + L"\\" + f; }, L""},
        {"::$DATA", false, plain, L"::$DATA"},
        {":stream", false, plain, L":stream"},
    };

    const TreeBytes before = ReadTree(root);
    for (const Target& t : targets) {
        ASSERT_EQ(t.exists, testsupport::FileExists(dir_ / t.file)) << testsupport::Wide2Utf8(t.file);
        struct Log {
            std::string name;
            std::wstring path;
            const wchar_t* stream;
        };
        std::vector<Log> logs;
        for (const Spelling& s : spellings) {
            if (!s.existingOnly || t.exists)
                logs.push_back({s.name, s.make(root, t.file), s.stream});
        }
        if (t.exists)
            logs.push_back({"another link", links[t.file], L""});
        for (auto& log : logs) {
            const std::wstring plainPath = dir_ / t.file;
            if (log.name != "plain") {
                EXPECT_NE(plainPath, log.path + log.stream) << log.name << ": not a spelling of its own";
            }
            if (log.name == "short folder" || log.name == "short name") {
                EXPECT_NE(std::wstring::npos, log.path.find(L'~')) << log.name << ": no 8.3 name here";
            }
            log.path.resize(log.path.size() - wcslen(t.logSuffix));
            const std::wstring args = t.args + L" /log:" + log.path + log.stream;
            SCOPED_TRACE(log.name + " " + testsupport::Wide2Utf8(args));
            Run(args, 30, elsewhere);
            const TreeBytes after = ReadTree(root);
            EXPECT_EQ(Lines{}, TreeChanges(before, after));
            RestoreTree(root, before, after);
        }
    }
    // A log of another name, spelt any of these ways, is written as usual.
    Run(split + L" /log:\\\\?\\" + ShortPath(dir_ / L"newpieces") + L"\\split.log", 0);
    EXPECT_EQ((Lines{L"recoveryimage.sha", L"recoveryimage.tzr", L"recoveryimage.tzr.inf", L"split.log"}),
              FilesIn(dir_ / L"newpieces"));
}

// A relative, drive-relative or root-relative folder means the folder the system resolves it to, against the
// current folder and the drive's own: the pieces, the hash file and the rebuilt image land there, and a log
// naming any of them (spelt as the arguments spell them, by the full path or with "\\?\") is refused
// before anything is written.
TEST_F(HarluneExe, RelativeFoldersLeadWhereTheyNameOnSplitAndMerge) {
    if (!UnderWine())
        GTEST_SKIP() << "needs Wine's drive Z:, the root of the Unix file system, as a second drive";
    for (const wchar_t* folder :
         {L"image", L"a", L"a\\b", L"a\\b\\c", L"a\\b\\c\\sub", L"v", L"v\\o", L"v\\o\\sub", L"rooted"})
        ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
    const std::string image = PatternBytes(100000, 11);
    ASSERT_TRUE(WriteFileBytes(dir_ / L"image\\recovery.wim", image));
    // The program runs in a\b\c; drive Z: has a current folder of its own, v\o.
    const std::wstring current = dir_ / L"a\\b\\c";
    const std::wstring z = ThroughDriveZ(dir_.Path());
    ASSERT_TRUE(testsupport::FileExists(z + L"\\image\\recovery.wim")) << "drive Z: does not reach the test's folder";
    ASSERT_TRUE(current[1] == L':' && towupper(current[0]) != L'Z');
    const DriveCurrentFolder zFolder(L"=Z:", z + L"\\v\\o");

    struct Case {
        std::wstring folder;  // the argument
        std::wstring lands;   // where it leads, below the test's folder
        std::wstring full;    // that folder's full path on the argument's drive
    };
    const Case cases[] = {
        {L"..\\..", L"a", dir_ / L"a"},
        {L".\\sub", L"a\\b\\c\\sub", dir_ / L"a\\b\\c\\sub"},
        {L"sub\\..", L"a\\b\\c", dir_ / L"a\\b\\c"},
        {L"Z:", L"v\\o", z + L"\\v\\o"},
        {L"Z:sub", L"v\\o\\sub", z + L"\\v\\o\\sub"},
        {dir_.Path().substr(2) + L"\\rooted", L"rooted", dir_ / L"rooted"},
    };
    const wchar_t* const names[] = {L"recovery.tzr", L"recovery.tzr.inf", L"recovery.002", L"recovery.sha",
                                    L"recovery.tmp", L"recovery.tmp.inf", L"recovery.wim"};
    // A file of the run at a drive's root, where a folder resolved without its current folder leads, is
    // reported and removed.
    const auto strays = [&]() {
        Lines found;
        for (const std::wstring& root : {current.substr(0, 3), std::wstring(L"Z:\\")}) {
            for (const wchar_t* name : names) {
                if (testsupport::FileExists(root + name) && DeleteFileW((root + name).c_str()))
                    found.push_back(root + name);
            }
        }
        return found;
    };
    const std::wstring root = dir_.Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(c.folder));
        const auto in = [&](const wchar_t* name) { return winutil::JoinPath(c.folder, name); };
        const std::wstring split = L"/Split /WimFile:{dir}\\image\\recovery.wim /SplitDir:" + c.folder +
                                   L" /index:all /HashFile:" + in(L"recovery.sha");
        const std::wstring merge = L"/Merge /SplitFile:" + in(L"recovery.tzr") + L" /WimDir:" + c.folder;
        const auto refusedWithNothingWritten = [&](const std::vector<std::wstring>& logs, const TreeBytes& before) {
            for (const std::wstring& args : logs) {
                SCOPED_TRACE(testsupport::Wide2Utf8(args));
                Run(args, 30, current);
                const TreeBytes after = ReadTree(root);
                EXPECT_EQ(Lines{}, TreeChanges(before, after));
                EXPECT_EQ(Lines{}, strays());
                RestoreTree(root, before, after);
            }
        };

        const TreeBytes before = ReadTree(root);
        refusedWithNothingWritten(
            {split + L" /log:" + in(L"recovery.tzr"), split + L" /log:" + in(L"recovery.tzr.inf"),
             split + L" /log:" + in(L"recovery.002"), split + L" /log:" + in(L"recovery.sha"),
             split + L" /log:" + c.full + L"\\recovery.tzr", split + L" /log:\\\\?\\" + c.full + L"\\recovery.tzr"},
            before);
        Run(split, 0, current);
        const TreeBytes afterSplit = ReadTree(root);
        const std::wstring lands = c.lands + L"\\";
        EXPECT_EQ((Lines{L"added " + lands + L"recovery.sha", L"added " + lands + L"recovery.tzr",
                         L"added " + lands + L"recovery.tzr.inf"}),
                  TreeChanges(before, afterSplit));
        EXPECT_EQ(Lines{}, strays());

        refusedWithNothingWritten(
            {merge + L" /log:" + in(L"recovery.tmp"), merge + L" /log:" + in(L"recovery.tmp.inf"),
             merge + L" /log:" + in(L"recovery.wim"), merge + L" /log:" + in(L"recovery.tzr"),
             merge + L" /log:" + c.full + L"\\recovery.wim", merge + L" /log:\\\\?\\" + c.full + L"\\recovery.wim"},
            afterSplit);
        Run(merge, 1, current);
        const TreeBytes merged = ReadTree(root);
        EXPECT_EQ(Lines{L"added " + lands + L"recovery.wim"}, TreeChanges(afterSplit, merged));
        EXPECT_EQ(Lines{}, strays());
        const auto rebuilt = merged.find(lands + L"recovery.wim");
        EXPECT_TRUE(rebuilt != merged.end() && rebuilt->second == image);
        RestoreTree(root, before, merged);
    }
}

// A stream name in any path writes into, or reads, a stream of the file the rest names, the user's image
// too: refused as an invalid command line before anything is written.
TEST_F(HarluneExe, StreamNamesInAnyPathAreRefused) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", PatternBytes(100000, 13)));
    for (const wchar_t* folder : {L"out", L"out2", L"merged"})
        ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
    Run(L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out /index:all /HashFile:{dir}\\out\\install.sha", 0);
    const std::wstring split = L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out2 /index:all";
    const std::wstring cases[] = {
        split + L" /HashFile:{dir}\\install.wim:s",
        split + L" /HashFile:{dir}\\out2\\install.sha::$DATA",
        L"/Split /WimFile:{dir}\\install.wim:s /SplitDir:{dir}\\out2 /index:all",
        L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out2:s /index:all",
        L"/Merge /SplitFile:{dir}\\out\\install.tzr /WimDir:{dir}\\merged:s",
        L"/Merge /SplitFile:{dir}\\out\\install.tzr:s /WimDir:{dir}\\merged",
        L"/Check /SplitFile:{dir}\\out\\install.tzr /HashFile:{dir}\\out\\install.sha:s",
    };
    const TreeBytes before = ReadTree(dir_.Path());
    for (const std::wstring& args : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(args));
        Run(args, 30);
        const TreeBytes after = ReadTree(dir_.Path());
        EXPECT_EQ(Lines{}, TreeChanges(before, after));
        RestoreTree(dir_.Path(), before, after);
    }
}

// A device is no log: refused before anything is opened. Only names that lead to no device here are run;
// the rule itself is tested with real device names where the value is read.
TEST_F(HarluneExe, LogNamingADeviceIsRefused) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", PatternBytes(100000, 14)));
    ASSERT_TRUE(CreateDirectoryW((dir_ / L"out").c_str(), nullptr));
    const std::wstring split = L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out /index:all /log:";
    for (const wchar_t* log : {L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\h.log",
                               L"\\\\?\\GLOBALROOT\\Device\\HarluneNoSuchDevice\\h.log"}) {
        SCOPED_TRACE(testsupport::Wide2Utf8(log));
        Run(split + log, 30);
        EXPECT_EQ(Lines{}, FilesIn(dir_ / L"out"));
    }
}

// A link named as the log, or as its ".BAK" copy, whose target is a file of the run still to be made, or
// made during the run: no line and no copy of the log reaches that file, and the run goes on as without
// the link. (Under Wine a link's target that does not exist cannot be told from a missing file, so the
// ".BAK" copy is not made then; on Windows the link itself is replaced.)
TEST_F(HarluneExe, LogThroughALinkNeverReachesAFileOfTheRun) {
    const std::string image = PatternBytes(100000, 15);
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", image));
    ASSERT_TRUE(CreateDirectoryW((dir_ / L"out").c_str(), nullptr));
    Run(L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out /index:all", 0);
    const std::wstring split =
        L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out2 /index:all /HashFile:{dir}\\out2\\install.sha";
    const std::wstring merge = L"/Merge /SplitFile:{dir}\\out\\install.tzr /WimDir:{dir}\\merged";
    struct Case {
        std::wstring args;
        const wchar_t* target;  // below the test's folder
        bool fullLog;           // the log is at its size limit, so the first line copies it to ".BAK"
        DWORD exit;
    };
    const Case cases[] = {
        // The log's own name.
        {merge, L"out/install.002", false, 1},  // a piece of the set, for a later merge
        {merge, L"merged/install.tmp", false, 1},
        {merge, L"merged/install.tmp.inf", false, 1},
        {merge, L"merged/install.wim", false, 1},
        {split, L"out2/install.tzr", false, 0},
        {split, L"out2/install.tzr.inf", false, 0},
        {split, L"out2/install.sha", false, 0},
        // Its ".BAK" copy.
        {split, L"out2/install.tzr", true, 0},
        {merge, L"merged/install.wim", true, 1},
    };
    const std::string fullLog(1048576 - 10, 'x');
    std::vector<std::wstring> links;
    for (const Case& c : cases) {
        // Each case has names of its own: the links of a case before can outlive it.
        const std::wstring log = dir_ / (L"h" + std::to_wstring(links.size()) + L".log");
        const std::wstring link = c.fullLog ? log + L".BAK" : log;
        SCOPED_TRACE(testsupport::Wide2Utf8(c.args) + " " + testsupport::Wide2Utf8(link) + " -> " +
                     testsupport::Wide2Utf8(c.target));
        for (const wchar_t* folder : {L"out2", L"merged"})
            ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
        ASSERT_TRUE(MakeFileLink(link, c.target)) << "no link could be made";
        links.push_back(link);
        if (c.fullLog) {
            ASSERT_TRUE(WriteFileBytes(log, fullLog));
        }
        Run(c.args + L" /log:" + log, c.exit);

        if (c.exit == 0) {
            EXPECT_EQ((Lines{L"install.sha", L"install.tzr", L"install.tzr.inf"}), FilesIn(dir_ / L"out2"));
            std::string piece;
            EXPECT_TRUE(ReadFileBytes(dir_ / L"out2\\install.tzr", &piece) && piece == image);
        } else {
            EXPECT_EQ(Lines{L"install.wim"}, FilesIn(dir_ / L"merged"));
            std::string rebuilt;
            EXPECT_TRUE(ReadFileBytes(dir_ / L"merged\\install.wim", &rebuilt) && rebuilt == image);
        }
        EXPECT_EQ((Lines{L"install.tzr", L"install.tzr.inf"}), FilesIn(dir_ / L"out"));
        if (c.fullLog) {
            // The old lines are kept, in the log or its copy, and the run's lines follow.
            std::string bytes;
            EXPECT_TRUE((ReadFileBytes(log, &bytes) && bytes.compare(0, fullLog.size(), fullLog) == 0) ||
                        (ReadFileBytes(log + L".BAK", &bytes) && bytes == fullLog));
            const Lines lines = LogLines(log);
            EXPECT_TRUE(!lines.empty() &&
                        LogMessage(lines.back()) == L"Main008 : END : ExitCode " + std::to_wstring(c.exit));
        }
        for (const wchar_t* folder : {L"out2", L"merged"})
            ASSERT_TRUE(testsupport::RemoveTree(dir_ / folder));
    }
    for (const std::wstring& link : links)
        EXPECT_TRUE(RemoveFileLink(link));
}

// Every name a run makes is checked against the length it is written with before the first piece or the
// work file: a refused run leaves nothing behind, so the run for a shorter folder is not blocked by
// leftovers. The info and progress files go through the profile API, which takes names of up to 259
// characters; the pieces and merge files are named within that limit too.
TEST_F(HarluneExe, NamesTooLongAreRefusedBeforeAnythingIsWritten) {
    const std::string image = PatternBytes(100000, 16);
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", image));
    // The profile API, given a longer name, went on with a garbage one: files of such names appeared in the
    // current folder.
    for (const wchar_t* folder : {L"pieces", L"current"})
        ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
    Run(L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\pieces /index:all", 0);
    struct Case {
        bool split;
        size_t folderLength;  // "install.tzr", "install.tmp" and "install.wim" add 12, ".inf" 4 more
        DWORD exit;
        const wchar_t* line;  // the third log line: "{folder}" is the folder
    };
    const Case cases[] = {
        {true, 243, 0, L"I Split014 : START INDEX 1  POS = 0"},
        {true, 244, 906, L"E(906) Split030 : Inf file write error {folder}\\install.tzr.inf"},
        {true, 247, 906, L"E(906) Split030 : Inf file write error {folder}\\install.tzr.inf"},
        {true, 248, 901, L"E(901) Split015 : Open Error {folder}\\install.tzr"},
        {false, 243, 1, L"I Merge009 : Initial merge start"},
        {false, 244, 906, L"E(906) Merge026 : Inf file write error {folder}\\install.tmp.inf"},
        {false, 247, 906, L"E(906) Merge026 : Inf file write error {folder}\\install.tmp.inf"},
        {false, 248, 908, L"E(908) Merge023 : File file copy error {dir}\\pieces\\install.tzr {folder}\\install.tmp"},
    };
    for (const Case& c : cases) {
        const std::wstring folder = FolderOfLength(dir_.Path(), c.folderLength, c.split ? L's' : L'm');
        SCOPED_TRACE((c.split ? "split into a folder of " : "merge into a folder of ") +
                     std::to_string(c.folderLength));
        ASSERT_EQ(c.folderLength, folder.size());
        DeleteFileW(Log().c_str());
        const std::wstring args = c.split ? L"/Split /WimFile:{dir}\\install.wim /SplitDir:" + folder +
                                                L" /index:all /HashFile:" + folder + L"\\install.sha"
                                          : L"/Merge /SplitFile:{dir}\\pieces\\install.tzr /WimDir:" + folder;
        Run(args + L" /log:{dir}\\h.log", c.exit, dir_ / L"current");
        const Lines entries = LogEntries(Log());
        ASSERT_GE(entries.size(), 3u);
        EXPECT_EQ(Replace(Replace(c.line, L"{folder}", folder), L"{dir}", dir_.Path()), entries[2]);
        Lines made;
        if (c.exit == 0)
            made = {L"install.sha", L"install.tzr", L"install.tzr.inf"};
        if (c.exit == 1)
            made = {L"install.wim"};
        EXPECT_EQ(made, FilesIn(folder));
        EXPECT_EQ(Lines{}, FilesIn(dir_ / L"current"));
    }
    std::string rebuilt;
    EXPECT_TRUE(ReadFileBytes(std::wstring(L"\\\\?\\") + dir_.Path() + L"\\" +
                                  std::wstring(243 - dir_.Path().size() - 1, L'm') + L"\\install.wim",
                              &rebuilt) &&
                rebuilt == image);
}

// A hash file that the run cannot make is refused before the first piece: a folder, a file of the set by
// any spelling, a name the file system rejects. Nothing is left, so the corrected run succeeds.
TEST_F(HarluneExe, HashFileThatCannotBeMadeIsRefusedBeforeAnyPiece) {
    ASSERT_TRUE(WriteFileBytes(dir_ / L"install.wim", PatternBytes(100000, 17)));
    for (const wchar_t* folder : {L"out", L"current"})
        ASSERT_TRUE(CreateDirectoryW((dir_ / folder).c_str(), nullptr));
    const std::wstring split = L"/Split /WimFile:{dir}\\install.wim /SplitDir:{dir}\\out /index:all /log:{dir}\\h.log ";
    const std::wstring cases[] = {
        L"/HashFile:{dir}\\out",
        L"/HashFile:{dir}\\out\\install.tzr.inf",
        L"/HashFile:{dir}\\out\\INSTALL.TZR",
        L"/HashFile:{dir}\\out\\install.tzr.inf.",  // the file system drops the trailing dot
        L"/HashFile:{dir}\\out\\install.002",       // a piece of the set, which another run makes
        L"/HashFile:{dir}\\out\\a*b",
        L"\"/HashFile:{dir}\\out\\ \"",
        L"\"/HashFile: \"",
        L"/HashFile:{dir}\\out\\" + std::wstring(30000, L'h'),
    };
    for (const std::wstring& hashFile : cases) {
        SCOPED_TRACE(testsupport::Wide2Utf8(hashFile.substr(0, 100)));
        DeleteFileW(Log().c_str());
        Run(split + hashFile, 907, dir_ / L"current");
        const Lines entries = LogEntries(Log());
        ASSERT_GE(entries.size(), 3u);
        EXPECT_EQ(0u, entries[2].find(L"E(907) Split031 : Hash file write error "))
            << testsupport::Wide2Utf8(entries[2]);
        EXPECT_EQ(Lines{}, FilesIn(dir_ / L"out"));
        EXPECT_EQ(Lines{}, FilesIn(dir_ / L"current"));
    }
    Run(split + L"/HashFile:{dir}\\out\\install.sha", 0);
    EXPECT_EQ((Lines{L"install.sha", L"install.tzr", L"install.tzr.inf"}), FilesIn(dir_ / L"out"));
}

// A drive-relative value ("Z:name") is made full against the drive's own current folder, whatever that
// folder's length: some lengths made the system's size query fault while it held the process lock, and
// the run never ended. The current folder is on another drive.
TEST_F(HarluneExe, DriveRelativeValuesAtEveryLengthOfTheDrivesFolder) {
    if (!UnderWine())
        GTEST_SKIP() << "needs Wine's drive Z:, the root of the Unix file system, for folders near its root";
    // Folders of those lengths exist only near the root of Z:, which is the Unix root under Wine.
    std::wstring base;
    for (unsigned attempt = 0; attempt < 100 && base.empty(); ++attempt) {
        wchar_t name[32];
        swprintf(name, 32, L"Z:\\tmp\\hz%08x", GetTickCount() * 7919u + GetCurrentProcessId() * 31u + attempt);
        if (CreateDirectoryW(name, nullptr))
            base = name;
    }
    ASSERT_FALSE(base.empty()) << "no folder could be made in Z:\\tmp";
    struct RemovedAtEnd {
        std::wstring folder;
        ~RemovedAtEnd() { testsupport::RemoveTree(folder); }
    } removed{base};
    const std::string image = PatternBytes(100000, 18);
    for (size_t length = 20; length <= 33; ++length) {
        SCOPED_TRACE("=Z: of " + std::to_string(length) + " characters");
        const std::wstring folder = base + L"\\" + std::wstring(length - base.size() - 1, L'd');
        ASSERT_EQ(length, folder.size());
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\out").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((folder + L"\\merged").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(folder + L"\\install.wim", image));
        const DriveCurrentFolder zFolder(L"=Z:", folder);
        Run(L"/Split /WimFile:Z:install.wim /SplitDir:Z:out /index:all /HashFile:Z:out\\install.sha /log:Z:h.log", 0,
            L"C:\\", 60000);
        EXPECT_EQ((Lines{L"install.sha", L"install.tzr", L"install.tzr.inf"}), FilesIn(folder + L"\\out"));
        Run(L"/Merge /SplitFile:Z:out\\install.tzr /WimDir:Z:merged /log:Z:h.log", 1, L"C:\\", 60000);
        std::string rebuilt;
        EXPECT_TRUE(ReadFileBytes(folder + L"\\merged\\install.wim", &rebuilt) && rebuilt == image);
        const Lines entries = LogEntries(folder + L"\\h.log");
        EXPECT_TRUE(!entries.empty() && entries.back() == L"I Main008 : END : ExitCode 1");
    }
}

}  // namespace
