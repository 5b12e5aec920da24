// Registry values of the test's Wine prefix, HKEY_LOCAL_MACHINE in the 32-bit view as the programs read it.
#pragma once
#include <windows.h>

#include <string>

#include "winutil/Handles.h"

namespace testsupport {

bool SetHklmString(const std::wstring& key, const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
bool SetHklmBytes(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size);
// Removes a key with all its values and sub-keys; true when it is gone.
bool DeleteHklmTree(const std::wstring& key);

// The screen DPI that programs started from now on read (HKEY_CURRENT_USER "Control Panel\Desktop"
// LogPixels, which Wine reads when a process starts); the old value comes back when this ends.
class ProgramScreenDpi {
  public:
    explicit ProgramScreenDpi(DWORD dpi);
    ~ProgramScreenDpi();
    ProgramScreenDpi(const ProgramScreenDpi&) = delete;
    ProgramScreenDpi& operator=(const ProgramScreenDpi&) = delete;
    bool Set(DWORD dpi);

  private:
    handles::UniqueRegKey key_;
    DWORD old_ = 96;
    bool had_ = false;
};

}  // namespace testsupport
