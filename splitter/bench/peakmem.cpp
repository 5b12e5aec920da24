// peakmem program [args]: runs a program, then prints its exit code, its run time in seconds and its peak
// working set in MiB on one line ("exit 0 seconds 12.345 peak_mib 40.2").
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peakmem program [args]\n");
        return 2;
    }
    std::wstring line = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) {
        std::wstring a = argv[i];
        line += a.find(L' ') != std::wstring::npos ? L" \"" + a + L"\"" : L" " + a;
    }
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER frequency, started, ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "peakmem: cannot start (error %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(pi.hThread);
    // Sampled while the child runs too: not every system keeps the counters of a process that has ended.
    double peak = -1;
    auto sample = [&]() {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(pi.hProcess, &counters, sizeof counters) && counters.PeakWorkingSetSize > 0) {
            double mib = counters.PeakWorkingSetSize / 1048576.0;
            if (mib > peak)
                peak = mib;
        }
    };
    while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT)
        sample();
    QueryPerformanceCounter(&ended);
    sample();
    DWORD exitCode = 0;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hProcess);
    std::printf("exit %lu seconds %.3f peak_mib %.1f\n", exitCode,
                static_cast<double>(ended.QuadPart - started.QuadPart) / frequency.QuadPart, peak);
    return 0;
}
