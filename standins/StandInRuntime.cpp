// Stand-in for a DLL that an outside product installs beside its library: "QuilRuntime.dll" of the burning
// product, "KVQRuntime.dll" of the backup product. The library variants built with NeedsRuntime.cpp import
// it, so they load only where the loader finds it.
#include <windows.h>

extern "C" __declspec(dllexport) int ProductRuntimeVersion() {
    return 1;
}
