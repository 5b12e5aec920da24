// Selkin's entry: the switch parser, the dispatch of the chosen action and the console output.
#include "SelkinMain.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "DriveMapping.h"
#include "PartitionTable.h"
#include "winutil/Text.h"

namespace selkin {

// Turns the command line into one action and its exit code, and holds the text helpers for output.
// SelkinMain builds the SelkinState that the steps share, checks start-up, parses the switches
// into that state and then dispatches on CommandCode. Parsing has to come before the dispatch,
// which reads CommandCode and the two disk numbers from the state. It also sets QuietFlag, so a
// _printLog line written before parsing shows, while a later one needs "/LOG".
std::string Fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up the argument list it is given, so it gets a copy and the second
    // pass still finds args at its start.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

std::string Narrow(const std::wstring& text) {
    return winutil::WideToBytes(text, CP_ACP);
}

void _printLog(SelkinState& s, const std::string& text) {
    if (s.QuietFlag != 1)
        s.output.Write(text);
}

void _printAlways(SelkinState& s, const std::string& text) {
    s.output.Write(text);
}

namespace {

// The number after a switch the way the C runtime reads it: blanks skipped, a sign, digits; none gives 0.
int ReadNumber(const std::wstring& text) {
    // " -12x" gives -12: the blank is skipped, the sign is kept aside and reading stops at the
    // first character that is no digit.
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; i++) {
        // Saturate rather than wrap; such a number is refused later anyway.
        if (value < 0x7FFFFFFF)
            value = value * 10 + (text[i] - L'0');
    }
    // The loop can step past the limit once: 214748364 followed by 8 makes 2147483648, which is
    // cut to 2147483647 here so the cast to int keeps its value.
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int>(negative ? -value : value);
}

std::wstring Upper(const wchar_t* text) {
    std::wstring upper(text ? text : L"");
    for (auto& c : upper) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return upper;
}

}  // namespace

// Each action switch overwrites CommandCode, so the last one given wins: "/SHOW /MAP" maps.
// Unknown arguments are passed over, and letter case does not matter because Upper has folded a to
// z.
void _parseCommandLine(SelkinState& s, int argc, wchar_t** argv) {
    s.CommandCode = CmdNone;
    s.QuietFlag = 1;
    for (int i = 0; i < argc; i++) {
        std::wstring arg = Upper(argv[i]);
        if (arg == L"/LOG") {
            s.QuietFlag = 0;
        } else if (arg.compare(0, 6, L"/VIEW:") == 0) {
            s.CommandCode = CmdView;
            s.ViewDiskNumber = ReadNumber(arg.substr(6));
        } else if (arg == L"/SHOW") {
            s.CommandCode = CmdShow;
        } else if (arg == L"/HIDE") {
            s.CommandCode = CmdHide;
        } else if (arg == L"/MAP") {
            s.CommandCode = CmdMap;
        } else if (arg == L"/MAPREG") {
            s.CommandCode = CmdMapReg;
        } else if (arg == L"/UNMAP") {
            s.CommandCode = CmdUnmap;
        } else if (arg == L"/MAP2") {
            s.CommandCode = CmdMap2;
        } else if (arg.compare(0, 8, L"/UNMAP2:") == 0) {
            s.CommandCode = CmdUnmap2;
            s.Unmap2DriveNumber = ReadNumber(arg.substr(8));
        } else if (arg == L"/MAP3") {
            s.CommandCode = CmdMap3;
        } else if (arg == L"/UNMAP3") {
            s.CommandCode = CmdUnmap3;
        }
    }
}

int _noCommand(SelkinState&) {
    return ExitNoCommand;
}

int _executeCommand(SelkinState& s) {
    switch (s.CommandCode) {
        case CmdView:
            // The low byte alone picks the disk, so "/VIEW:257" shows disk 1.
            return _viewMBR(s, s.ViewDiskNumber & 0xFF);
        case CmdShow:
            return _chgPatID(s, 0x07);
        case CmdHide:
            return _chgPatID(s, 0x27);
        case CmdMap:
            return _Map(s, false);
        case CmdUnmap:
            return _UnMap(s);
        case CmdMapReg:
            return _Map(s, true);
        case CmdMap2:
            return _Map2(s);
        case CmdUnmap2:
            return _UnMap2(s, s.Unmap2DriveNumber);
        case CmdMap3:
            return _Map3(s);
        case CmdUnmap3:
            return _UnMap3(s);
        default:
            // CmdNone ends up here, so a run without an action switch returns 279.
            return _noCommand(s);
    }
}

int SelkinMain(int argc, wchar_t** argv, SelkinPlatform& platform, SelkinOutput& output) {
    SelkinState s(platform, output);
    // The one start-up call that can fail; diagnostics are not suppressed yet, so its line always shows.
    if (GetModuleHandleW(nullptr) == nullptr) {
        _printLog(s, Narrow(L"致命的なエラー: MFC の初期化ができませんでした。\n"));
        return ExitStartUp;
    }
    _parseCommandLine(s, argc, argv);
    return _executeCommand(s);
}

}  // namespace selkin
