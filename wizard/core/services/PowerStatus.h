// The AC line status that the make page requires before it prepares a disc. It is reached through this
// interface because the status cannot be changed where the wizard is tested (Wine always reports mains
// power); the program uses the system's answer, test executables a scripted one.
#pragma once
#include <windows.h>

class PowerStatus {
  public:
    virtual ~PowerStatus() = default;
    // GetSystemPowerStatus's answer; false when the call fails.
    virtual bool Query(SYSTEM_POWER_STATUS* status) = 0;
};

// The system's answer.
class Win32PowerStatus : public PowerStatus {
  public:
    bool Query(SYSTEM_POWER_STATUS* status) override;
};

// True only for an answer with the AC line online; offline, unknown (255) and a failed query are not.
bool IsAcLineOnline(PowerStatus& power);
