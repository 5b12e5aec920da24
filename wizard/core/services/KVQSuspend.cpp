// Suspension of the backup product through the burning product's auxiliary program.
#include "KVQSuspend.h"

#include "AuxCallQueue.h"
#include "core/common/Log.h"

namespace {

// The make page's one suspension, for the program's end to reach.
CKVQSuspend* g_lastBuilt = nullptr;

}  // namespace

CKVQSuspend::CKVQSuspend() {
    g_lastBuilt = this;
}

CKVQSuspend::~CKVQSuspend() {
    if (!endedAtExit_)
        End();
    if (g_lastBuilt == this)
        g_lastBuilt = nullptr;
}

void CKVQSuspend::Start() {
    ProcessId = GetCurrentProcessId();
    startTicket_ = Connector.StartRestSus(ProcessId);
}

void CKVQSuspend::End() {
    if (ProcessId != GetCurrentProcessId())
        Log(L"CKVQSuspend::End");
    // A start still waiting behind a slow call never reached the backup product: nothing to end.
    if (!g_AuxCalls.Withdraw(startTicket_))
        Connector.EndRestSus(ProcessId);
    startTicket_ = 0;
    ProcessId = 0;
}

void CKVQSuspend::EndAtExit(DWORD limitMs) {
    if (g_lastBuilt && !g_lastBuilt->endedAtExit_) {
        g_lastBuilt->End();
        g_lastBuilt->endedAtExit_ = true;
    }
    g_AuxCalls.Finish(limitMs, L"CKVQSuspend::EndAtExit");
}
