// Running-program finder over the process list and the top-level windows.
#include "ConflictApp.h"

#include <string>
#include <vector>

#include "core/common/Common.h"
#include "winutil/Handles.h"
#include "winutil/Paths.h"
#include "winutil/Registry.h"

// Detects listed programs by comparing the file path of each running process with paths built from
// the registry, then brings a match's window forward. ActivateRunningConflictApp first records
// matching process ids in the slots of the caller's search record, then enumerates the top-level
// windows, whose callback adds a window to each matching slot. That record carries all results
// between the two steps, so the slots must be filled before the windows are walked. A row whose
// path cannot be resolved is passed over.
const ConflictAppEntry ConflictAppTable[kConflictAppCount] = {
    {L"SOFTWARE\\Orvelle\\Quillan", L"InstFolder", L"Quilcore.EXE", 1},
    {L"SOFTWARE\\Orvelle\\Zarvik", L"InstFolder", L"Lodwick\\KVQPROG.EXE", 1},
    {L"SOFTWARE\\Orvelle\\Zarvik", L"InstFolder", L"Lodwick\\KVQMAIN.EXE", 1},
    {L"SOFTWARE\\Orvelle\\Zarvik", L"InstFolder", L"Tevrin\\Tevrin.exe", 1},
    {L"SOFTWARE\\Orvelle\\Zarvik", L"InstFolder", L"Tevrin\\Tevrin_BF.exe", 1},
    {L"SOFTWARE\\Orvelle\\Zarvik", L"InstFolder", L"Brenlow\\Brenlow.exe", 1},
};

namespace {

using EnumProcessesFunc = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFunc = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleFileNameExWFunc = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);

// The three pointers are usable only while library holds the module they came from, so they must
// stay together in one object.
struct ProcessFunctions {
    handles::UniqueModule library;
    EnumProcessesFunc enumProcesses = nullptr;
    EnumProcessModulesFunc enumProcessModules = nullptr;
    GetModuleFileNameExWFunc moduleFileName = nullptr;
};

// kernel32 carries the K32 names from Windows 7 on; older systems have them only in Psapi.dll.
bool LoadProcessFunctions(ProcessFunctions* f) {
    struct Source {
        const wchar_t* library;
        const char* enumProcesses;
        const char* enumModules;
        const char* fileName;
    };
    const Source sources[] = {
        {L"kernel32.dll", "K32EnumProcesses", "K32EnumProcessModules", "K32GetModuleFileNameExW"},
        {L"Psapi.dll", "EnumProcesses", "EnumProcessModules", "GetModuleFileNameExW"},
    };
    // A source counts only when it has all three functions, so pointers from two libraries are
    // never used together. A partial find is overwritten by the next source or discarded with the
    // false result.
    for (const Source& source : sources) {
        handles::UniqueModule library(LoadLibraryW(source.library));
        if (!library)
            continue;
        f->enumProcesses = reinterpret_cast<EnumProcessesFunc>(GetProcAddress(library.Get(), source.enumProcesses));
        f->enumProcessModules =
            reinterpret_cast<EnumProcessModulesFunc>(GetProcAddress(library.Get(), source.enumModules));
        f->moduleFileName = reinterpret_cast<GetModuleFileNameExWFunc>(GetProcAddress(library.Get(), source.fileName));
        if (f->enumProcesses && f->enumProcessModules && f->moduleFileName) {
            // Ownership moves to the caller's object; otherwise the module reference would be
            // released on return while its pointers are still in use.
            f->library = std::move(library);
            return true;
        }
    }
    return false;
}

// The row's full program path, or empty when the row cannot be resolved.
std::wstring ConflictAppPath(const ConflictAppEntry& entry) {
    const winutil::RegistryText value = winutil::ReadHklm32Text(entry.RegKey, entry.RegValueName, MAX_PATH);
    if (!value.Read() || value.text.empty())
        return std::wstring();
    std::wstring folder = value.text;
    if (folder.back() != L'\\')
        folder += L'\\';
    const std::wstring path = folder + entry.RelativeExePath;
    // ProgramOfProcess also returns only names shorter than MAX_PATH, so a longer path could never
    // match and the row counts as unresolved.
    return path.size() < MAX_PATH ? path : std::wstring();
}

std::vector<DWORD> RunningProcessIds(const ProcessFunctions& f) {
    std::vector<DWORD> ids(1024);
    for (;;) {
        DWORD bytes = 0;
        if (!f.enumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
            return {};
        const size_t found = bytes / sizeof(DWORD);
        // The process call does not report that the array was too small, so a completely full one
        // is taken as cut off. 1023 ids in room for 1024 are final; 1024 ids lead to another try
        // with 2048.
        if (found < ids.size()) {
            ids.resize(found);
            return ids;
        }
        ids.resize(ids.size() * 2);
    }
}

// The program file of a process, or empty when it cannot be read.
std::wstring ProgramOfProcess(const ProcessFunctions& f, DWORD pid) {
    // Some system or protected processes refuse this access; the empty result makes the search
    // pass over them rather than fail.
    handles::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process)
        return std::wstring();
    HMODULE first = nullptr;
    DWORD needed = 0;
    // Room for one handle is enough, because the first module listed is the program file itself;
    // needed may then name a larger size and is ignored.
    if (!f.enumProcessModules(process.Get(), &first, sizeof first, &needed) || !first)
        return std::wstring();
    wchar_t name[MAX_PATH] = {};
    const DWORD length = f.moduleFileName(process.Get(), first, name, MAX_PATH);
    // A length of MAX_PATH means the name may have been cut, and a cut path must not be compared.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(name, length);
}

int FilledSlots(const RunningAppSearch& search) {
    int filled = 0;
    // Slots are filled from index 0 without gaps, so the first one not marked Found gives the
    // count. A record that is passed in again keeps its entries, and new matches follow them.
    while (filled < kRunningAppSlotCount && search.Slot[filled].Found)
        ++filled;
    return filled;
}

}  // namespace

// Slot() zeroes the array, so Found starts FALSE and Popup null, which the slot counting and the
// window search both depend on.
RunningAppSearch::RunningAppSearch() : OwnPid(GetCurrentProcessId()), OwnWnd(nullptr), Slot() {}

bool ActivateRunningConflictApp(HWND ownWnd, RunningAppSearch* search) {
    if (!search)
        return false;
    search->OwnWnd = ownWnd;
    // Paths are resolved once, ahead of the loop, so that the registry is not read again for each
    // process.
    std::wstring paths[kConflictAppCount];
    for (int row = 0; row < kConflictAppCount; ++row)
        paths[row] = ConflictAppPath(ConflictAppTable[row]);

    {
        // The block releases the process library before the window step, which needs only the
        // recorded ids.
        ProcessFunctions functions;
        if (!LoadProcessFunctions(&functions))
            return false;
        const std::vector<DWORD> ids = RunningProcessIds(functions);
        if (ids.empty())
            return false;
        int filled = FilledSlots(*search);
        for (DWORD pid : ids) {
            if (filled >= kRunningAppSlotCount)
                break;
            // The wizard's own process must not count as a conflict, even if its path matches a
            // row.
            if (pid == search->OwnPid)
                continue;
            const std::wstring program = ProgramOfProcess(functions, pid);
            if (program.empty())
                continue;
            for (int row = 0; row < kConflictAppCount && filled < kRunningAppSlotCount; ++row) {
                if (paths[row].empty() || !winutil::SamePathText(program, paths[row]))
                    continue;
                search->Slot[filled++] = RunningAppSlot{pid, TRUE, ConflictAppTable[row].Activate, nullptr};
            }
        }
        if (filled == 0)
            return false;
    }

    // The callback returns TRUE for each window as long as the record is not null, so a false
    // result here means that the enumeration itself failed.
    if (!EnumWindows(FindAppWindowsProc, reinterpret_cast<LPARAM>(search)))
        return false;
    // Slots follow the order of the process list, not of the windows on screen, and the first
    // usable one decides. A program that needs activation but showed no visible window is skipped,
    // so it alone gives false.
    for (RunningAppSlot& slot : search->Slot) {
        if (!slot.Found)
            continue;
        if (slot.Activate == 0)
            return true;
        if (slot.Popup) {
            // Whether the system lets the window come forward does not change the answer: it runs.
            BringAppWindowToFront(search, slot.Popup);
            return true;
        }
    }
    return false;
}

BOOL CALLBACK FindAppWindowsProc(HWND window, LPARAM search) {
    if (!search)
        return FALSE;
    return CheckAppWindow(window, reinterpret_cast<RunningAppSearch*>(search));
}

BOOL CheckAppWindow(HWND window, RunningAppSearch* search) {
    // Hidden windows are ignored, so a slot's Popup stays null until a visible window of its
    // process turns up.
    if (!IsWindowVisible(window))
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->OwnPid)
        return TRUE;
    for (RunningAppSlot& slot : search->Slot) {
        if (!slot.Found || slot.Pid != pid)
            continue;
        // Windows come from the top of the Z order down, so the first visible one is the program's front.
        if (!slot.Popup)
            slot.Popup = GetLastActivePopup(window);
        // Only the first slot with this process id receives the window; the enumeration goes on
        // for the other programs.
        break;
    }
    return TRUE;
}

bool BringAppWindowToFront(RunningAppSearch* search, HWND window) {
    // The own window goes first so that the foreground window read next is normally the wizard's.
    // Either request may be refused by the system, so the code works from what GetForegroundWindow
    // actually reports, and null there ends the attempt.
    if (search->OwnWnd)
        SetForegroundWindow(search->OwnWnd);
    HWND foreground = GetForegroundWindow();
    if (!foreground)
        return false;
    return Orvelle::Vessa::Common::MoveForegroundTo(foreground, window);
}
