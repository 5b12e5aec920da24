// Stand-in for the backup product's named mutexes: creates every global name given on its command line
// (a name written "event:<name>" is created as an event, an object of another type under that name),
// writes "<own file>.ready" once all exist, and holds them until it is killed.
#include <windows.h>

#include <string>
#include <vector>

#include "StandInRecord.h"

int wmain(int argc, wchar_t** argv) {
    standin::RecordCall(nullptr, GetCommandLineW());
    std::vector<HANDLE> held;
    for (int i = 1; i < argc; ++i) {
        const std::wstring name = argv[i];
        const std::wstring eventPrefix = L"event:";
        HANDLE object = name.compare(0, eventPrefix.size(), eventPrefix) == 0
                            ? CreateEventW(nullptr, TRUE, FALSE, name.substr(eventPrefix.size()).c_str())
                            : CreateMutexW(nullptr, FALSE, name.c_str());
        if (!object)
            return 1;
        held.push_back(object);
    }
    HANDLE ready = CreateFileW((standin::ModulePath(nullptr) + L".ready").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE)
        return 1;
    CloseHandle(ready);
    Sleep(INFINITE);
    return 0;
}
