// The burning-product connector.
#include "BrnAppCnctor.h"

#include <utility>
#include <vector>

#include "AuxCallQueue.h"
#include "FileLocation.h"
#include "core/common/Log.h"
#include "core/ini/BaseIniMgr.h"
#include "winutil/Files.h"
#include "winutil/Handles.h"
#include "winutil/Registry.h"

namespace {

// Resolves the burning product's files once, at construction, and gives the other methods the
// paths and the export found there. The lookup goes from the registry folder to the engine, the
// interface library and the auxiliary program, and the first missing piece ends it with the object
// invalid. Drive data runs from the library's export through a text buffer into ParseOddsList,
// which fills the caller's array. Engine starts are made directly and hand back process handles,
// while auxiliary calls go to the shared queue and return at once. Exit codes are classified
// without using any object state.
constexpr wchar_t kCtorName[] = L"CBrnAppCnctor::CBrnAppCnctor";
constexpr wchar_t kOddsInfoName[] = L"CBrnAppCnctor::GetOddsInfo";
constexpr wchar_t kProductKey[] = L"SOFTWARE\\Orvelle\\Quillan";
// 522 bytes: 260 characters and the terminating 0.
constexpr DWORD kInstFolderChars = 261;

// Which disc type a capability code stands for; -1 for codes that mean nothing here.
int DiscTypeOfCode(DWORD code) {
    // The result is used as an index into OddInfo::CanWrite, so several codes can set the same
    // flag: 101 and 104 both mark DVD1.
    if (code >= 101 && code <= 104)
        return DVD1;
    if (code == 105)
        return DVD2;
    if (code == 201 || code == 202)
        return BD1;
    if (code == 203 || code == 204)
        return BD2;
    if (code == 205 || code == 206)
        return BD3;
    if (code == 207)
        return BD4;
    // ParseOddsList skips a negative result, so a code outside these ranges, such as 106 or 208,
    // adds no disc type and does not fail the list.
    return -1;
}

}  // namespace

CBrnAppCnctor::CBrnAppCnctor() {
    Valid = GetInstFolderPath(&InstFolder);
    if (!Valid)
        return;
    // One trailing backslash is dropped because the paths below add their own: "C:\Apps\" becomes
    // "C:\Apps", then "C:\Apps\Quilcore.exe".
    if (!InstFolder.empty() && InstFolder.back() == L'\\')
        InstFolder.pop_back();

    CorePath = InstFolder + L"\\Quilcore.exe";
    if (!winutil::FileExists(CorePath)) {
        Log(kCtorName, CorePath);
        // AuxAppPath is assigned only further down, so up to there it is still empty and need not
        // be cleared.
        Invalidate(false);
        return;
    }
    const std::wstring libraryPath = InstFolder + L"\\Quilif.dll";
    if (!winutil::FileExists(libraryPath)) {
        Log(kCtorName, libraryPath);
        Invalidate(false);
        return;
    }
    // IfLib keeps the module loaded for the connector's lifetime; pfnGetOddsListW points into it
    // and must not be called after it is released.
    IfLib.Reset(winutil::LoadLibraryOwnFolderFirst(libraryPath));
    if (!IfLib) {
        Log(kCtorName, LogHexPath(GetLastError(), libraryPath));
        Invalidate(false);
        return;
    }
    AuxAppPath = InstFolder + L"\\Ambrel.exe";
    if (!winutil::FileExists(AuxAppPath)) {
        Log(kCtorName, AuxAppPath);
        Invalidate(true);
        return;
    }
    // Without the export the engine can still be started; only the drive list is out of reach.
    pfnGetOddsListW = reinterpret_cast<GetOddsListWFunc>(GetProcAddress(IfLib.Get(), "GetOddsListW"));
    // Valid stays true here, so IsValid() does not promise a drive list; GetOddsInfo tests the
    // pointer itself.
    if (!pfnGetOddsListW)
        Log(kCtorName, LogHex(GetLastError()));
}

// IfLib is left alone: when the auxiliary program is missing the library stays loaded, but the
// export has not been looked up yet, so GetOddsInfo still refuses.
void CBrnAppCnctor::Invalidate(bool clearAuxAppPath) {
    Valid = false;
    InstFolder.clear();
    CorePath.clear();
    if (clearAuxAppPath)
        AuxAppPath.clear();
}

bool CBrnAppCnctor::GetInstFolderPath(std::wstring* out) {
    out->clear();
    winutil::RegistryText value = winutil::ReadHklm32Text(kProductKey, L"InstFolder", kInstFolderChars);
    if (value.openResult != ERROR_SUCCESS) {
        Log(L"CBrnAppCnctor::GetInstFolderPath", LogHexPath(static_cast<DWORD>(value.openResult), kProductKey));
        return false;
    }
    // An empty value reads as an empty folder, as the product's own reader takes it.
    if (value.readResult == ERROR_NO_DATA)
        value.readResult = ERROR_SUCCESS;
    // The type is tested even for an empty value, so only a REG_SZ passes; other string types such
    // as REG_EXPAND_SZ are refused.
    if (value.readResult != ERROR_SUCCESS || value.type != REG_SZ) {
        Log(L"CBrnAppCnctor::GetInstFolderPath", LogHexPath(static_cast<DWORD>(value.readResult), L"InstFolder"));
        return false;
    }
    *out = value.text;
    return true;
}

bool CBrnAppCnctor::ParseOddsList(const wchar_t* buffer, size_t bufferChars, OddInfo* drives, DWORD* count) {
    size_t length = 0;
    // The scan is bounded by bufferChars, so a buffer without a terminating 0 is read to its end
    // and no further.
    while (length < bufferChars && buffer[length] != L'\0')
        ++length;
    const std::wstring text(buffer, length);
    const DWORD capacity = *count;
    *count = 0;

    size_t pos = 0;
    // One pass per line of the form letter, tab, name, tab, codes separated by commas, line feed.
    // "E:", "Drive", "101,201" gives letter E, name Drive and the flags DVD1 and BD1. An empty
    // line or the end of the text finishes the list successfully, so an empty text yields zero
    // drives.
    for (;;) {
        if (pos >= text.size() || text[pos] == L'\n')
            return true;
        // The test comes before the line is parsed, so with a full array any further line fails
        // the call, even one whose drive would be dropped. The drives stored so far stay in the
        // array and in *count.
        if (*count == capacity) {
            Log(kOddsInfoName, LogHexHex(capacity, *count));
            return false;
        }
        OddInfo drive;
        const size_t firstTab = text.find(L'\t', pos);
        if (firstTab == std::wstring::npos) {
            Log(kOddsInfoName, text.substr(pos));
            return false;
        }
        // Only the first character of the field is kept, so "E:" and "E" give the same letter.
        drive.DrvLttr = text[pos];
        pos = firstTab + 1;
        const size_t secondTab = text.find(L'\t', pos);
        if (secondTab == std::wstring::npos) {
            Log(kOddsInfoName, text.substr(pos));
            return false;
        }
        drive.Name = text.substr(pos, secondTab - pos);
        pos = secondTab + 1;
        // A line must end in a line feed, the last one too. The loop below relies on this: lineEnd
        // is always found, because pos never passes it before the last code.
        if (text.find(L'\n', pos) == std::wstring::npos) {
            Log(kOddsInfoName, text.substr(pos));
            return false;
        }
        for (;;) {
            const size_t lineEnd = text.find(L'\n', pos);
            const size_t comma = text.find(L',', pos);
            // A comma beyond the line feed belongs to a later line. In "101,201" the comma at 3
            // ends the first code, and the second then runs to the line feed at 7.
            const bool lastCode = comma == std::wstring::npos || comma > lineEnd;
            const size_t tokenEnd = lastCode ? lineEnd : comma;
            const std::wstring token = text.substr(pos, tokenEnd - pos);
            pos = tokenEnd + 1;
            if (!token.empty()) {
                // Zero maps to no disc type, so a token that leaves code untouched sets no flag.
                DWORD code = 0;
                IniConvert::ScanUnsigned(token, &code);
                const int type = DiscTypeOfCode(code);
                if (type >= 0)
                    drive.CanWrite[type] = true;
            }
            if (lastCode)
                break;
        }
        if (drive.CanWrite[DVD1])
            drives[(*count)++] = drive;
        if (pos >= text.size())
            return true;
    }
}

bool CBrnAppCnctor::GetOddsInfo(OddInfo* drives, DWORD* count) const {
    if (!IfLib || !pfnGetOddsListW || !drives || !count) {
        Log(kOddsInfoName);
        return false;
    }
    std::vector<wchar_t> buffer(kOddsListChars, L'\0');
    DWORD size = kOddsListChars;
    const DWORD result = pfnGetOddsListW(buffer.data(), &size);
    // Having no drive is a success with a count of zero, which callers can tell from a failed
    // query by the return value.
    if (result == kOddsListResultNoDrive) {
        *count = 0;
        return true;
    }
    if (result != kOddsListResultList) {
        Log(kOddsInfoName, LogHex(result));
        return false;
    }
    // The whole buffer length is passed, not the size the export may have changed; the zero fill
    // above ends the text if the export writes no terminator itself.
    return ParseOddsList(buffer.data(), buffer.size(), drives, count);
}

bool CBrnAppCnctor::ExecuteBrnApp(const std::wstring& jobFilePath, handles::ProcessHandles* process) const {
    if (!Valid) {
        Log(L"CBrnAppCnctor::ExecuteBrnApp");
        return false;
    }
    // The engine takes the job file's path unquoted: that is its own command-line contract.
    const std::wstring arguments = L"/F:" + jobFilePath;
    if (!ExecuteFile(CorePath, arguments, false, process, nullptr)) {
        Log(L"CBrnAppCnctor::ExecuteBrnApp", CorePath);
        Log(L"CBrnAppCnctor::ExecuteBrnApp", arguments);
        return false;
    }
    return true;
}

BrnExitClass CBrnAppCnctor::ClassifyExitCode(DWORD code) {
    if (code == 0)
        return BRN_EXIT_SUCCESS;
    // The groups do not overlap, so the order of the tests does not matter. Codes left out of the
    // ranges, such as 112, end as BRN_EXIT_UNKNOWN.
    if (code == 1 || code == 2 || (code >= 100 && code <= 111) || code == 113 || code == 114 || code == 119 ||
        code == 200 || (code >= 300 && code <= 309) || (code >= 314 && code <= 319) || code == 326)
        return BRN_EXIT_PREPARING;
    if ((code >= 310 && code <= 313) || code == 325)
        return BRN_EXIT_ABORTED;
    if (code == 115 || code == 116 || (code >= 320 && code <= 322))
        return BRN_EXIT_BURNING;
    if (code == 117 || code == 118 || code == 323 || code == 324)
        return BRN_EXIT_VERIFYING;
    if (code == kMkDiscSplitFailedCode)
        return BRN_EXIT_SPLIT_FAILED;
    if (code == kMkDiscIsoFailedCode)
        return BRN_EXIT_ISO_FAILED;
    return BRN_EXIT_UNKNOWN;
}

DWORD CBrnAppCnctor::StartAuxApp(const wchar_t* functionName, const wchar_t* action, DWORD processId) const {
    // The call holds its own copies of the path and arguments, so it does not depend on this
    // connector once posted. functionName is kept as a bare pointer and must outlive the call,
    // which the literals passed below do. Process 1234 gives "/StartRestSus /ID:1234".
    AuxCall call;
    call.Program = AuxAppPath;
    call.Arguments = std::wstring(action) + L" /ID:" + std::to_wstring(processId);
    call.FunctionName = functionName;
    call.WaitLimitMs = AuxCallWaitMs;
    return g_AuxCalls.Post(std::move(call));
}

DWORD CBrnAppCnctor::StartRestSus(DWORD processId) const {
    return StartAuxApp(L"CBrnAppCnctor::StartRestSus", L"/StartRestSus", processId);
}

void CBrnAppCnctor::EndRestSus(DWORD processId) const {
    // The ticket is dropped, so the caller gets nothing with which to withdraw an end.
    StartAuxApp(L"CBrnAppCnctor::EndRestSus", L"/EndRestSus", processId);
}
