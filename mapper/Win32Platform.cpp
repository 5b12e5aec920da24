// Selkin's platform over the real system: CreateFile and DeviceIoControl on disks and volumes, WMI's
// "root\cimv2" over COM, DefineDosDevice, GetVolumeInformation and HKEY_LOCAL_MACHINE in the 32-bit view.
#include "Win32Platform.h"

#include <cstdio>

namespace selkin {

namespace {

// An open device handle with one owner.
class Win32Device : public SelkinDevice {
  public:
    explicit Win32Device(HANDLE handle) : handle_(handle) {}
    ~Win32Device() override { CloseHandle(handle_); }
    Win32Device(const Win32Device&) = delete;
    Win32Device& operator=(const Win32Device&) = delete;

    DWORD Seek(ULONGLONG offset) override {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        return SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) ? ERROR_SUCCESS : Error();
    }
    DWORD Read(void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        return ReadFile(handle_, buffer, size, done, nullptr) ? ERROR_SUCCESS : Error();
    }
    DWORD Write(const void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        return WriteFile(handle_, buffer, size, done, nullptr) ? ERROR_SUCCESS : Error();
    }
    DWORD IoControl(DWORD code, void* out, DWORD outSize, DWORD* returned) override {
        *returned = 0;
        return DeviceIoControl(handle_, code, nullptr, 0, out, outSize, returned, nullptr) ? ERROR_SUCCESS : Error();
    }

  private:
    // A failure never reads as success, even when the system left no error code.
    static DWORD Error() {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    HANDLE handle_;
};

// A system string with one owner.
class Bstr {
  public:
    explicit Bstr(const wchar_t* text) : bstr_(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(bstr_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return bstr_; }

  private:
    BSTR bstr_;
};

class Win32WmiInstance : public WmiInstance {
  public:
    explicit Win32WmiInstance(ComPtr<IWbemClassObject> object) : object_(std::move(object)) {}
    bool GetText(const wchar_t* property, std::wstring* value) override {
        VARIANT v;
        VariantInit(&v);
        bool ok = false;
        if (SUCCEEDED(object_->Get(property, 0, &v, nullptr, nullptr)) && v.vt == VT_BSTR && v.bstrVal) {
            value->assign(v.bstrVal, SysStringLen(v.bstrVal));
            ok = true;
        }
        VariantClear(&v);
        return ok;
    }

  private:
    ComPtr<IWbemClassObject> object_;
};

class Win32WmiEnumeration : public WmiEnumeration {
  public:
    explicit Win32WmiEnumeration(ComPtr<IEnumWbemClassObject> e) : enum_(std::move(e)) {}
    bool Next(std::unique_ptr<WmiInstance>* instance) override {
        instance->reset();
        ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        HRESULT hr = enum_->Next(static_cast<long>(WBEM_INFINITE), 1, object.Receive(), &returned);
        if (hr != WBEM_S_NO_ERROR || returned == 0 || !object)
            return false;
        instance->reset(new Win32WmiInstance(std::move(object)));
        return true;
    }

  private:
    ComPtr<IEnumWbemClassObject> enum_;
};

class Win32RegistryKey : public SelkinRegistryKey {
  public:
    explicit Win32RegistryKey(HKEY key) : key_(key) {}
    ~Win32RegistryKey() override { RegCloseKey(key_); }
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

    LONG SetString(const wchar_t* name, const std::wstring& value) override {
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    LONG QueryString(const wchar_t* name, DWORD maxChars, std::wstring* value) override {
        value->clear();
        std::wstring buffer(maxChars, L'\0');
        DWORD type = 0;
        DWORD bytes = maxChars * sizeof(wchar_t);
        LONG rc = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &bytes);
        if (rc != ERROR_SUCCESS)
            return rc;
        if (type != REG_SZ)
            return ERROR_INVALID_DATA;
        // The string is what the returned byte count holds, up to its first 0.
        buffer.resize(bytes / sizeof(wchar_t));
        size_t end = buffer.find(L'\0');
        if (end != std::wstring::npos)
            buffer.resize(end);
        *value = buffer;
        return ERROR_SUCCESS;
    }
    LONG DeleteValue(const wchar_t* name) override { return RegDeleteValueW(key_, name); }

  private:
    HKEY key_;
};

// The program is 32-bit and uses the 32-bit view; naming it also keeps a 64-bit build there.
constexpr REGSAM HandOverAccess = KEY_READ | KEY_WRITE | KEY_WOW64_32KEY;

}  // namespace

Win32SelkinPlatform::~Win32SelkinPlatform() = default;

DWORD Win32SelkinPlatform::OpenDevice(const std::wstring& path,
                                      DeviceAccess access,
                                      std::unique_ptr<SelkinDevice>* device) {
    device->reset();
    DWORD desired = access == DeviceAccess::Write ? GENERIC_WRITE : GENERIC_READ;
    DWORD share = access == DeviceAccess::Write ? FILE_SHARE_WRITE : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE h = CreateFileW(path.c_str(), desired, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    device->reset(new Win32Device(h));
    return ERROR_SUCCESS;
}

HRESULT Win32SelkinPlatform::InitializeCom() {
    return CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

void Win32SelkinPlatform::UninitializeCom() {
    CoUninitialize();
}

HRESULT Win32SelkinPlatform::InitializeComSecurity() {
    return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_SECURE_REFS, nullptr);
}

HRESULT Win32SelkinPlatform::CreateWmiLocator() {
    return CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                            reinterpret_cast<void**>(locator_.Receive()));
}

WmiResult Win32SelkinPlatform::ConnectWmi(const wchar_t* wmiNamespace) {
    if (!locator_)
        return WmiResult::Failed;
    Bstr name(wmiNamespace);
    if (!name.Get())
        return WmiResult::NameNotAllocated;
    HRESULT hr =
        locator_->ConnectServer(name.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services_.Receive());
    return SUCCEEDED(hr) && services_ ? WmiResult::Ok : WmiResult::Failed;
}

void Win32SelkinPlatform::ReleaseWmi() {
    services_.Reset();
    locator_.Reset();
}

WmiResult Win32SelkinPlatform::EnumerateInstances(const wchar_t* className,
                                                  std::unique_ptr<WmiEnumeration>* instances) {
    instances->reset();
    if (!services_)
        return WmiResult::Failed;
    Bstr name(className);
    if (!name.Get())
        return WmiResult::NameNotAllocated;
    ComPtr<IEnumWbemClassObject> e;
    HRESULT hr =
        services_->CreateInstanceEnum(name.Get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_SHALLOW, nullptr, e.Receive());
    if (FAILED(hr) || !e)
        return WmiResult::Failed;
    instances->reset(new Win32WmiEnumeration(std::move(e)));
    return WmiResult::Ok;
}

DWORD Win32SelkinPlatform::GetUsedDriveLetters() {
    return GetLogicalDrives();
}

DWORD Win32SelkinPlatform::DefineRawDrive(const std::wstring& drive, const std::wstring& target) {
    if (DefineDosDeviceW(DDD_RAW_TARGET_PATH, drive.c_str(), target.c_str()))
        return ERROR_SUCCESS;
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

DWORD Win32SelkinPlatform::RemoveDrive(const std::wstring& drive) {
    if (DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr))
        return ERROR_SUCCESS;
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

DWORD Win32SelkinPlatform::GetFileSystemName(const std::wstring& root, std::wstring* name) {
    wchar_t buffer[257] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, buffer, 256)) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    *name = buffer;
    return ERROR_SUCCESS;
}

LONG Win32SelkinPlatform::CreateKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) {
    key->reset();
    HKEY h = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, HandOverAccess,
                              nullptr, &h, nullptr);
    if (rc == ERROR_SUCCESS)
        key->reset(new Win32RegistryKey(h));
    return rc;
}

LONG Win32SelkinPlatform::OpenKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) {
    key->reset();
    HKEY h = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, HandOverAccess, &h);
    if (rc == ERROR_SUCCESS)
        key->reset(new Win32RegistryKey(h));
    return rc;
}

void ConsoleOutput::Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace selkin
