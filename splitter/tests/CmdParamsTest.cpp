// The command line as a table: actions, options, index values, log levels, repeated and unknown keys.
#include <gtest/gtest.h>

#include <vector>

#include "CmdParams.h"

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

TEST(CmdParams, IsNumber) {
    EXPECT_TRUE(IsNumber(L""));
    EXPECT_TRUE(IsNumber(L"0123456789"));
    EXPECT_FALSE(IsNumber(L"12a"));
    EXPECT_FALSE(IsNumber(L"-1"));
    EXPECT_FALSE(IsNumber(L" 1"));
}

}  // namespace
