// peakmem program [args]: runs a program, then prints its exit code, its run time in seconds and its peak
// working set in MiB on one line ("exit 0 seconds 12.345 peak_mib 40.2").
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <string>

#include "winutil/Process.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peakmem program [args]\n");
        return 2;
    }
    std::wstring args;
    for (int i = 2; i < argc; ++i) {
        std::wstring a = argv[i];
        args += (i > 2 ? L" " : L"") + (a.find(L' ') != std::wstring::npos ? L"\"" + a + L"\"" : a);
    }
    winutil::StartOptions options;
    options.inheritHandles = true;
    handles::ProcessHandles child;
    LARGE_INTEGER frequency, started, ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    if (!winutil::StartProcess(winutil::ProgramCommandLine(argv[1], args), options, &child)) {
        std::fprintf(stderr, "peakmem: cannot start (error %lu)\n", GetLastError());
        return 1;
    }
    child.Thread.Reset();
    const HANDLE process = child.Process.Get();
    // Sampled while the child runs too: not every system keeps the counters of a process that has ended.
    double peak = -1;
    auto sample = [&]() {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(process, &counters, sizeof counters) && counters.PeakWorkingSetSize > 0) {
            double mib = counters.PeakWorkingSetSize / 1048576.0;
            if (mib > peak)
                peak = mib;
        }
    };
    while (WaitForSingleObject(process, 20) == WAIT_TIMEOUT)
        sample();
    QueryPerformanceCounter(&ended);
    sample();
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    std::printf("exit %lu seconds %.3f peak_mib %.1f\n", exitCode,
                static_cast<double>(ended.QuadPart - started.QuadPart) / frequency.QuadPart, peak);
    return 0;
}
