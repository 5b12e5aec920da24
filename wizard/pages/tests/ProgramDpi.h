// The screen DPI that programs started from now on read (HKCU "LogPixels"; Wine reads it when a process
// starts); the old value comes back when the object ends.
#pragma once
#include <windows.h>

#include "winutil/Handles.h"

namespace pagetest {

inline constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

class ProgramDpi {
  public:
    explicit ProgramDpi(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, key_.Receive(),
                        nullptr);
        DWORD size = sizeof old_;
        DWORD type = 0;
        had_ = RegQueryValueExW(key_.Get(), L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old_), &size) ==
                   ERROR_SUCCESS &&
               type == REG_DWORD;
        Set(dpi);
    }
    ~ProgramDpi() {
        if (had_)
            Set(old_);
        else
            RegDeleteValueW(key_.Get(), L"LogPixels");
    }

  private:
    void Set(DWORD dpi) {
        RegSetValueExW(key_.Get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    handles::UniqueRegKey key_;
    DWORD old_ = 96;
    bool had_ = false;
};

}  // namespace pagetest
