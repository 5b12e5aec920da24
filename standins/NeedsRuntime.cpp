// Linked into the library variants that need their product's runtime DLL: the call while the library loads
// makes that DLL one of its imports.
extern "C" __declspec(dllimport) int ProductRuntimeVersion();

namespace {
[[maybe_unused]] const int g_runtimeVersion = ProductRuntimeVersion();
}
