// Harlune's run: console lines, log settings, command-line checks per action and the action's exit code.
#include "Harlune.h"

#include <windows.h>

#include <vector>

#include "Check.h"
#include "Log.h"
#include "Merge.h"
#include "RunFiles.h"
#include "Split.h"
#include "winutil/Text.h"

std::wstring StartLine() {
    return L"\x51e6\x7406\x958b\x59cb\n";
}  // 処理開始

std::wstring EndLine(int result) {
    return L"\x51e6\x7406\x7d42\x4e86 " + std::to_wstring(result) + L"\n";
}  // 処理終了

void WriteConsoleText(const std::wstring& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || text.empty())
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        // A console shows Unicode whatever its code page; the CRT's narrow output would not.
        WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0)
        codePage = CP_ACP;
    const std::string bytes = winutil::WideToBytes(text, codePage);
    if (bytes.empty())
        return;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

namespace {

// The log is appended to, and copied to its ".BAK" file when it grows too large: a log path that leads to a
// file the run reads or writes would change that file. The NT spelling and a stream name reach a file that
// no spelling of a file still to be made shows, and a device is no file at all, so they are refused
// whatever they name.
bool LogRefused(const CCmdParams& params, const CRunFiles& files) {
    const std::wstring log = params.GetLogFile();
    if (IsNtOrStreamPath(params.GetLogFileAsGiven()) || NamesDevice(params.GetLogFileAsGiven()) || NamesDevice(log))
        return true;
    return files.Names(log) || files.Names(log + L".BAK");
}

}  // namespace

int CHarlune::Run(int argc, const wchar_t* const* argv) {
    int parseError = params_.Parse(argc, argv);
    std::wstring logPath = params_.GetLogFile();
    if (!logPath.empty()) {
        const CRunFiles files = RunFilesOf(params_);
        if (LogRefused(params_, files))
            return kInvalidCommandLine;
        // A link named as the log can lead to a file of the run that is made only later.
        SetLogTargetCheck([files](const winutil::FileIdentity& file) { return files.Holds(file); });
        g_logFilePath = logPath;
        g_logProgramName = L"Harlune";
        g_logMaxSizeKB = 1024;
        g_logBackup = 1;
        g_logLevel = params_.m_logLevel;
    }
    PrintLogMessage(kLogNormal, kLogInfo, L"-------------------------");
    PrintLogMessage(kLogNormal, kLogInfo, L"Main001 : START : Parameter: %ls", params_.GetParameterString().c_str());
    if (parseError) {
        PrintLogWithCode(kInvalidCommandLine, kLogNormal, kLogError, L"Main003 : Invalid parameter");
        return kInvalidCommandLine;
    }

    int result = kInvalidCommandLine;
    switch (params_.GetAction()) {
        case kActionSplit: {
            std::vector<unsigned> indexes;
            params_.GetIndexArray(&indexes);
            if (params_.GetWimFile().empty() || params_.GetSplitDir().empty() || indexes.empty()) {
                PrintLogWithCode(kInvalidCommandLine, kLogNormal, kLogError, L"Main004 : Invalid parameter for Split");
                return kInvalidCommandLine;
            }
            CSplit split;
            result = split.DoSplit(params_.GetWimFile(), indexes, params_.GetSplitDir(), params_.GetHashFile());
            break;
        }
        case kActionMerge:
            if (params_.GetSplitFile().empty() || params_.GetWimDir().empty()) {
                PrintLogWithCode(kInvalidCommandLine, kLogNormal, kLogError, L"Main005 : Invalid parameter for Merge");
            } else {
                CMerge merge;
                result = merge.DoMerge(params_.GetWimDir(), params_.GetSplitFile());
            }
            break;
        case kActionCheck:
            if (params_.GetSplitFile().empty() || params_.GetHashFile().empty()) {
                PrintLogWithCode(kInvalidCommandLine, kLogNormal, kLogError, L"Main006 : Invalid parameter for Check");
            } else {
                CCheck check;
                result = check.DoCheck(params_.GetHashFile(), params_.GetSplitFile());
            }
            break;
        default:
            PrintLogWithCode(kInvalidCommandLine, kLogNormal, kLogError, L"Main007 : Invalid parameter (Action type)");
            break;
    }
    if (result < 10) {
        PrintLogMessage(kLogNormal, kLogInfo, L"Main008 : END : ExitCode %d", result);
    } else {
        PrintLogMessage(kLogNormal, kLogError, L"Main009 : END : ExitCode %d", result);
    }
    return result;
}

int HarluneMain(int argc, const wchar_t* const* argv) {
    HMODULE module = GetModuleHandleW(nullptr);
    int result = kStartupFailed;
    {
        CHarlune harlune;
        WriteConsoleText(StartLine());
        if (!module) {
            WriteConsoleText(
                L"\x81f4\x547d\x7684\x306a\x30a8\x30e9\x30fc: GetModuleHandle \x304c\x5931\x6557\x3057"
                L"\x307e\x3057\x305f\n");  // 致命的なエラー: GetModuleHandle が失敗しました
        } else {
            result = harlune.Run(argc, argv);
        }
        WriteConsoleText(EndLine(result));
    }
    return result;
}
