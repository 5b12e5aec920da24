// Writes and removes HKEY_LOCAL_MACHINE values in the 32-bit view for tests.
#include "TestRegistry.h"

#include "winutil/Handles.h"
#include "winutil/Registry.h"

namespace testsupport {

// Writes values for tests and takes whole key trees away again, deepest keys first. SetHklmString
// hands its text to SetHklmBytes, and DeleteHklmTree starts the recursive DeleteTree.
// ProgramScreenDpi keeps its key open for its whole life, remembers the value found at the start
// and puts that state back at the end.
bool SetHklmBytes(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    handles::UniqueRegKey h;
    if (winutil::CreateHklm32Key(key, KEY_WRITE, &h) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(h.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool SetHklmString(const std::wstring& key, const std::wstring& name, const std::wstring& value, DWORD type) {
    // The size is in bytes and includes the terminating null: "ab" is stored as 6 bytes. Nulls
    // inside the value are counted too, as REG_MULTI_SZ needs.
    return SetHklmBytes(key, name, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

namespace {

using RegDeleteKeyExW_t = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

// A missing key counts as deleted, so a test can clear a key that was never made. The inner scope
// closes the key before it is deleted.
bool DeleteTree(HKEY parent, const std::wstring& key) {
    {
        handles::UniqueRegKey h;
        if (RegOpenKeyExW(parent, key.c_str(), 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY, h.Receive()) != ERROR_SUCCESS)
            return true;
        wchar_t name[256];
        for (;;) {
            DWORD len = 256;
            // Index 0 each time, because deleting a sub-key moves the next one to the front. A
            // sub-key that stays ends the loop, which would otherwise meet it forever.
            if (RegEnumKeyExW(h.Get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            if (!DeleteTree(h.Get(), name))
                break;
        }
    }
    auto del = reinterpret_cast<RegDeleteKeyExW_t>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    // Neither call removes a key that still has sub-keys, so a failure further down also shows in
    // this result.
    LONG rc = del ? del(parent, key.c_str(), KEY_WOW64_32KEY, 0) : RegDeleteKeyW(parent, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

}  // namespace

bool DeleteHklmTree(const std::wstring& key) {
    return DeleteTree(HKEY_LOCAL_MACHINE, key);
}

ProgramScreenDpi::ProgramScreenDpi(DWORD dpi) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        key_.Receive(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0;
    DWORD size = sizeof old_;
    had_ = RegQueryValueExW(key_.Get(), L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old_), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
    // Set does not touch old_, so later calls with other values still end in the state found here.
    Set(dpi);
}

ProgramScreenDpi::~ProgramScreenDpi() {
    if (!key_.Valid())
        return;
    // Without an earlier value the entry is deleted, not set to the default of old_.
    if (had_)
        Set(old_);
    else
        RegDeleteValueW(key_.Get(), L"LogPixels");
}

bool ProgramScreenDpi::Set(DWORD dpi) {
    return key_.Valid() && RegSetValueExW(key_.Get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                                          sizeof dpi) == ERROR_SUCCESS;
}

}  // namespace testsupport
