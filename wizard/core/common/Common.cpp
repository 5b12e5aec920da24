// The maker's common utilities.
#include "Common.h"

#include <cstdio>
#include <vector>

#include "winutil/Handles.h"
#include "Log.h"
#include "winutil/Files.h"

namespace Orvelle {
namespace Vessa {
namespace Common {

// Wraps Win32 calls in helpers that keep no state between calls and turn failures into false or 0,
// in many cases with a log entry. ActivateTargetWindow looks up the current foreground window and
// leaves the handover to MoveForegroundTo. ReadProfileString and ParseNumberList suit two passes:
// one without a buffer to learn the size, then one with it, the same DWORD carrying capacity in
// and result out. The two administrator tests rest on different evidence, integrity level and
// group membership, and neither checks the Windows version itself.
bool ActivateTargetWindow(HWND target) {
    HWND foreground = GetForegroundWindow();
    if (!foreground) {
        Log(L"Orvelle::Vessa::Common::ActivateTargetWindow");
        return false;
    }
    return MoveForegroundTo(foreground, target);
}

bool MoveForegroundTo(HWND foreground, HWND target) {
    if (foreground == target)
        return true;
    // Windows lets only the foreground thread's input queue hand over activation, so join it first.
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
    // A thread cannot be attached to itself, so joining is skipped when this thread already owns
    // the foreground window.
    const bool attach = foregroundThread != ownThread;
    if (attach && !AttachThreadInput(ownThread, foregroundThread, TRUE))
        return false;
    if (!SetForegroundWindow(target)) {
        // Undo the join on this path too, or the two threads would go on sharing one input queue.
        if (attach)
            AttachThreadInput(ownThread, foregroundThread, FALSE);
        return false;
    }
    SetActiveWindow(target);
    if (attach && !AttachThreadInput(ownThread, foregroundThread, FALSE))
        return false;
    return true;
}

bool ReadProfileString(const std::wstring& iniPath,
                       const wchar_t* section,
                       const wchar_t* key,
                       wchar_t* out,
                       const wchar_t* defaultText,
                       DWORD* size) {
    if (!size)
        return false;
    // Without this test a missing file would look like a successful read of the default text.
    if (!winutil::FileExists(iniPath))
        return false;
    // The profile API reports a cut value only by filling the buffer, so grow it until the value fits.
    const DWORD cutMargin = (section && key) ? 1 : 2;
    std::vector<wchar_t> buffer;
    DWORD length = 0;
    // A cut value returns passed - 1, or passed - 2 when section or key is null and a list is
    // read. In the first pass passed is 99, so a length of 98 means cut; the next pass offers 199.
    // A value of exactly 98 characters just costs one extra pass.
    for (DWORD k = 1;; ++k) {
        const DWORD passed = 100 * k - 1;
        buffer.assign(100 * k, L'\0');
        length = GetPrivateProfileStringW(section, key, defaultText, buffer.data(), passed, iniPath.c_str());
        if (length != passed - cutMargin)
            break;
    }
    const std::wstring value(buffer.data());
    if (out) {
        // One place is kept for the terminator: with *size 5, "abcdefg" gives "abcd" and *size
        // stays 5. With *size 0 nothing is written.
        const size_t copied = *size == 0 ? 0 : std::min<size_t>(value.size(), *size - 1);
        if (*size > 0) {
            value.copy(out, copied);
            out[copied] = L'\0';
        }
        *size = static_cast<DWORD>(copied + 1);
    } else {
        *size = static_cast<DWORD>(value.size() + 1);
    }
    return true;
}

bool ParseNumberList(int* out, const wchar_t* list, DWORD* count) {
    if (!list || !count)
        return false;
    const std::wstring text(list);
    DWORD found = 0;
    size_t start = 0;
    // A trailing comma leaves start equal to the size, which yields one empty piece and then ends
    // the loop. "3,,12" counts as two numbers.
    while (start <= text.size()) {
        size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos)
            comma = text.size();
        const std::wstring piece = text.substr(start, comma - start);
        start = comma + 1;
        // A ten-character piece could overflow the scan, so such pieces never count.
        if (piece.empty() || piece.size() >= 10)
            continue;
        int number = 0;
        if (swscanf(piece.c_str(), L"%d", &number) != 1)
            continue;
        if (out) {
            // On overflow *count keeps the capacity, while out already holds the numbers that
            // fitted.
            if (found >= *count)
                return false;
            out[found] = number;
        }
        ++found;
    }
    *count = found;
    return true;
}

ULONGLONG MyGetFileSizeEx(const std::wstring& path) {
    // Only reading is shared, so a file that another handle has open for writing cannot be opened
    // here and yields 0.
    handles::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        Log(L"Orvelle::Vessa::Common::MyGetFileSizeEx", LogHexPath(GetLastError(), path));
        return 0;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) {
        Log(L"Orvelle::Vessa::Common::MyGetFileSizeEx", LogHexPath(GetLastError(), path));
        return 0;
    }
    return static_cast<ULONGLONG>(size.QuadPart);
}

bool IsWindowsVistaOrLater() {
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 0;
    version.wServicePackMajor = 0;
    version.wServicePackMinor = 0;
    ULONGLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMINOR, VER_GREATER_EQUAL);
    // The parts are compared from the major version down, so 10.0 passes on its major number and
    // 5.1 fails on it.
    if (VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR,
                           mask)) {
        return true;
    }
    const DWORD error = GetLastError();
    // This error is the ordinary "older system" answer; only other errors are logged.
    if (error != ERROR_OLD_WIN_VERSION)
        Log(L"Orvelle::Vessa::Common::IsWindowsVistaOrLater", LogHex(error));
    return false;
}

bool IsRunningAsAdministratorOnVistaOrLater() {
    const wchar_t* const kName = L"Orvelle::Vessa::Common::IsRunningAsAdministratorOnVistaOrLater";
    handles::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) {
        Log(kName);
        return false;
    }
    DWORD needed = 0;
    // The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER,
    // leaving the required size in needed.
    if (!GetTokenInformation(token.Get(), TokenIntegrityLevel, nullptr, 0, &needed) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        Log(kName, LogHex(GetLastError()));
        return false;
    }
    if (needed == 0) {
        Log(kName);
        return false;
    }
    std::vector<BYTE> buffer(needed);
    if (!GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer.data(), needed, &needed)) {
        Log(kName, LogHex(GetLastError()));
        return false;
    }
    // The SID lies inside buffer, which must stay alive until both comparisons are done. An
    // administrator's unelevated token has medium integrity and gives false.
    PSID label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    return IsWellKnownSid(label, WinHighLabelSid) || IsWellKnownSid(label, WinSystemLabelSid);
}

bool IsRunningAsAdministratorOnXP() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // Builds S-1-5-32-544, the local Administrators group, whose SID is the same whatever the
    // group is called in the system's language.
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &administrators)) {
        Log(L"Orvelle::Vessa::Common::IsRunningAsAdministratorOnXP", LogHex(GetLastError()));
        return false;
    }
    BOOL member = FALSE;
    const BOOL checked = CheckTokenMembership(nullptr, administrators, &member);
    // Saved before FreeSid, which could overwrite the last error.
    const DWORD error = GetLastError();
    FreeSid(administrators);
    if (!checked) {
        Log(L"Orvelle::Vessa::Common::IsRunningAsAdministratorOnXP", LogHex(error));
        return false;
    }
    return member != FALSE;
}

}  // namespace Common
}  // namespace Vessa
}  // namespace Orvelle
