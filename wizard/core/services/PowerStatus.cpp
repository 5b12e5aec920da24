// The system's AC line status.
#include "PowerStatus.h"

namespace {
constexpr BYTE kAcLineOnline = 1;
}

bool Win32PowerStatus::Query(SYSTEM_POWER_STATUS* status) {
    return GetSystemPowerStatus(status) != FALSE;
}

bool IsAcLineOnline(PowerStatus& power) {
    // A failed query ends the test at once, so the zeroed status is not judged.
    SYSTEM_POWER_STATUS status = {};
    return power.Query(&status) && status.ACLineStatus == kAcLineOnline;
}
