// Owners of Win32 handles and COM pointers shared by all three programs and the test support: each closes
// its handle once, cannot be copied, and can be moved.
#pragma once
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <oleauto.h>
#include <wincrypt.h>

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

template <typename T>
struct GdiTraits {
    using Type = T;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { DeleteObject(h); }
};
struct IconTraits {
    using Type = HICON;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { DestroyIcon(h); }
};
struct ImageListTraits {
    using Type = HIMAGELIST;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { ImageList_Destroy(h); }
};
struct BstrTraits {
    using Type = BSTR;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { SysFreeString(h); }
};
struct FindTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};

struct CryptProviderTraits {
    using Type = HCRYPTPROV;
    static Type Invalid() { return 0; }
    static void Close(Type h) { CryptReleaseContext(h, 0); }
};
struct CryptHashTraits {
    using Type = HCRYPTHASH;
    static Type Invalid() { return 0; }
    static void Close(Type h) { CryptDestroyHash(h); }
};

using UniqueHandle = Owner<KernelTraits>;  // process, thread, mutex, event, token
using UniqueFile = Owner<FileTraits>;      // CreateFile results
using UniqueRegKey = Owner<RegKeyTraits>;
using UniqueModule = Owner<ModuleTraits>;
using UniqueLocal = Owner<LocalMemTraits>;
using UniqueBrush = Owner<GdiTraits<HBRUSH>>;
using UniquePen = Owner<GdiTraits<HPEN>>;
using UniqueFont = Owner<GdiTraits<HFONT>>;
using UniqueBitmap = Owner<GdiTraits<HBITMAP>>;
using UniqueIcon = Owner<IconTraits>;  // not for shared icons (LR_SHARED), which nobody destroys
using UniqueImageList = Owner<ImageListTraits>;
using UniqueFind = Owner<FindTraits>;  // FindFirstFile results
using UniqueBstr = Owner<BstrTraits>;  // SysAllocString results (links oleaut32)
using UniqueCryptProvider = Owner<CryptProviderTraits>;
using UniqueCryptHash = Owner<CryptHashTraits>;  // destroy it before its provider

// A COM interface pointer with one owner, released when the owner ends.
template <typename T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    void Reset() {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    // For APIs that fill in an interface pointer.
    T** Receive() {
        Reset();
        return &p_;
    }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// A device context from GetDC, released to its window.
class WindowDC {
  public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    HWND window_;
    HDC dc_;
};

// The whole screen's device context.
class ScreenDC : public WindowDC {
  public:
    ScreenDC() : WindowDC(nullptr) {}
};

// A memory device context from CreateCompatibleDC.
class MemoryDC {
  public:
    explicit MemoryDC(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
    ~MemoryDC() {
        if (dc_)
            DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    HDC dc_;
};

// An object selected into a device context, and deselected (the previous one put back) when this ends, so
// the object can be deleted after.
class SelectedObject {
  public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (previous_ && previous_ != HGDI_ERROR)
            SelectObject(dc_, previous_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    bool Selected() const { return previous_ && previous_ != HGDI_ERROR; }

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A CRITICAL_SECTION, and a guard that holds it for a scope.
class CriticalSection {
  public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

  private:
    CRITICAL_SECTION section_;
};

class Lock {
  public:
    explicit Lock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Lock() { section_.Leave(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    CriticalSection& section_;
};

// The process and thread handles of a started process.
struct ProcessHandles {
    UniqueHandle Process;
    UniqueHandle Thread;
    DWORD ProcessId = 0;
    DWORD ThreadId = 0;

    ProcessHandles() = default;
    // Takes the handles that CreateProcess filled in.
    explicit ProcessHandles(const PROCESS_INFORMATION& info)
        : Process(info.hProcess), Thread(info.hThread), ProcessId(info.dwProcessId), ThreadId(info.dwThreadId) {}
    // Takes the handles out of a record, leaving it zeroed.
    void Adopt(PROCESS_INFORMATION* info) {
        Process.Reset(info->hProcess);
        Thread.Reset(info->hThread);
        ProcessId = info->dwProcessId;
        ThreadId = info->dwThreadId;
        *info = PROCESS_INFORMATION();
    }
};

}  // namespace handles
