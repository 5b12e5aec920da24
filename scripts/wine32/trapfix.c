/* Preloaded into the 32-bit Wine loader under qemu-i386 user emulation. qemu leaves the trap number of the
 * signal context at -1, so Wine would report an access violation as an illegal instruction and never see a
 * guard-page fault as one. This fills the trap number from the signal and its si_code before Wine's
 * handler runs. Built with -ffreestanding -nostdlib: no i386 headers needed, so the i386 layouts are here. */

typedef void (*Handler)(int, void*, void*);

struct KSigaction { /* glibc's struct sigaction on i386 */
    Handler handler;
    unsigned long mask[32];
    int flags;
    void (*restorer)(void);
};

enum { kSaSiginfo = 4, kSigIll = 4, kSigTrap = 5, kSigBus = 7, kSigFpe = 8, kSigSegv = 11, kMaxSignal = 65 };
enum { kGregsOffset = 20, kRegTrapno = 12 };               /* ucontext_t: uc_flags, uc_link, uc_stack */
enum { kSiKernel = 0x80, kFpeIntDiv = 1, kFpeIntOvf = 2, kTrapTrace = 2 };
enum { kTrapDivide = 0, kTrapSingleStep = 1, kTrapBreakpoint = 3, kTrapOverflow = 4, kTrapInvalidOpcode = 6,
       kTrapProtection = 13, kTrapPageFault = 14, kTrapFpu = 16, kTrapAlignment = 17 };

extern void* dlsym(void* handle, const char* name);
extern int unsetenv(const char* name);

static Handler g_wineHandlers[kMaxSignal];
typedef int (*SigactionFunc)(int, const struct KSigaction*, struct KSigaction*);
static SigactionFunc g_realSigaction;

static int TrapFor(int sig, int code) {
    switch (sig) {
    case kSigSegv:
        return code == kSiKernel ? kTrapProtection : kTrapPageFault;
    case kSigBus:
        return kTrapAlignment;
    case kSigIll:
        return kTrapInvalidOpcode;
    case kSigFpe:
        return code == kFpeIntDiv ? kTrapDivide : code == kFpeIntOvf ? kTrapOverflow : kTrapFpu;
    case kSigTrap:
        return code == kTrapTrace ? kTrapSingleStep : kTrapBreakpoint;
    }
    return -1;
}

static void FillTrap(int sig, void* info, void* context) {
    int* gregs = (int*)((char*)context + kGregsOffset);
    if (gregs[kRegTrapno] == -1)
        gregs[kRegTrapno] = TrapFor(sig, ((int*)info)[2]);
    g_wineHandlers[sig](sig, info, context);
}

int sigaction(int sig, const struct KSigaction* act, struct KSigaction* old) {
    if (!g_realSigaction)
        g_realSigaction = (SigactionFunc)dlsym((void*)-1L, "sigaction");
    if (!act || sig <= 0 || sig >= kMaxSignal || !(act->flags & kSaSiginfo) || TrapFor(sig, 0) == -1)
        return g_realSigaction(sig, act, old);
    struct KSigaction mine = *act;
    mine.handler = FillTrap;
    int result = g_realSigaction(sig, &mine, old);
    if (old && old->handler == (Handler)FillTrap)
        old->handler = g_wineHandlers[sig];
    if (result == 0)
        g_wineHandlers[sig] = act->handler;
    return result;
}

/* 64-bit programs that this process starts must not inherit an i386 preload. */
__attribute__((constructor)) static void ForgetPreload(void) {
    unsetenv("LD_PRELOAD");
}
