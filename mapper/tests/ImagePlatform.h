// Selkin's platform for tests: physical disks are image files, volumes are partitions of those images,
// WMI answers from association texts written as Windows writes them, and failures can be ordered step by
// step. Drive letters and the registry stay real (Wine has both). Linked only into test executables.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Win32Platform.h"

namespace selkintest {

using selkin::DeviceAccess;
using selkin::SelkinDevice;
using selkin::SelkinRegistryKey;
using selkin::WmiEnumeration;
using selkin::WmiResult;

// One WMI instance: property name to text. A property that is absent cannot be read.
using WmiTextInstance = std::map<std::wstring, std::wstring>;

// Object paths as WMI writes them.
std::wstring LogicalDiskPath(wchar_t letter);
std::wstring DiskPartitionPath(int disk, int partition);
std::wstring DiskDrivePath(int disk);
WmiTextInstance LogicalDiskToPartition(wchar_t letter, int disk, int partition);
WmiTextInstance DiskDriveToDiskPartition(int disk, int partition);

// The WMI step that is made to fail.
enum class WmiStep { None, ComInit, ComSecurity, Locator, NamespaceName, Connect };

// A disk write as the program made it.
struct WriteRecord {
    int disk;
    ULONGLONG offset;
    DWORD size;
};

class ImageSelkinPlatform : public selkin::Win32SelkinPlatform {
  public:
    // --- what the platform holds ---
    std::map<int, std::wstring> disks;  // disk number -> image file
    // Volumes named explicitly: letter -> {disk, partition number}; other letters are looked up in the
    // system's real DOS device definitions ("\Device\HarddiskN\PartitionM").
    std::map<wchar_t, std::pair<int, int>> volumes;
    std::map<std::pair<int, int>, std::wstring> fileSystems;  // {disk, partition} -> name; absent: unreadable
    std::map<std::wstring, std::vector<WmiTextInstance>> wmiClasses;
    // Adds to Win32_LogicalDiskToPartition every letter that the system defines as a partition of a disk
    // here, with WMI's index = the partition number - 1.
    bool wmiFollowsDefinitions = false;

    // --- failures to order ---
    HRESULT comInitResult = S_OK;  // S_FALSE: COM was already initialised
    WmiStep failStep = WmiStep::None;
    std::map<std::wstring, WmiResult> enumerationFailures;  // class name -> NameNotAllocated or Failed
    bool overrideUsedLetters = false;
    DWORD usedLetters = 0;
    DWORD openForWriteError = 0;
    DWORD seekError = 0;
    DWORD readError = 0;
    bool shortRead = false;
    DWORD writeError = 0;
    DWORD partitionInfoError = 0;
    bool layoutNeverFits = false;
    LONG createKeyError = 0;
    LONG setStringError = 0;

    // --- what happened ---
    int comInitCalls = 0;
    int comDepth = 0;         // successful initialisations not yet ended
    bool comMisused = false;  // ended without a start, or WMI used or still held outside a connection
    std::vector<DWORD> layoutBufferSizes;
    std::vector<WriteRecord> writes;
    int writeOpens = 0;

    DWORD OpenDevice(const std::wstring& path, DeviceAccess access, std::unique_ptr<SelkinDevice>* device) override;
    HRESULT InitializeCom() override;
    void UninitializeCom() override;
    HRESULT InitializeComSecurity() override;
    HRESULT CreateWmiLocator() override;
    WmiResult ConnectWmi(const wchar_t* wmiNamespace) override;
    void ReleaseWmi() override;
    WmiResult EnumerateInstances(const wchar_t* className, std::unique_ptr<WmiEnumeration>* instances) override;
    DWORD GetUsedDriveLetters() override;
    DWORD GetFileSystemName(const std::wstring& root, std::wstring* name) override;
    LONG CreateKey(const std::wstring& subKey, std::unique_ptr<SelkinRegistryKey>* key) override;

    // {disk, partition} of a drive letter, from the explicit table or the real definition.
    bool ResolveVolume(wchar_t letter, int* disk, int* partition) const;

  private:
    bool locator_ = false;
    bool connected_ = false;
};

// Partitions of an image as the disk driver would report them.
struct ImagePartition {
    ULONGLONG offset = 0;
    ULONGLONG length = 0;
    DWORD number = 0;
    BYTE mbrType = 0;
    bool boot = false;
    GUID gptType = {};
    GUID gptId = {};
};
struct ImageLayout {
    bool gpt = false;
    std::vector<ImagePartition> partitions;  // MBR: the four slots (number 0: none); GPT: the used entries
};
bool ReadImageLayout(HANDLE image, ImageLayout* layout);

}  // namespace selkintest
