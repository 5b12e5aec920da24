// What Selkin asks of the system, behind one interface: disk and volume devices, WMI over COM, drive
// letters and the registry. The program uses the Win32 implementation; tests link one over disk images.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace selkin {

// An open disk or volume device. Every call returns ERROR_SUCCESS or the system error code.
class SelkinDevice {
  public:
    virtual ~SelkinDevice() = default;
    virtual DWORD Seek(ULONGLONG offset) = 0;
    virtual DWORD Read(void* buffer, DWORD size, DWORD* done) = 0;
    virtual DWORD Write(const void* buffer, DWORD size, DWORD* done) = 0;
    virtual DWORD IoControl(DWORD code, void* out, DWORD outSize, DWORD* returned) = 0;
};

// How a device is opened: Read is read access shared for reading and writing; Write is write access
// shared for writing.
enum class DeviceAccess { Read, Write };

// One instance of a WMI association class.
class WmiInstance {
  public:
    virtual ~WmiInstance() = default;
    // The property's value as text; false when it cannot be read or is no text.
    virtual bool GetText(const wchar_t* property, std::wstring* value) = 0;
};

class WmiEnumeration {
  public:
    virtual ~WmiEnumeration() = default;
    // The next instance; false when the enumeration has ended or failed.
    virtual bool Next(std::unique_ptr<WmiInstance>* instance) = 0;
};

// NameNotAllocated: the system string for a name could not be made.
enum class WmiResult { Ok, NameNotAllocated, Failed };

// A key under HKEY_LOCAL_MACHINE in the 32-bit view. Calls return ERROR_SUCCESS or the registry error.
class SelkinRegistryKey {
  public:
    virtual ~SelkinRegistryKey() = default;
    virtual LONG SetString(const wchar_t* name, const std::wstring& value) = 0;
    // A REG_SZ value of at most maxChars characters (its terminating 0 included).
    virtual LONG QueryString(const wchar_t* name, DWORD maxChars, std::wstring* value) = 0;
    virtual LONG DeleteValue(const wchar_t* name) = 0;
};

class SelkinPlatform {
  public:
    virtual ~SelkinPlatform() = default;

    // Disk devices "\\.\PHYSICALDRIVEn" and volumes "\\.\X:". Returns ERROR_SUCCESS or the system error.
    virtual DWORD OpenDevice(const std::wstring& path, DeviceAccess access, std::unique_ptr<SelkinDevice>* device) = 0;

    // COM for this thread, multithreaded apartment; S_FALSE counts as initialised and must be balanced.
    virtual HRESULT InitializeCom() = 0;
    virtual void UninitializeCom() = 0;
    virtual HRESULT InitializeComSecurity() = 0;
    virtual HRESULT CreateWmiLocator() = 0;
    virtual WmiResult ConnectWmi(const wchar_t* wmiNamespace) = 0;
    // Releases the services object and the locator, whichever are held.
    virtual void ReleaseWmi() = 0;
    virtual WmiResult EnumerateInstances(const wchar_t* className, std::unique_ptr<WmiEnumeration>* instances) = 0;

    // Drive letters: the mask of letters in use (0 on failure), and raw device definitions.
    virtual DWORD GetUsedDriveLetters() = 0;
    virtual DWORD DefineRawDrive(const std::wstring& drive, const std::wstring& target) = 0;
    virtual DWORD RemoveDrive(const std::wstring& drive) = 0;
    // The file system name of a root such as "R:\"; ERROR_SUCCESS or the system error.
    virtual DWORD GetFileSystemName(const std::wstring& root, std::wstring* name) = 0;

    // HKEY_LOCAL_MACHINE, 32-bit view, read and write access.
    virtual LONG CreateKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) = 0;
    virtual LONG OpenKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) = 0;
};

// Where the program writes: the console in the program, a buffer in tests.
class SelkinOutput {
  public:
    virtual ~SelkinOutput() = default;
    virtual void Write(const std::string& text) = 0;
};

}  // namespace selkin
