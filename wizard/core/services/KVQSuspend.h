// Suspension of the backup product while discs are made: the burning product's auxiliary program is started
// with "/StartRestSus" when the make page opens and with "/EndRestSus" when it closes, each time with the
// process id the suspension was started for.
#pragma once
#include <windows.h>

#include "BrnAppCnctor.h"

class CKVQSuspend {
  public:
    CKVQSuspend();
    // Ends the suspension once more, unless EndAtExit has.
    ~CKVQSuspend();
    CKVQSuspend(const CKVQSuspend&) = delete;
    CKVQSuspend& operator=(const CKVQSuspend&) = delete;

    // Records this process's id and queues the start for it.
    void Start();
    // Starts the auxiliary program with "/EndRestSus" and the recorded id (logged when that is not this
    // process's), then forgets the id. A start that has not begun yet is taken back instead, and no end
    // is needed.
    void End();
    // The program's end, while it still holds its single-instance mutex: the suspension built last is
    // ended once more, then the queued calls are made within limitMs for all of them together, and what
    // is left is logged and given up.
    static void EndAtExit(DWORD limitMs = kAuxCallWaitMs);

    DWORD ProcessId = 0;  // the process the suspension was started for; 0 when none
    CBrnAppCnctor Connector;

  private:
    DWORD startTicket_ = 0;  // the queued start, until End
    bool endedAtExit_ = false;
};
