// Folders made and held in one call, and final paths of handles.
#include "winutil/HeldFolders.h"

#include <winternl.h>

namespace winutil {

namespace {

// ntdll's native calls, present since NT 4, and the final path of a handle, present since Vista: all looked
// up at run time, since nothing newer than XP is linked and ntdll's are not linked at all.
using NtCreateFileFunc = LONG(WINAPI*)(PHANDLE,
                                       ACCESS_MASK,
                                       POBJECT_ATTRIBUTES,
                                       PIO_STATUS_BLOCK,
                                       PLARGE_INTEGER,
                                       ULONG,
                                       ULONG,
                                       ULONG,
                                       ULONG,
                                       PVOID,
                                       ULONG);
using DosPathToNtPathFunc = BOOLEAN(WINAPI*)(PCWSTR, PUNICODE_STRING, PCWSTR*, PVOID);
using FreeUnicodeStringFunc = VOID(WINAPI*)(PUNICODE_STRING);
using StatusToErrorFunc = ULONG(WINAPI*)(LONG);
using GetFinalPathNameByHandleWFunc = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// The file name with long names and the volume's drive letter or share: "\\?\X:\..." or "\\?\UNC\...".
constexpr DWORD kNormalizedDosName = 0;  // FILE_NAME_NORMALIZED | VOLUME_NAME_DOS

struct NativeCalls {
    NtCreateFileFunc createFile = nullptr;
    DosPathToNtPathFunc dosPathToNtPath = nullptr;
    FreeUnicodeStringFunc freeUnicodeString = nullptr;
    StatusToErrorFunc statusToError = nullptr;
    bool Complete() const { return createFile && dosPathToNtPath && freeUnicodeString && statusToError; }
};

NativeCalls LookUpNativeCalls() {
    NativeCalls calls;
    // ntdll is in every process and never unloaded, so its handle needs no owner.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return calls;
    calls.createFile = reinterpret_cast<NtCreateFileFunc>(GetProcAddress(ntdll, "NtCreateFile"));
    calls.dosPathToNtPath =
        reinterpret_cast<DosPathToNtPathFunc>(GetProcAddress(ntdll, "RtlDosPathNameToNtPathName_U"));
    calls.freeUnicodeString = reinterpret_cast<FreeUnicodeStringFunc>(GetProcAddress(ntdll, "RtlFreeUnicodeString"));
    calls.statusToError = reinterpret_cast<StatusToErrorFunc>(GetProcAddress(ntdll, "RtlNtStatusToDosError"));
    return calls;
}

}  // namespace

DWORD CreateHeldFolder(const std::wstring& path,
                       PSECURITY_DESCRIPTOR security,
                       DWORD access,
                       DWORD share,
                       handles::UniqueFile* folder) {
    const NativeCalls calls = LookUpNativeCalls();
    if (!calls.Complete())
        return ERROR_PROC_NOT_FOUND;
    // The name as the Win32 calls would read it ("\??\X:\..."), so the folder is the one CreateDirectoryW
    // would make.
    UNICODE_STRING ntName = {};
    if (!calls.dosPathToNtPath(path.c_str(), &ntName, nullptr, nullptr))
        return ERROR_BAD_PATHNAME;
    OBJECT_ATTRIBUTES attributes = {};
    attributes.Length = sizeof(attributes);
    attributes.ObjectName = &ntName;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    attributes.SecurityDescriptor = security;
    IO_STATUS_BLOCK status = {};
    HANDLE made = INVALID_HANDLE_VALUE;
    // FILE_CREATE fails on any existing name, and the handle comes from the same call that made the folder.
    const LONG result =
        calls.createFile(&made, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                         FILE_CREATE, FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    calls.freeUnicodeString(&ntName);
    if (result < 0) {
        const DWORD error = calls.statusToError(result);
        return error != ERROR_SUCCESS ? error : ERROR_CANNOT_MAKE;
    }
    folder->Reset(made);
    return ERROR_SUCCESS;
}

DWORD FinalPathOf(HANDLE handle, std::wstring* path) {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto finalPathName =
        kernel32
            ? reinterpret_cast<GetFinalPathNameByHandleWFunc>(GetProcAddress(kernel32, "GetFinalPathNameByHandleW"))
            : nullptr;
    if (!finalPathName)
        return ERROR_PROC_NOT_FOUND;
    // The first answer may ask for more room; the path cannot grow between two calls while the handle is held
    // open, but a second answer that asks again is still taken as a failure rather than looped on.
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::wstring buffer(size, L'\0');
        const DWORD length = finalPathName(handle, &buffer[0], size, kNormalizedDosName);
        if (length == 0) {
            const DWORD error = GetLastError();
            return error != ERROR_SUCCESS ? error : ERROR_PATH_NOT_FOUND;
        }
        if (length < size) {
            buffer.resize(length);
            *path = buffer;
            return ERROR_SUCCESS;
        }
        size = length;
    }
    return ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace winutil
