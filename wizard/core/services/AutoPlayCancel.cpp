// AutoPlay suppression through per-thread call-window-procedure hooks.
#include "AutoPlayCancel.h"

#include <vector>

#include "core/common/Log.h"
#include "winutil/Handles.h"

CKVQAutoPlayCancel g_AutoPlayCancel;

namespace {

constexpr wchar_t kRegisterName[] = L"CKVQAutoPlayCancel::Register";
constexpr wchar_t kUnregisterName[] = L"CKVQAutoPlayCancel::Unregister";
constexpr wchar_t kRegisterWndMsgName[] = L"CKVQAutoPlayCancel::RegisterWndMsg";
// Missing from the headers below Vista.
constexpr DWORD kMsgFltAdd = 1;
using ChangeWindowMessageFilterFunc = BOOL(WINAPI*)(UINT message, DWORD flag);

// A failure whose last error is 0 still has to read as a failure.
DWORD LastFailure() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_INVALID_FUNCTION;
}

// Hook procedures carry no context: this is how one finds the object that hooked its thread. Built on
// first use (objects are built before the entry point) and never destroyed, so it outlives them all.
struct LiveObjects {
    CRITICAL_SECTION lock;
    std::vector<CKVQAutoPlayCancel*> objects;
};

LiveObjects& Live() {
    static LiveObjects* live = [] {
        auto* objects = new LiveObjects;
        InitializeCriticalSection(&objects->lock);
        return objects;
    }();
    return *live;
}

// The message's id is the same for the whole session, so the hook answers the shell without waiting for
// any object's lock (the worker may hold it while it registers).
volatile LONG s_AnsweredMessage = 0;

}  // namespace

CKVQAutoPlayCancel::CKVQAutoPlayCancel() {
    if (!InitializeCriticalSectionAndSpinCount(&Lock, 0)) {
        LockError = LastFailure();
        return;
    }
    LiveObjects& live = Live();
    EnterCriticalSection(&live.lock);
    live.objects.push_back(this);
    LeaveCriticalSection(&live.lock);
}

CKVQAutoPlayCancel::~CKVQAutoPlayCancel() {
    if (LockError != ERROR_SUCCESS)
        return;
    LiveObjects& live = Live();
    EnterCriticalSection(&live.lock);
    for (auto it = live.objects.begin(); it != live.objects.end(); ++it) {
        if (*it == this) {
            live.objects.erase(it);
            break;
        }
    }
    LeaveCriticalSection(&live.lock);
    for (const auto& entry : HookMap)
        UnhookWindowsHookEx(entry.second);
    HookMap.clear();
    DeleteCriticalSection(&Lock);
}

DWORD CKVQAutoPlayCancel::Register(DWORD threadId) {
    if (LockError != ERROR_SUCCESS) {
        Log(kRegisterName, LogHex(LockError));
        return LockError;
    }
    EnterCriticalSection(&Lock);
    DWORD result = ERROR_SUCCESS;
    if (MsgQueryCancelAutoPlay == 0) {
        result = RegisterWndMsg();
        if (result != ERROR_SUCCESS)
            Log(kRegisterName, LogHex(result));
    }
    if (result == ERROR_SUCCESS) {
        if (HookMap.find(threadId) != HookMap.end()) {
            result = ERROR_ALREADY_EXISTS;
        } else {
            HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CallWndProc, nullptr, threadId);
            if (hook) {
                HookMap[threadId] = hook;
            } else {
                result = LastFailure();
                Log(kRegisterName, LogHex(result));
            }
        }
    }
    LeaveCriticalSection(&Lock);
    return result;
}

bool CKVQAutoPlayCancel::Unregister(DWORD threadId) {
    if (LockError != ERROR_SUCCESS)
        return false;
    EnterCriticalSection(&Lock);
    const auto it = HookMap.find(threadId);
    const bool found = it != HookMap.end();
    if (found) {
        if (!UnhookWindowsHookEx(it->second))
            Log(kUnregisterName, LogHex(LastFailure()));
        HookMap.erase(it);
    }
    LeaveCriticalSection(&Lock);
    return found;
}

DWORD CKVQAutoPlayCancel::RegisterWndMsg() {
    if (MsgQueryCancelAutoPlay != 0) {
        Log(kRegisterWndMsgName);
        return ERROR_ALREADY_EXISTS;
    }
    MsgQueryCancelAutoPlay = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    if (MsgQueryCancelAutoPlay == 0) {
        const DWORD error = LastFailure();
        Log(kRegisterWndMsgName, LogHex(error));
        return error;
    }
    InterlockedExchange(&s_AnsweredMessage, static_cast<LONG>(MsgQueryCancelAutoPlay));

    handles::UniqueModule user32(LoadLibraryW(L"User32.dll"));
    if (!user32) {
        const DWORD error = LastFailure();
        Log(kRegisterWndMsgName, LogHex(error));
        return error;
    }
    // The shell runs with lower rights than the elevated wizard; since Vista its message is filtered out
    // unless allowed. Older systems have no filter and no function.
    const auto allow =
        reinterpret_cast<ChangeWindowMessageFilterFunc>(GetProcAddress(user32.Get(), "ChangeWindowMessageFilter"));
    if (!allow)
        return ERROR_SUCCESS;
    if (!allow(MsgQueryCancelAutoPlay, kMsgFltAdd)) {
        const DWORD error = LastFailure();
        Log(kRegisterWndMsgName, LogHex(error));
        return error;
    }
    return ERROR_SUCCESS;
}

HHOOK CKVQAutoPlayCancel::FindHook(DWORD threadId) {
    const auto it = HookMap.find(threadId);
    return it != HookMap.end() ? it->second : nullptr;
}

LRESULT CALLBACK CKVQAutoPlayCancel::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    const UINT answered = static_cast<UINT>(InterlockedCompareExchange(&s_AnsweredMessage, 0, 0));
    if (code >= 0 && call && answered != 0 && call->message == answered) {
        // Answers the sending thread now; what the window procedure returns later no longer reaches it.
        ReplyMessage(1);
        return 1;
    }

    // Looked up under the locks, called outside them: the next hook may send messages of its own.
    const DWORD thread = GetCurrentThreadId();
    HHOOK hook = nullptr;
    LiveObjects& live = Live();
    EnterCriticalSection(&live.lock);
    for (CKVQAutoPlayCancel* object : live.objects) {
        EnterCriticalSection(&object->Lock);
        hook = object->FindHook(thread);
        LeaveCriticalSection(&object->Lock);
        if (hook)
            break;
    }
    LeaveCriticalSection(&live.lock);
    if (!hook && code >= 0)
        return 0;
    return CallNextHookEx(hook, code, wParam, lParam);
}
