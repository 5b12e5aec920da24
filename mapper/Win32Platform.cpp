// Selkin's platform over the real system: CreateFile and DeviceIoControl on disks and volumes, WMI's
// "root\cimv2" over COM, DefineDosDevice, GetVolumeInformation and HKEY_LOCAL_MACHINE in the 32-bit view
// (the shared registry helpers).
#include "Win32Platform.h"

#include <cstdio>

#include "winutil/Registry.h"

namespace selkin {

namespace {

// An open device handle with one owner.
class Win32Device : public SelkinDevice {
  public:
    explicit Win32Device(handles::UniqueFile handle) : handle_(std::move(handle)) {}

    DWORD Seek(ULONGLONG offset) override {
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        // The offset counts from the start of the device. The next Read or Write begins there and
        // moves the position on by the bytes done.
        return SetFilePointerEx(handle_.Get(), position, nullptr, FILE_BEGIN) ? ERROR_SUCCESS : Error();
    }
    DWORD Read(void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        // Success does not promise a full buffer: the caller has to compare done with size.
        return ReadFile(handle_.Get(), buffer, size, done, nullptr) ? ERROR_SUCCESS : Error();
    }
    DWORD Write(const void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        return WriteFile(handle_.Get(), buffer, size, done, nullptr) ? ERROR_SUCCESS : Error();
    }
    DWORD IoControl(DWORD code, void* out, DWORD outSize, DWORD* returned) override {
        *returned = 0;
        // No input buffer is passed, so this suits control codes that just return data.
        return DeviceIoControl(handle_.Get(), code, nullptr, 0, out, outSize, returned, nullptr) ? ERROR_SUCCESS : Error();
    }

  private:
    // A failure never reads as success, even when the system left no error code.
    static DWORD Error() {
        // Has to run straight after the failing call, before another system call can replace the
        // thread's last error.
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    handles::UniqueFile handle_;
};

class Win32WmiInstance : public WmiInstance {
  public:
    explicit Win32WmiInstance(handles::ComPtr<IWbemClassObject> object) : object_(std::move(object)) {}
    bool GetText(const wchar_t* property, std::wstring* value) override {
        VARIANT v;
        // The variant must be valid before Get, because VariantClear below runs on the failure
        // path too. That clear also frees the string Get handed over, so the text is copied out
        // first.
        VariantInit(&v);
        bool ok = false;
        // A property that is set to null arrives as VT_NULL, not VT_BSTR. It gives false and
        // leaves the caller's string as it was.
        if (SUCCEEDED(object_->Get(property, 0, &v, nullptr, nullptr)) && v.vt == VT_BSTR && v.bstrVal) {
            value->assign(v.bstrVal, SysStringLen(v.bstrVal));
            ok = true;
        }
        VariantClear(&v);
        return ok;
    }

  private:
    handles::ComPtr<IWbemClassObject> object_;
};

class Win32WmiEnumeration : public WmiEnumeration {
  public:
    explicit Win32WmiEnumeration(handles::ComPtr<IEnumWbemClassObject> e) : enum_(std::move(e)) {}
    bool Next(std::unique_ptr<WmiInstance>* instance) override {
        instance->reset();
        handles::ComPtr<IWbemClassObject> object;
        ULONG returned = 0;
        // Asks for one object and waits without a time limit. The end of the enumeration is
        // reported as WBEM_S_FALSE, which is a success code, so the result is compared with
        // WBEM_S_NO_ERROR instead of being tested with SUCCEEDED.
        HRESULT hr = enum_->Next(static_cast<long>(WBEM_INFINITE), 1, object.Receive(), &returned);
        if (hr != WBEM_S_NO_ERROR || returned == 0 || !object)
            return false;
        instance->reset(new Win32WmiInstance(std::move(object)));
        return true;
    }

  private:
    handles::ComPtr<IEnumWbemClassObject> enum_;
};

class Win32RegistryKey : public SelkinRegistryKey {
  public:
    explicit Win32RegistryKey(handles::UniqueRegKey key) : key_(std::move(key)) {}

    LONG SetString(const wchar_t* name, const std::wstring& value) override {
        // The registry wants the size in bytes with the terminating 0 counted: "AB" is stored as
        // (2 + 1) * 2 = 6 bytes.
        return RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    LONG QueryString(const wchar_t* name, DWORD maxChars, std::wstring* value) override {
        value->clear();
        DWORD type = 0;
        std::wstring text;
        LONG rc = winutil::ReadRegistryText(key_.Get(), name, maxChars, &type, &text);
        // An empty string is still a string here.
        if (rc == ERROR_NO_DATA)
            rc = ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            return rc;
        // Another type is refused even when its data could be read; the caller's string then stays
        // empty from the clear above.
        if (type != REG_SZ)
            return ERROR_INVALID_DATA;
        *value = text;
        return ERROR_SUCCESS;
    }
    LONG DeleteValue(const wchar_t* name) override { return RegDeleteValueW(key_.Get(), name); }

  private:
    handles::UniqueRegKey key_;
};

// Read and write rights together, so one key handle serves QueryString, SetString and DeleteValue.
constexpr REGSAM HandOverAccess = KEY_READ | KEY_WRITE;

}  // namespace

Win32SelkinPlatform::~Win32SelkinPlatform() = default;

DWORD Win32SelkinPlatform::OpenDevice(const std::wstring& path,
                                      DeviceAccess access,
                                      std::unique_ptr<SelkinDevice>* device) {
    device->reset();
    // Write access does not include reading: a handle opened for Write cannot serve Read, so
    // reading a sector and writing it back takes two opens.
    DWORD desired = access == DeviceAccess::Write ? GENERIC_WRITE : GENERIC_READ;
    DWORD share = access == DeviceAccess::Write ? FILE_SHARE_WRITE : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // A device is never created, hence OPEN_EXISTING. Without the overlapped flag the calls are
    // synchronous, which is what the null overlapped arguments in Win32Device rely on.
    handles::UniqueFile h(CreateFileW(path.c_str(), desired, share, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    device->reset(new Win32Device(std::move(h)));
    return ERROR_SUCCESS;
}

HRESULT Win32SelkinPlatform::InitializeCom() {
    // Gives S_FALSE when the thread already has COM in this mode; that too needs its own
    // UninitializeCom.
    return CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

void Win32SelkinPlatform::UninitializeCom() {
    CoUninitialize();
}

HRESULT Win32SelkinPlatform::InitializeComSecurity() {
    // COM accepts this once per process and must be initialised first. Packet privacy encrypts the
    // calls, and the impersonation level lets WMI act with the caller's rights.
    return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_SECURE_REFS, nullptr);
}

HRESULT Win32SelkinPlatform::CreateWmiLocator() {
    return CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                            reinterpret_cast<void**>(locator_.Receive()));
}

// Needs the locator from CreateWmiLocator. The null user and password mean the current user. A
// name that cannot be allocated is reported apart from a failed connection.
WmiResult Win32SelkinPlatform::ConnectWmi(const wchar_t* wmiNamespace) {
    if (!locator_)
        return WmiResult::Failed;
    // COM expects a BSTR, which carries its length in front of the text, so a plain wide string
    // will not do.
    handles::UniqueBstr name(SysAllocString(wmiNamespace));
    if (!name.Get())
        return WmiResult::NameNotAllocated;
    HRESULT hr =
        locator_->ConnectServer(name.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services_.Receive());
    return SUCCEEDED(hr) && services_ ? WmiResult::Ok : WmiResult::Failed;
}

// Has to run before UninitializeCom, since COM pointers must not be released after COM has ended
// for the thread.
void Win32SelkinPlatform::ReleaseWmi() {
    services_.Reset();
    locator_.Reset();
}

WmiResult Win32SelkinPlatform::EnumerateInstances(const wchar_t* className,
                                                  std::unique_ptr<WmiEnumeration>* instances) {
    instances->reset();
    if (!services_)
        return WmiResult::Failed;
    handles::UniqueBstr name(SysAllocString(className));
    if (!name.Get())
        return WmiResult::NameNotAllocated;
    handles::ComPtr<IEnumWbemClassObject> e;
    // Forward-only means the result can be walked once, which is all that Next offers. Shallow
    // leaves out instances of subclasses.
    HRESULT hr =
        services_->CreateInstanceEnum(name.Get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_SHALLOW, nullptr, e.Receive());
    if (FAILED(hr) || !e)
        return WmiResult::Failed;
    instances->reset(new Win32WmiEnumeration(std::move(e)));
    return WmiResult::Ok;
}

DWORD Win32SelkinPlatform::GetUsedDriveLetters() {
    // Bit 0 is A:, bit 1 is B: and so on, so C: and D: in use give 0x0C.
    return GetLogicalDrives();
}

DWORD Win32SelkinPlatform::DefineRawDrive(const std::wstring& drive, const std::wstring& target) {
    // The raw flag takes the target as a device path such as "\Device\Harddisk0\Partition2" as it
    // stands; without it Windows would read the target as a DOS path and convert it.
    if (DefineDosDeviceW(DDD_RAW_TARGET_PATH, drive.c_str(), target.c_str()))
        return ERROR_SUCCESS;
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

DWORD Win32SelkinPlatform::RemoveDrive(const std::wstring& drive) {
    // With no target named, the newest definition of the letter is taken off, and an older one
    // beneath it becomes visible again.
    if (DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr))
        return ERROR_SUCCESS;
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

DWORD Win32SelkinPlatform::GetFileSystemName(const std::wstring& root, std::wstring* name) {
    wchar_t buffer[257] = {};
    // The root needs its trailing backslash. The call is told of 256 characters, so the last of
    // the 257 zeroed ones stays 0.
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, buffer, 256)) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
    }
    *name = buffer;
    return ERROR_SUCCESS;
}

LONG Win32SelkinPlatform::CreateKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) {
    key->reset();
    handles::UniqueRegKey h;
    LONG rc = winutil::CreateHklm32Key(subKey, HandOverAccess, &h);
    // Ownership of the handle passes to the key object; on failure the caller's pointer stays null
    // from the reset above.
    if (rc == ERROR_SUCCESS)
        key->reset(new Win32RegistryKey(std::move(h)));
    return rc;
}

LONG Win32SelkinPlatform::OpenKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) {
    key->reset();
    handles::UniqueRegKey h;
    LONG rc = winutil::OpenHklm32Key(subKey, HandOverAccess, &h);
    if (rc == ERROR_SUCCESS)
        key->reset(new Win32RegistryKey(std::move(h)));
    return rc;
}

void ConsoleOutput::Write(const std::string& text) {
    // Written by length and not as a format, so percent signs pass through unchanged. No line end
    // is added: the text brings its own.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace selkin
