// Suspension of the backup product while discs are made: the burning product's auxiliary program is started
// with "/StartRestSus" when the make page opens and with "/EndRestSus" when it closes, each time with the
// process id the suspension was started for.
#pragma once
#include <windows.h>

#include "BrnAppCnctor.h"

class CKVQSuspend {
  public:
    CKVQSuspend() = default;
    // The program's end ends the suspension once more, and returns once the queued calls have been made.
    ~CKVQSuspend();
    CKVQSuspend(const CKVQSuspend&) = delete;
    CKVQSuspend& operator=(const CKVQSuspend&) = delete;

    // Starts the auxiliary program with "/EndRestSus" and the recorded id (logged when that is not this
    // process's), then forgets the id.
    void End();

    DWORD ProcessId = 0;  // the process the suspension was started for; 0 when none
    CBrnAppCnctor Connector;
};
