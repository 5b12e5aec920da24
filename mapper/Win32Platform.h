// The platform Selkin runs on: physical disks and volumes, WMI over COM, DOS device definitions and the
// registry, all through the real Win32 and COM calls.
#pragma once
#include <wbemidl.h>

#include "SelkinPlatform.h"
#include "winutil/Handles.h"

namespace selkin {

class Win32SelkinPlatform : public SelkinPlatform {
  public:
    Win32SelkinPlatform() = default;
    ~Win32SelkinPlatform() override;
    Win32SelkinPlatform(const Win32SelkinPlatform&) = delete;
    Win32SelkinPlatform& operator=(const Win32SelkinPlatform&) = delete;

    DWORD OpenDevice(const std::wstring& path, DeviceAccess access, std::unique_ptr<SelkinDevice>* device) override;

    HRESULT InitializeCom() override;
    void UninitializeCom() override;
    HRESULT InitializeComSecurity() override;
    HRESULT CreateWmiLocator() override;
    WmiResult ConnectWmi(const wchar_t* wmiNamespace) override;
    void ReleaseWmi() override;
    WmiResult EnumerateInstances(const wchar_t* className, std::unique_ptr<WmiEnumeration>* instances) override;

    DWORD GetUsedDriveLetters() override;
    DWORD DefineRawDrive(const std::wstring& drive, const std::wstring& target) override;
    DWORD RemoveDrive(const std::wstring& drive) override;
    DWORD GetFileSystemName(const std::wstring& root, std::wstring* name) override;

    LONG CreateKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) override;
    LONG OpenKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) override;

  private:
    handles::ComPtr<IWbemLocator> locator_;
    handles::ComPtr<IWbemServices> services_;
};

// The console: standard output, flushed after every line so a caller sees lines in order.
class ConsoleOutput : public SelkinOutput {
  public:
    void Write(const std::string& text) override;
};

}  // namespace selkin
