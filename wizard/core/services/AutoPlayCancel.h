// Keeps the shell's AutoPlay window from opening over the wizard: every window of a registered thread
// answers the shell's "QueryCancelAutoPlay" with 1.
#pragma once
#include <windows.h>

#include <unordered_map>

class CKVQAutoPlayCancel {
  public:
    CKVQAutoPlayCancel();
    // Unhooks whatever is still registered.
    ~CKVQAutoPlayCancel();
    CKVQAutoPlayCancel(const CKVQAutoPlayCancel&) = delete;
    CKVQAutoPlayCancel& operator=(const CKVQAutoPlayCancel&) = delete;

    // Hooks the thread's window procedures. 0 when hooked now, ERROR_ALREADY_EXISTS when it was hooked
    // already, else the system error of the step that failed (logged).
    DWORD Register(DWORD threadId);
    // True when the thread was registered and is now unhooked.
    bool Unregister(DWORD threadId);

  private:
    DWORD RegisterWndMsg();
    static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);
    // The hook of the thread, or null; under Lock.
    HHOOK FindHook(DWORD threadId);

    CRITICAL_SECTION Lock;
    // The system error when Lock could not be initialised (then nothing is ever hooked).
    DWORD LockError = ERROR_SUCCESS;
    std::unordered_map<DWORD, HHOOK> HookMap;
    UINT MsgQueryCancelAutoPlay = 0;
};

// The program's one object: built before the entry point, destroyed after it.
extern CKVQAutoPlayCancel g_AutoPlayCancel;
