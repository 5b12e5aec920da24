// Finds the system disk and a drive letter's partition through WMI's association classes, whose object
// paths are searched as text, and a GPT volume's partition number through the volume itself.
#include "DiskLookup.h"

#include <winioctl.h>

#include <cwchar>

#include "PartitionTable.h"

namespace selkin {

// Turns a drive letter into a disk and partition index, and drive C: into its disk's device name,
// by walking two WMI association classes. _getSystemDriveID runs its own session: it connects,
// resolves C: through _DrvLetter2PartID, then looks for the drive whose partition text carries
// that index, and disconnects. _DrvLetter2PartID opens no session, so a direct caller needs a
// successful _initWMI before it and _uninitWMI after it. The connection sits behind s.platform and
// the ComInitialized flag in the shared state. _getGPTPartitionNumber asks the volume itself and
// needs no WMI.
int _uninitWMI(SelkinState& s) {
    // WMI's interfaces have to be released while COM is still running, so this comes before
    // UninitializeCom.
    s.platform.ReleaseWmi();
    // Ending COM after a failed start would end someone else's initialisation.
    if (s.ComInitialized) {
        s.platform.UninitializeCom();
        // Clearing the flag lets a second call pass without ending COM twice.
        s.ComInitialized = false;
    }
    return ExitSuccess;
}

// Starts COM, its security, the locator and the connection in that order, each step needing the
// one before. A failed step undoes the earlier ones through _uninitWMI and has its own exit code,
// so the caller has nothing to release after a failure.
int _initWMI(SelkinState& s) {
    HRESULT hr = s.platform.InitializeCom();
    if (FAILED(hr)) {
        _printLog(s, "ERROR : Failed CoInitalizeEx()\n");
        _uninitWMI(s);
        return ExitComInit;
    }
    s.ComInitialized = true;
    if (FAILED(s.platform.InitializeComSecurity())) {
        _printLog(s, "ERROR : Failed CoInitializeSecurity()\n");
        _uninitWMI(s);
        return ExitComSecurity;
    }
    if (FAILED(s.platform.CreateWmiLocator())) {
        _printLog(s, "ERROR : Failed CoCreateInstance()\n");
        _uninitWMI(s);
        return ExitWmiLocator;
    }
    switch (s.platform.ConnectWmi(L"root\\cimv2")) {
        case WmiResult::Ok:
            return ExitSuccess;
        case WmiResult::NameNotAllocated:
            _printLog(s, "ERROR : Failed SysAllocString()\n");
            _uninitWMI(s);
            return ExitNamespaceName;
        default:
            _printLog(s, "ERROR : Failed ConnectServer()\n");
            _uninitWMI(s);
            return ExitWmiConnect;
    }
}

namespace {

// The text after marker, or false when marker is absent.
bool TextAfter(const std::wstring& text, const wchar_t* marker, std::wstring* rest) {
    // Takes the first occurrence and leaves rest untouched when there is none. Quotes stay on: the
    // text after DeviceID= in a path for C: is "C:" with both quote marks.
    size_t at = text.find(marker);
    if (at == std::wstring::npos)
        return false;
    *rest = text.substr(at + wcslen(marker));
    return true;
}

// Changes only the ASCII letters a to z, which is enough to compare drive letters and does not
// depend on a locale.
std::wstring UpperCase(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

}  // namespace

// Each association object ties a partition (Antecedent) to a logical disk (Dependent). The walk
// stops at the first object whose Dependent names the letter and whose Antecedent yields both
// numbers: "Disk #0, Partition #1" gives disk 0 and index 1. The letter must be a capital, because
// it is searched for in upper-cased text.
int _DrvLetter2PartID(SelkinState& s, char letter, DriveLocation* location) {
    _printLog(s, Fmt("\n\nEnter : _DrvLetter2PartID(%c)\n", letter));
    std::wstring diskText;
    std::wstring partText;
    std::wstring search;
    // Going through unsigned char keeps a char above 0x7F from being sign-extended into another
    // wide character.
    search += static_cast<wchar_t>(static_cast<unsigned char>(letter));
    search += L':';

    std::unique_ptr<WmiEnumeration> instances;
    switch (s.platform.EnumerateInstances(L"Win32_LogicalDiskToPartition", &instances)) {
        case WmiResult::Ok:
            break;
        case WmiResult::NameNotAllocated:
            _printLog(s, "ERROR : Failed SysAllocString(Win32)\n");
            return ExitLogicalDiskClassName;
        default:
            _printLog(s, "ERROR : Failed CreateInstanceEnum()\n");
            return ExitLogicalDiskEnum;
    }
    _printLog(s, "Finding drive ID ...\n");

    std::unique_ptr<WmiInstance> instance;
    while (instances->Next(&instance)) {
        std::wstring dependent, logicalDisk;
        if (!instance->GetText(L"Dependent", &dependent))
            continue;
        if (!TextAfter(dependent, L"Win32_LogicalDisk.DeviceID=", &logicalDisk))
            continue;
        _printLog(s, Fmt("Checking ... %s\n", Narrow(logicalDisk).c_str()));
        if (UpperCase(logicalDisk).find(search) == std::wstring::npos)
            continue;
        _printLog(s, Fmt("Found Drive '%s'\n", Narrow(search).c_str()));

        // A matching letter whose partition text can't be read doesn't end the walk. If no later
        // object fits, both texts stay empty and the result is ExitMissingDrive.
        std::wstring antecedent, partition, disk, part;
        if (!instance->GetText(L"Antecedent", &antecedent))
            continue;
        if (!TextAfter(antecedent, L"Win32_DiskPartition.DeviceID=", &partition))
            continue;
        _printLog(s, Fmt("Checking ... %s\n", Narrow(partition).c_str()));
        if (!TextAfter(partition, L"Disk #", &disk))
            continue;
        size_t comma = disk.find(L',');
        if (comma == std::wstring::npos)
            continue;
        // Cuts "0, Partition #1" down to "0".
        disk.resize(comma);
        if (!TextAfter(partition, L"Partition #", &part))
            continue;
        // The path's closing quote still follows the partition number here.
        while (!part.empty() && part.back() == L'"')
            part.pop_back();

        _printLog(s, Fmt("Found \n Drive ID ... %s\n Part ID ... %s\n", Narrow(disk).c_str(), Narrow(part).c_str()));
        diskText = disk;
        partText = part;
        break;
    }
    // Both objects go before the caller can end the session with _uninitWMI.
    instance.reset();
    instances.reset();

    if (diskText.empty() || partText.empty()) {
        _printLog(s, "ERROR : Missing Drive.\n");
        return ExitMissingDrive;
    }
    // WMI's index is filled in first, because _getGPTPartitionNumber leaves it alone unless it
    // finds a GPT volume. Its exit code isn't used, so WMI's index stands in the other cases.
    DriveLocation found;
    found.SysDriveID = diskText;
    found.Disk = static_cast<int>(std::wcstol(diskText.c_str(), nullptr, 10));
    found.PartIndex = static_cast<int>(std::wcstol(partText.c_str(), nullptr, 10));
    // On an MBR disk this only says so; on a GPT disk the volume's own number replaces WMI's.
    _getGPTPartitionNumber(s, letter, &found.PartIndex);
    _printLog(s, Fmt("\n\nSUCCESS : _DrvLetter2PartID(%c)\n", letter));
    *location = found;
    return ExitSuccess;
}

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The key must stand for the whole disk index: "Disk #1" does not match "Disk #10".
bool ContainsWholeKey(const std::wstring& text, const std::wstring& key) {
    // Resuming one character further on keeps a rejected "Disk #10" from hiding a whole "Disk #1"
    // later in the text.
    for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + 1)) {
        size_t after = at + key.size();
        if (after == text.size() || !IsDigit(text[after]))
            return true;
    }
    return false;
}

}  // namespace

// Works in two passes: C: to a disk index, then that index to a device name. Index "0" becomes the
// key "Disk #0", and the drive tied to a partition with that key supplies the name.
int _getSystemDriveID(SelkinState& s, SystemDrive* drive) {
    _printLog(s, "\n\nEnter : _getSystemDriveID\n");
    // A failed _initWMI has already cleaned up after itself. From here on, each return must be
    // preceded by _uninitWMI.
    int rc = _initWMI(s);
    if (rc != ExitSuccess)
        return rc;
    DriveLocation systemDrive;
    rc = _DrvLetter2PartID(s, 'C', &systemDrive);
    if (rc != ExitSuccess) {
        _uninitWMI(s);
        return rc;
    }

    std::unique_ptr<WmiEnumeration> instances;
    switch (s.platform.EnumerateInstances(L"Win32_DiskDriveToDiskPartition", &instances)) {
        case WmiResult::Ok:
            break;
        case WmiResult::NameNotAllocated:
            _printLog(s, "ERROR : Failed SysAllocString(Win32)\n");
            _uninitWMI(s);
            return ExitDiskDriveClassName;
        default:
            _printLog(s, "ERROR : Failed CreateInstanceEnum()\n");
            _uninitWMI(s);
            return ExitDiskDriveEnum;
    }
    _printLog(s, "Finding system drive name ...\n");
    std::wstring key = L"Disk #" + systemDrive.SysDriveID;
    std::wstring driveName;

    std::unique_ptr<WmiInstance> instance;
    while (instances->Next(&instance)) {
        std::wstring dependent;
        if (!instance->GetText(L"Dependent", &dependent))
            continue;
        _printLog(s, Fmt("Checking ... %s\n", Narrow(dependent).c_str()));
        // Several partitions of one disk can match. The first with a readable Antecedent is
        // enough, since they all belong to the same drive.
        if (!ContainsWholeKey(dependent, key))
            continue;
        _printLog(s, "Found System Drive.\n");

        std::wstring antecedent, name;
        if (!instance->GetText(L"Antecedent", &antecedent))
            continue;
        _printLog(s, Fmt("Checking ... %s\n", Narrow(antecedent).c_str()));
        if (!TextAfter(antecedent, L"Win32_DiskDrive.DeviceID=", &name))
            continue;
        size_t start = name.find_first_not_of(L'"');
        // A name made only of quotes gives npos, and substr would throw on that, so it becomes an
        // empty string instead.
        name = start == std::wstring::npos ? std::wstring() : name.substr(start);
        while (!name.empty() && name.back() == L'"')
            name.pop_back();
        // Strips a whole run of backslashes and dots, so it doesn't matter that object paths write
        // backslashes doubled.
        start = name.find_first_not_of(L"\\.");
        name = start == std::wstring::npos ? std::wstring() : name.substr(start);
        _printLog(s, Fmt("Found System Drive Name ... %s\n", Narrow(name).c_str()));
        driveName = name;
        break;
    }
    // Left to their destructors, these would outlive the _uninitWMI calls below and be released
    // after COM had ended.
    instance.reset();
    instances.reset();

    if (driveName.empty()) {
        _uninitWMI(s);
        _printLog(s, "ERROR : Missing System Drive Name.\n");
        return ExitMissingSystemDriveName;
    }
    _uninitWMI(s);
    _printLog(s, Fmt("\n\nSUCCESS : _getSystemDriveID\n SysDriveID:'%s'\n SysDriveName:'%s'\n",
                     Narrow(systemDrive.SysDriveID).c_str(), Narrow(driveName).c_str()));
    drive->SysDriveID = systemDrive.SysDriveID;
    drive->SysDriveName = driveName;
    return ExitSuccess;
}

// Opens the volume as \\.\C: without a trailing backslash, which would name the root directory
// instead.
int _getGPTPartitionNumber(SelkinState& s, char letter, int* partIndex) {
    std::wstring path = L"\\\\.\\";
    path += static_cast<wchar_t>(static_cast<unsigned char>(letter));
    path += L':';
    std::unique_ptr<SelkinDevice> volume;
    DWORD error = s.platform.OpenDevice(path, DeviceAccess::Read, &volume);
    if (error != ERROR_SUCCESS) {
        _printLog(s, Fmt("ERROR : Failed CreateFile() - 0x%08X\n", static_cast<unsigned>(error)));
        return ExitOpenForRead;
    }
    PARTITION_INFORMATION_EX info;
    if (!QueryPartitionInfo(s, *volume, &info))
        return ExitLayout;
    volume.reset();
    if (info.PartitionStyle == PARTITION_STYLE_GPT) {
        // Windows counts partitions from 1 and the index from 0: number 3 is stored as 2, and
        // UnmapLetter adds the 1 back.
        _printLog(s, Fmt("PartitionNumber - 0x%08X\n", static_cast<unsigned>(info.PartitionNumber)));
        *partIndex = static_cast<int>(info.PartitionNumber) - 1;
        return ExitSuccess;
    }
    // An ordinary answer for an MBR volume: partIndex keeps the caller's value.
    _printLog(s, "This is not GPT Disk.\n");
    return ExitWrongStyle;
}

}  // namespace selkin
