// Suspension of the backup product through the burning product's auxiliary program.
#include "KVQSuspend.h"

#include "core/common/Log.h"

CKVQSuspend::~CKVQSuspend() {
    End();
}

void CKVQSuspend::End() {
    if (ProcessId != GetCurrentProcessId())
        Log(L"CKVQSuspend::End");
    Connector.EndRestSus(ProcessId);
    ProcessId = 0;
}
