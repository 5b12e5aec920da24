// Suspension of the backup product through the burning product's auxiliary program.
#include "KVQSuspend.h"

#include "AuxCallQueue.h"
#include "core/common/Log.h"

CKVQSuspend::~CKVQSuspend() {
    End();
    // The program ends here: every call still queued is made, each after the one before it, first.
    g_AuxCalls.Drain();
}

void CKVQSuspend::End() {
    if (ProcessId != GetCurrentProcessId())
        Log(L"CKVQSuspend::End");
    Connector.EndRestSus(ProcessId);
    ProcessId = 0;
}
