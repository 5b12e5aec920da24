// Benchmark of the disc-set model: generates a typical and a maximal disc-set INI with the folders and files
// they name, loads each in a process of its own and prints the load time and the peak working set. With
// /check it also fails when the typical file's peak working set or the maximal file's load time is over its
// limit, so a load whose cost grows with the square of the file shows up as a failing test.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>

#include "TestPaths.h"
#include "TestRegistry.h"
#include "core/discset/TamselSet.h"
#include "core/ini/Settings.h"
#include "winutil/Files.h"
#include "winutil/Process.h"

namespace {

// Runs as two kinds of process from one executable. The parent writes the storage-drive registry
// value, builds both INI files in a temporary folder and starts itself once per INI through
// RunChild; the child, Load, constructs a CMgr, prints its figures and answers through its exit
// code. A process's peak working set does not go down again, so loading both files in one process
// would charge the first load's peak to the second. The registry value has to exist before a child
// runs, and the parent deletes its key after the last child has ended.
constexpr wchar_t kStorageKey[] = L"SOFTWARE\\Orvelle\\DiscSetBench";
constexpr wchar_t kStorageValue[] = L"Letter";
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kTypicalPeakLimitMiB = 16.0;
constexpr double kMaximalLoadLimitMs = 3000.0;

std::string Narrow(const std::wstring& text) {
    return testsupport::Wide2Utf8(text);
}

PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

// Sets, task sections and the files they need. Typical: 5 sets of a few tasks of every kind, absolute
// paths through the storage drive. Maximal: 100 sets of 100 Files tasks in every disc type, with relative
// paths kept short so the file stays within the INI reader's size limit.
bool MakeTypical(const std::wstring& folder, std::wstring* ini) {
    // Swaps the drive letter for "?": a folder C:\Temp\x becomes ?:\Temp\x, and the load has to
    // take the letter from the registry value that wmain set.
    const std::wstring root = L"?" + folder.substr(1);
    // CreateDirectoryW fails on a folder that exists already, so this needs a fresh folder; the
    // files below need these folders in place.
    bool ok = CreateDirectoryW((folder + L"\\files").c_str(), nullptr) &&
              CreateDirectoryW((folder + L"\\iso").c_str(), nullptr) &&
              CreateDirectoryW((folder + L"\\rec").c_str(), nullptr);
    ok = ok && testsupport::WriteFileBytes(folder + L"\\m.txt", "description") &&
         testsupport::WriteFileBytes(folder + L"\\files\\a.txt", "a") &&
         testsupport::WriteFileBytes(folder + L"\\iso\\disc.iso", "iso") &&
         testsupport::WriteFileBytes(folder + L"\\boot.img", "boot") &&
         testsupport::WriteUtf16File(folder + L"\\rec\\recovery.inf", L"[ImageFileInfo]\r\nImageInfo=x\r\n") &&
         testsupport::WriteFileBytes(folder + L"\\rec\\recovery.kq", "kq") &&
         testsupport::WriteFileBytes(folder + L"\\rec\\recovery.wim", std::string(4096, 'w'));
    if (!ok)
        return false;
    std::wstring text;
    // Appends one task section to text. The extra lines must end in CR LF, since the next section
    // header follows directly. The section name within the flag path keeps the tasks' flag files
    // apart, as in flags\Task_DVD1_1_1_%DiscNum%.flg.
    auto task = [&](const std::wstring& section, const wchar_t* title, const wchar_t* type, const wchar_t* sub,
                    const std::wstring& extra) {
        text += L"[" + section + L"]\r\nTitle=" + title + L"\r\nVolumeLabel=VOL_%DiscNum%\r\nType=" + type +
                L"\r\nFolder=" + root + L"\\" + sub + L"\r\nMessage=" + root + L"\\m.txt\r\nFlag=" + root +
                L"\\flags\\" + section + L"_%DiscNum%.flg\r\n" + extra;
    };
    // Five sets of five tasks give 25 tasks; the ten Image tasks among them all plan the same
    // 4096-byte recovery.wim.
    for (int n = 1; n <= 5; ++n) {
        const std::wstring num = std::to_wstring(n);
        text += L"[Info_" + num + L"]\r\nTitle=Recovery set " + num + L"\r\n";
        task(L"Task_DVD1_" + num + L"_1", L"Recovery %DiscNum%", L"Image", L"rec", L"");
        task(L"Task_DVD1_" + num + L"_2", L"Tools", L"Files", L"files", L"ExclusionList=" + root + L"\\x.ini\r\n");
        task(L"Task_DVD2_" + num + L"_1", L"Recovery %DiscNum%", L"Image", L"rec", L"");
        task(L"Task_DVD2_" + num + L"_2", L"Drivers", L"ISO", L"iso", L"");
        task(L"Task_BD1_" + num + L"_1", L"Everything", L"Files_Bootable", L"files",
             L"BootImg=" + root + L"\\boot.img\r\nBootImgType=2\r\n");
    }
    *ini = folder + L"\\Typical.ini";
    return testsupport::WriteUtf16File(*ini, text);
}

bool MakeMaximal(const std::wstring& folder, std::wstring* ini) {
    if (!CreateDirectoryW((folder + L"\\f").c_str(), nullptr) ||
        !testsupport::WriteFileBytes(folder + L"\\f\\a", "a") || !testsupport::WriteFileBytes(folder + L"\\m", "m"))
        return false;
    static const char* const kTypes[] = {"DVD1", "DVD2", "BD1", "BD2", "BD3", "BD4"};
    std::string text;
    // Room for the whole text, so appending does not reallocate: a task section takes at most 63
    // characters, and 6 types x 100 sets x 100 tasks x 63 is 3,780,000, below the 4,194,304
    // reserved.
    text.reserve(4u << 20);
    char line[96];
    for (int n = 1; n <= 100; ++n) {
        snprintf(line, sizeof line, "[Info_%d]\r\nTitle=S%d\r\n", n, n);
        text += line;
        for (const char* type : kTypes) {
            for (int t = 1; t <= 100; ++t) {
                snprintf(line, sizeof line, "[Task_%s_%d_%d]\r\nTitle=T\r\nType=Files\r\nFolder=f\r\nMessage=m\r\n",
                         type, n, t);
                text += line;
            }
        }
    }
    *ini = folder + L"\\Maximal.ini";
    std::printf("maximal INI: %llu bytes\n", static_cast<unsigned long long>(text.size()));
    // Written with one byte per character, unlike the typical file's UTF-16, so the size printed
    // above is also the size of the file.
    return testsupport::WriteFileBytes(*ini, text);
}

// Child: loads one INI, reports, and fails when a limit (0: none) is passed.
int Load(const std::wstring& ini, const std::wstring& workFolder, double loadLimitMs, double peakLimitMiB) {
    // The maximal INI names its folder and message as plain "f" and "m", which resolve against the
    // current directory; this has to come before the load.
    SetCurrentDirectoryW(workFolder.c_str());
    g_ActRcvDataData.StorageDrive_RegKey = kStorageKey;
    g_ActRcvDataData.StorageDrive_RegValueName = kStorageValue;
    const PROCESS_MEMORY_COUNTERS before = Memory();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    DWORD sets = 0;
    unsigned long long tasks = 0;
    double loadMs = 0;
    double peakMiB = 0;
    {
        TamselSet::CMgr mgr(L"act.ini", ini);
        // Read straight after the constructor, so the counting loop below is not part of the load
        // time.
        QueryPerformanceCounter(&end);
        sets = mgr.SetCount();
        for (DWORD s = 0; s < sets; ++s) {
            for (int type = 0; type < kDiscTypeCount; ++type) {
                DWORD count = 0;
                if (mgr.GetTaskCountInInfo(s, type, &count))
                    tasks += count;
            }
        }
        // Taken while mgr is still alive; after the closing brace its tables would be gone from
        // the private bytes.
        const PROCESS_MEMORY_COUNTERS loaded = Memory();
        // Ticks to milliseconds: 25,000,000 ticks at 10,000,000 per second give 2500 ms. The
        // leading 1000.0 makes the whole calculation floating point.
        loadMs = 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
        peakMiB = loaded.PeakWorkingSetSize / kMiB;
        // The page file figures are unsigned, so they become doubles before the subtraction; a
        // model that held less than the baseline would otherwise print as a huge number.
        std::printf(
            "%s: %lu sets, %llu tasks, load %.1f ms; peak working set %.2f MiB before, %.2f MiB after "
            "loading; private bytes +%.2f MiB held by the model\n",
            Narrow(ini.substr(ini.rfind(L'\\') + 1)).c_str(), static_cast<unsigned long>(sets), tasks, loadMs,
            before.PeakWorkingSetSize / kMiB, peakMiB,
            (static_cast<double>(loaded.PagefileUsage) - static_cast<double>(before.PagefileUsage)) / kMiB);
    }
    bool withinLimits = true;
    // A value equal to the limit passes. Both limits are tested before returning, so one run can
    // report both.
    if (loadLimitMs > 0 && loadMs > loadLimitMs) {
        std::printf("load time over the limit of %.0f ms\n", loadLimitMs);
        withinLimits = false;
    }
    if (peakLimitMiB > 0 && peakMiB > peakLimitMiB) {
        std::printf("peak working set over the limit of %.0f MiB\n", peakLimitMiB);
        withinLimits = false;
    }
    std::fflush(stdout);
    // A load that yields no sets fails too, or an INI that was not read at all would pass as a
    // very fast one.
    return sets > 0 && withinLimits ? 0 : 1;
}

// Passes the limits as decimal text, 3000 as "3000.000000", which wmain reads back with _wtof. The
// paths are quoted because they may hold blanks; a work folder ending in a backslash would escape
// its closing quote.
bool RunChild(const std::wstring& ini, const std::wstring& workFolder, double loadLimitMs, double peakLimitMiB) {
    std::wstring self;
    winutil::GetModuleFilePath(nullptr, &self);
    const std::wstring args = L"/load \"" + ini + L"\" \"" + workFolder + L"\" " + std::to_wstring(loadLimitMs) + L" " +
                              std::to_wstring(peakLimitMiB);
    winutil::StartOptions options;
    options.inheritHandles = true;
    handles::ProcessHandles child;
    if (!winutil::StartProcess(winutil::ProgramCommandLine(self, args), options, &child))
        return false;
    WaitForSingleObject(child.Process.Get(), INFINITE);
    // Starts as a failure, so an exit code that cannot be read does not count as success.
    DWORD exitCode = 1;
    GetExitCodeProcess(child.Process.Get(), &exitCode);
    return exitCode == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The child branch comes first: a child must not set up a folder and registry value of its
    // own. The six arguments are the program, /load, the INI, the work folder and the two limits.
    if (argc == 6 && std::wstring(argv[1]) == L"/load")
        return Load(argv[2], argv[3], _wtof(argv[4]), _wtof(argv[5]));
    const bool check = argc == 2 && std::wstring(argv[1]) == L"/check";

    testsupport::TempDir dir;
    // The first three characters of the temporary path, such as C:\, so that "?" leads back to the
    // drive the files are on.
    if (!testsupport::SetHklmString(kStorageKey, kStorageValue, dir.Path().substr(0, 3))) {
        std::printf("cannot set the storage drive value\n");
        return 1;
    }
    std::wstring typical, maximal;
    const bool made = MakeTypical(dir.Path(), &typical) && MakeMaximal(dir.Path(), &maximal);
    // Empties the parent's buffer before a child starts, so the size line from MakeMaximal comes
    // out ahead of the children's reports when the output is a file or pipe.
    std::fflush(stdout);
    // The typical file is held to the memory limit and the maximal one to the time limit; without
    // /check both are 0. A failed typical run skips the maximal one.
    const bool ok = made && RunChild(typical, dir.Path(), 0, check ? kTypicalPeakLimitMiB : 0) &&
                    RunChild(maximal, dir.Path(), check ? kMaximalLoadLimitMs : 0, 0);
    testsupport::DeleteHklmTree(kStorageKey);
    if (!ok)
        std::printf("benchmark failed\n");
    return ok ? 0 : 1;
}
