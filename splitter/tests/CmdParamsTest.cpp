// The command line as a table: actions, options, index values, log levels, repeated and unknown keys.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "CmdParams.h"
#include "TestPaths.h"

namespace {

struct Parsed {
    int error;
    int action;
    std::vector<unsigned> indexes;
    unsigned logLevel;
};

Parsed ParseArgs(std::vector<const wchar_t*> args, CCmdParams* params = nullptr) {
    args.insert(args.begin(), L"C:\\tools\\Harlune.exe");
    CCmdParams local;
    CCmdParams& p = params ? *params : local;
    Parsed parsed;
    parsed.error = p.Parse(static_cast<int>(args.size()), args.data());
    parsed.action = p.GetAction();
    p.GetIndexArray(&parsed.indexes);
    parsed.logLevel = p.m_logLevel;
    return parsed;
}

TEST(CmdParams, Table) {
    using V = std::vector<unsigned>;
    struct Case {
        std::vector<const wchar_t*> args;
        int error;
        int action;
        V indexes;
        unsigned logLevel;
    };
    const Case cases[] = {
        {{}, 0, kActionNone, {}, 1},
        {{L"/Split"}, 0, kActionSplit, {}, 1},
        {{L"/S"}, 0, kActionSplit, {}, 1},
        {{L"/merge"}, 0, kActionMerge, {}, 1},
        {{L"/M"}, 0, kActionMerge, {}, 1},
        {{L"/CHECK"}, 0, kActionCheck, {}, 1},
        {{L"/c"}, 0, kActionCheck, {}, 1},
        // An action with a value, or a second action (even the same one).
        {{L"/Split:x"}, 1, kActionSplit, {}, 1},
        {{L"/Split", L"/S"}, 1, kActionSplit, {}, 1},
        {{L"/Check", L"/Merge"}, 1, kActionMerge, {}, 1},
        {{L"/Splitx"}, 1, kActionNone, {}, 1},
        // Index values.
        {{L"/index:all"}, 0, kActionNone, V{0}, 1},
        {{L"/index:ALL"}, 0, kActionNone, V{0}, 1},
        {{L"/index:7"}, 0, kActionNone, V{7}, 1},
        {{L"/index:010"}, 0, kActionNone, V{8}, 1},
        {{L"/index:018"}, 0, kActionNone, V{1}, 1},
        {{L"/index:5-3"}, 0, kActionNone, V({3, 5}), 1},
        {{L"/index:4-4"}, 0, kActionNone, V({4, 4}), 1},
        {{L"/index:99999999999"}, 0, kActionNone, V{2147483647u}, 1},
        {{L"/index:0"}, 1, kActionNone, {}, 1},
        {{L"/index:08"}, 1, kActionNone, {}, 1},
        {{L"/index:-1"}, 1, kActionNone, {}, 1},
        {{L"/index:1-0"}, 1, kActionNone, {}, 1},
        {{L"/index:a-1"}, 1, kActionNone, {}, 1},
        {{L"/index:1-2-3"}, 1, kActionNone, {}, 1},
        {{L"/index:1-"}, 1, kActionNone, {}, 1},
        {{L"/index:x"}, 1, kActionNone, {}, 1},
        {{L"/index:"}, 1, kActionNone, {}, 1},
        {{L"/index"}, 1, kActionNone, {}, 1},
        {{L"/index:1", L"/INDEX:2"}, 1, kActionNone, V({1, 2}), 1},
        // Log levels: letters or 0 keep 1 without an error; an empty value is an error.
        {{L"/loglevel:8"}, 0, kActionNone, {}, 8},
        {{L"/LogLevel:010"}, 0, kActionNone, {}, 8},
        {{L"/loglevel:abc"}, 0, kActionNone, {}, 1},
        {{L"/loglevel:0"}, 0, kActionNone, {}, 1},
        {{L"/loglevel:"}, 1, kActionNone, {}, 1},
        {{L"/loglevel:8", L"/loglevel:2"}, 1, kActionNone, {}, 2},
        // Valued keys: once each, never empty.
        {{L"/WimFile:C:\\a.wim", L"/WIMFILE:C:\\b.wim"}, 1, kActionNone, {}, 1},
        {{L"/SplitDir:"}, 1, kActionNone, {}, 1},
        {{L"/HashFile"}, 1, kActionNone, {}, 1},
        {{L"/log:x", L"/log:y"}, 1, kActionNone, {}, 1},
        // Unknown keys, also the second half of an unquoted path with a blank.
        {{L"/Foo:bar"}, 1, kActionNone, {}, 1},
        {{L"/WimFile:C:\\My", L"Images\\a.wim"}, 1, kActionNone, {}, 1},
        {{L""}, 1, kActionNone, {}, 1},
    };
    for (const Case& c : cases) {
        std::wstring line;
        for (auto a : c.args)
            line += std::wstring(a) + L" ";
        Parsed p = ParseArgs(c.args);
        EXPECT_EQ(c.error, p.error) << line;
        EXPECT_EQ(c.action, p.action) << line;
        EXPECT_EQ(c.indexes, p.indexes) << line;
        EXPECT_EQ(c.logLevel, p.logLevel) << line;
    }
}

TEST(CmdParams, ValuesKeepTheirColonsAndTheParameterString) {
    CCmdParams p;
    Parsed parsed =
        ParseArgs({L"/s", L"/wimfile:C:\\img\\install.wim", L"/SplitDir:D:\\out", L"/index:2",
                   L"/HashFile:D:\\out\\h.sha", L"/log:C:\\l:og.txt", L"/SplitFile:E:\\p.tzr", L"/WimDir:F:\\"},
                  &p);
    EXPECT_EQ(0, parsed.error);
    EXPECT_EQ(L"C:\\img\\install.wim", p.GetWimFile());
    EXPECT_EQ(L"D:\\out", p.GetSplitDir());
    EXPECT_EQ(L"D:\\out\\h.sha", p.GetHashFile());
    EXPECT_EQ(L"C:\\l:og.txt", p.GetLogFile());
    EXPECT_EQ(L"E:\\p.tzr", p.GetSplitFile());
    EXPECT_EQ(L"F:\\", p.GetWimDir());
    EXPECT_EQ(
        L"/s /wimfile:C:\\img\\install.wim /SplitDir:D:\\out /index:2 /HashFile:D:\\out\\h.sha "
        L"/log:C:\\l:og.txt /SplitFile:E:\\p.tzr /WimDir:F:\\",
        p.GetParameterString());
}

// Relative values are made full once, against the current folder and, for "X:" and "X:name", against the
// drive's own current folder: a name joined to them later lands where the system would put it.
TEST(CmdParams, PathValuesAreMadeFullAgainstTheCurrentFolders) {
    testsupport::TempDir dir;
    for (const wchar_t* folder : {L"a", L"a\\b", L"a\\b\\c"})
        ASSERT_TRUE(CreateDirectoryW((dir / folder).c_str(), nullptr));
    const std::wstring current = dir / L"a\\b\\c";
    std::vector<wchar_t> old(GetCurrentDirectoryW(0, nullptr));
    GetCurrentDirectoryW(static_cast<DWORD>(old.size()), old.data());
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"=Q:", L"Q:\\o"));

    CCmdParams p;
    const std::vector<const wchar_t*> args = {L"/s",
                                              L"/WimFile:..\\..\\install.wim",
                                              L"/SplitDir:Q:",
                                              L"/HashFile:.\\sub\\..\\h.sha",
                                              L"/SplitFile:Q:pieces\\install.tzr",
                                              L"/WimDir:\\merged",
                                              L"/log:\\??\\C:\\h.log"};
    const Parsed parsed = ParseArgs(args, &p);
    SetEnvironmentVariableW(L"=Q:", nullptr);
    SetCurrentDirectoryW(old.data());

    EXPECT_EQ(0, parsed.error);
    EXPECT_EQ(dir / L"a\\install.wim", p.GetWimFile());
    // Whether a bare drive's folder ends in a separator differs between systems; it names the same folder.
    EXPECT_TRUE(p.GetSplitDir() == L"Q:\\o" || p.GetSplitDir() == L"Q:\\o\\")
        << testsupport::Wide2Utf8(p.GetSplitDir());
    EXPECT_EQ(current + L"\\h.sha", p.GetHashFile());
    EXPECT_EQ(L"Q:\\o\\pieces\\install.tzr", p.GetSplitFile());
    EXPECT_EQ(current.substr(0, 2) + L"\\merged", p.GetWimDir());
    // The log's full path no longer shows its NT spelling; the refusal reads it as given.
    EXPECT_EQ(L"\\??\\C:\\h.log", p.GetLogFileAsGiven());
    EXPECT_EQ(current.substr(0, 2) + L"\\??\\C:\\h.log", p.GetLogFile());
    EXPECT_EQ(
        L"/s /WimFile:..\\..\\install.wim /SplitDir:Q: /HashFile:.\\sub\\..\\h.sha /SplitFile:Q:pieces\\install.tzr "
        L"/WimDir:\\merged /log:\\??\\C:\\h.log",
        p.GetParameterString());
}

// A stream name, or the NT spelling, in any file or folder value reaches a stream of whatever file the rest
// names: the command line is invalid. A drive-relative value's colon is its drive's. The log's value is
// refused before the log is switched on, not here.
TEST(CmdParams, StreamNamesInPathValuesAreInvalid) {
    const std::pair<const wchar_t*, int> cases[] = {
        // A stream of the named file, or the file itself through a stream name.
        {L"/WimFile:C:\\img\\install.wim:s", 1},
        {L"/SplitDir:D:\\out:s", 1},
        {L"/HashFile:C:\\img\\install.wim:s", 1},
        {L"/HashFile:h.sha::$DATA", 1},
        {L"/SplitFile:Q:p.tzr:s", 1},
        {L"/WimDir:\\\\?\\C:\\m:s", 1},
        // The NT spelling.
        {L"/WimDir:\\??\\C:\\m", 1},
        // The drive's own colon.
        {L"/HashFile:Q:h.sha", 0},
        {L"/WimDir:Q:", 0},
        {L"/SplitFile:\\\\?\\C:\\p.tzr", 0},
        // The log is refused before it is switched on.
        {L"/log:C:\\l:og.txt", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, ParseArgs({L"/S", c.first}).error) << testsupport::Wide2Utf8(c.first);
}

TEST(CmdParams, IsNumber) {
    EXPECT_TRUE(IsNumber(L""));
    EXPECT_TRUE(IsNumber(L"0123456789"));
    EXPECT_FALSE(IsNumber(L"12a"));
    EXPECT_FALSE(IsNumber(L"-1"));
    EXPECT_FALSE(IsNumber(L" 1"));
}

}  // namespace
