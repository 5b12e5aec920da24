// Owners of Win32 handles shared by all three programs and the test support: each closes its handle once,
// cannot be copied, and can be moved.
#pragma once
#include <windows.h>

#include <utility>

namespace handles {

template <typename Traits>
class Owner {
  public:
    using Type = typename Traits::Type;
    Owner() = default;
    explicit Owner(Type h) : h_(h) {}
    ~Owner() { Reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : h_(other.Release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    Type Get() const { return h_; }
    bool Valid() const { return h_ != Traits::Invalid(); }
    explicit operator bool() const { return Valid(); }
    Type Release() { return std::exchange(h_, Traits::Invalid()); }
    void Reset(Type h = Traits::Invalid()) {
        if (h_ != Traits::Invalid())
            Traits::Close(h_);
        h_ = h;
    }
    // For APIs that fill in a handle.
    Type* Receive() {
        Reset();
        return &h_;
    }

  private:
    Type h_ = Traits::Invalid();
};

struct KernelTraits {
    using Type = HANDLE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { CloseHandle(h); }
};
struct FileTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};
struct RegKeyTraits {
    using Type = HKEY;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { RegCloseKey(h); }
};
struct ModuleTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};
struct LocalMemTraits {
    using Type = HLOCAL;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { LocalFree(h); }
};

using UniqueHandle = Owner<KernelTraits>;  // process, thread, mutex, event, token
using UniqueFile = Owner<FileTraits>;      // CreateFile results
using UniqueRegKey = Owner<RegKeyTraits>;
using UniqueModule = Owner<ModuleTraits>;
using UniqueLocal = Owner<LocalMemTraits>;

}  // namespace handles
