// Hides and shows the recovery partition by its MBR type byte, and maps and unmaps a drive letter for it,
// handing the letter over by exit code or registry value.
#include "DriveMapping.h"

#include "DiskLookup.h"
#include "PartitionTable.h"

namespace selkin {

namespace {

// Finds the system disk and its recovery partition, then rewrites the type byte or lends the
// partition a drive letter. FindSystemDisk yields the disk number, and FindTarget leaves the
// partition number in s.PartID and the table slot in s.MBRIndex for the steps after it. The map
// actions share MapTarget and differ in how the letter reaches the caller; the unmap actions share
// UnmapLetter and differ in where the letter comes from. Map results mix two ranges: 1 to 26 is a
// drive number, 256 and above a failure.
std::wstring DriveName(char letter) {
    std::wstring name;
    name += static_cast<wchar_t>(static_cast<unsigned char>(letter));
    name += L':';
    return name;
}

// The system disk's number from its device name. Only a plain decimal number of a disk that a device name
// can address is taken: anything else would point a disk write at another disk.
int FindSystemDisk(SelkinState& s, int* disk) {
    SystemDrive drive;
    int rc = _getSystemDriveID(s, &drive);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _getSystemDriveID() \n");
        return rc;
    }
    const std::wstring& name = drive.SysDriveName;
    const std::wstring marker = L"PHYSICALDRIVE";
    size_t at = name.find(marker);
    if (at == std::wstring::npos) {
        _printLog(s, Fmt("ERROR : Bad Device Name '%s'\n", Narrow(name).c_str()));
        return ExitBadDeviceName;
    }
    // What follows the marker has to be the number alone: "PHYSICALDRIVE12" leaves "12", which the
    // loop builds as 1, then 1 * 10 + 2.
    std::wstring number = name.substr(at + marker.size());
    _printLog(s, Fmt("Target Drive ID = '%s'\n", Narrow(number).c_str()));
    bool valid = !number.empty() && number.size() <= 3;
    int value = 0;
    for (wchar_t c : number) {
        if (c < L'0' || c > L'9')
            valid = false;
        value = value * 10 + (c - L'0');
    }
    // Three digits can still be too large, such as 300. The limit is 255 because _MapDrive keeps
    // only the low byte of the disk number, and a larger one would name a different disk.
    if (!valid || value > 255) {
        _printLog(s, Fmt("ERROR : Bad Device Name '%s'\n", Narrow(name).c_str()));
        return ExitBadDeviceName;
    }
    *disk = value;
    return ExitSuccess;
}

int FindTarget(SelkinState& s, int disk) {
    int rc = _getTargetPartitionID(s, disk);
    if (rc != ExitSuccess)
        _printLog(s, "ERROR : failed _getTargetPartitionID() \n");
    return rc;
}

// Returns the drive number on success, not ExitSuccess. A null handOverValue skips the registry,
// leaving the return value as the way to learn the letter.
int MapTarget(SelkinState& s, const char* name, const wchar_t* handOverValue) {
    _printLog(s, Fmt("Enter : %s\n", name));
    int disk = 0;
    int rc = FindSystemDisk(s, &disk);
    if (rc != ExitSuccess)
        return rc;
    rc = FindTarget(s, disk);
    if (rc != ExitSuccess)
        return rc;

    char letter = 0;
    int driveNumber = _getAvailableDriveLetter(s, &letter);
    if (driveNumber >= 256) {
        _printLog(s, "ERROR : failed _getAvailableDriveLetter() \n");
        return driveNumber;
    }
    // PartID and not MBRIndex, because the device path counts partitions, and empty or extended
    // slots are left out of that count.
    rc = _MapDrive(s, disk, s.PartID, letter);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _MapDrive() \n");
        return rc;
    }
    // The check reads the file system through the new letter, so it can only follow the mapping.
    rc = _CheckDrive(s, disk, letter);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _CheckDrive() \n");
        // Takes the letter back so that a refused partition doesn't stay visible. The caller gets
        // the check's exit code, whatever the removal returns.
        _UnmapDrive(s, letter);
        return rc;
    }
    if (handOverValue) {
        std::unique_ptr<SelkinRegistryKey> key;
        if (s.platform.CreateKey(HandOverKey, &key) != ERROR_SUCCESS) {
            _printLog(s, "ERROR : failed CRegKey.Create() \n");
            return ExitRegCreate;
        }
        // Stores the bare letter without a colon; UnmapHandedOver reads it back as the first
        // character.
        std::wstring value(1, static_cast<wchar_t>(letter));
        if (key->SetString(handOverValue, value) != ERROR_SUCCESS) {
            _printLog(s, "ERROR : failed CRegKey.SetStringValue() \n");
            return ExitRegWrite;
        }
        _printLog(s, Fmt("Write Reg.\n HKLM\\%ls %ls = '%c'\n", HandOverKey, handOverValue, letter));
    }
    _printLog(s, Fmt("SUCCESS : %s\n", name));
    return driveNumber;
}

// The unmap steps that follow once the letter is known; removes it only from the hidden partition.
int UnmapLetter(SelkinState& s, char letter, const char* successName) {
    int rc = _initWMI(s);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _initWMI() \n");
        return rc;
    }
    DriveLocation location;
    rc = _DrvLetter2PartID(s, letter, &location);
    // Ends the session before the result is looked at, so none of the returns below has to.
    _uninitWMI(s);
    // The letter no longer lies on a partition that WMI knows, so there is nothing to remove and
    // the unmap counts as done.
    if (rc == ExitMissingDrive) {
        _printLog(s, "Target Drive not found. Abort _UnMap() \n");
        return ExitSuccess;
    }
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _DrvLetter2PartID() \n");
        return rc;
    }
    const int disk = location.Disk;
    // The location counts from 0 and _getFileSystemID from 1, so index 1 is partition 2.
    const int partition = location.PartIndex + 1;
    int type = 0;
    rc = _getFileSystemID(s, disk, partition, &type);
    if (rc == ExitTargetNotFound) {
        // A partition outside the table's slots (a logical one) is never the hidden partition.
        _printLog(s, "Target Partition is not in the partition table. Abort _UnMap() \n");
        return ExitSuccess;
    }
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _getFileSystemID() \n");
        return rc;
    }
    // The letter may belong to an ordinary partition by now; in that case it stays and the action
    // still succeeds. The test serves GPT disks too, because _getGPTFileSystemID reports the
    // recovery type as HiddenType.
    if (type != HiddenType) {
        _printLog(s, Fmt("Target Partition is not hidden (ID = %02X). Abort _UnMap() \n", static_cast<unsigned>(type)));
        return ExitSuccess;
    }
    rc = _UnmapDrive(s, letter);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _UnmapDrive() \n");
        return rc;
    }
    _printLog(s, Fmt("SUCCESS : %s\n", successName));
    return ExitSuccess;
}

// Reads the handed-over letter and deletes the value before anything else can fail.
int UnmapHandedOver(SelkinState& s, const wchar_t* valueName) {
    _printLog(s, "Enter : _UnMap\n");
    std::unique_ptr<SelkinRegistryKey> key;
    LONG error = s.platform.OpenKey(HandOverKey, &key);
    // Failing to open the key is treated as no letter having been handed over: it is logged, and
    // the action succeeds. The same goes for the value below.
    if (error != ERROR_SUCCESS) {
        _printLog(s, Fmt("ERROR : failed CRegKey.Open() LastError=%08X \n", static_cast<unsigned>(error)));
        return ExitSuccess;
    }
    std::wstring value;
    error = key->QueryString(valueName, 100, &value);
    if (error != ERROR_SUCCESS) {
        key.reset();
        _printLog(s, Fmt("ERROR : failed CRegKey.QueryStringValue() LastError=%08X \n", static_cast<unsigned>(error)));
        return ExitSuccess;
    }
    key->DeleteValue(valueName);
    key.reset();
    _printLog(s, Fmt("Query Reg.\n HKLM\\%ls %ls = '%s'\n", HandOverKey, valueName, Narrow(value).c_str()));
    // Only a drive letter is taken from the registry; anything else is treated like a missing value.
    if (value.empty() || value[0] < L'A' || value[0] > L'Z') {
        _printLog(s, Fmt("ERROR : Bad Drive Letter '%s'\n", Narrow(value).c_str()));
        return ExitSuccess;
    }
    // Only the first character counts, and the check above keeps it within A to Z, so the cast to
    // char loses nothing.
    return UnmapLetter(s, static_cast<char>(value[0]), "_UnMap");
}

}  // namespace

int _chgPatID(SelkinState& s, BYTE type) {
    _printLog(s, Fmt("Enter : _chgPatID(%d)\n", type));
    int disk = 0;
    int rc = FindSystemDisk(s, &disk);
    if (rc != ExitSuccess)
        return rc;
    // This has to come before FindTarget, which accepts GPT disks as well and would then put a GPT
    // partition number in s.MBRIndex.
    if (_isGPTDisk(s, disk)) {
        _printLog(s, "ERROR : target drive is GPT.\n");
        return ExitWrongStyle;
    }
    rc = FindTarget(s, disk);
    if (rc != ExitSuccess)
        return rc;
    // The write addresses a physical slot from 1 to 4, hence MBRIndex and not PartID.
    rc = _SetPartitionID(s, disk, s.MBRIndex, type);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _SetPartitionID() \n");
        return rc;
    }
    _printLog(s, "SUCCESS : _chgPatID\n");
    return ExitSuccess;
}

int _getAvailableDriveLetter(SelkinState& s, char* letter) {
    _printLog(s, "Enter : _getAvailableDriveLetter() \n");
    *letter = 0;
    DWORD used = s.platform.GetUsedDriveLetters();
    // GetLogicalDrives reports failure as an empty mask, which would otherwise make every letter
    // look free.
    if (used == 0) {
        _printLog(s, "ERROR : failed GetLogicalDrives()\n");
        return ExitDriveMask;
    }
    // From Z down; A and B are never handed out.
    for (int bit = 25; bit >= 2; bit--) {
        // Bit 0 stands for A. With Y and Z in use, bits 24 and 25 are skipped and bit 23 gives X,
        // returned as 24.
        if (used & (1u << bit))
            continue;
        *letter = static_cast<char>('A' + bit);
        _printLog(s, Fmt("Found Available Drive Letter. ('%c')\n", *letter));
        _printLog(s, "Exit : _getAvailableDriveLetter() \n");
        return bit + 1;
    }
    _printLog(s, "ERROR : Available Drive Letter not Found.\n");
    return ExitNoFreeLetter;
}

// Doesn't check that the letter is free; MapTarget takes it from _getAvailableDriveLetter just
// before.
int _MapDrive(SelkinState& s, int disk, int partition, char letter) {
    // Builds an NT device path such as \Device\Harddisk0\Partition2, not a Win32 path.
    std::wstring target =
        L"\\Device\\Harddisk" + std::to_wstring(disk & 0xFF) + L"\\Partition" + std::to_wstring(partition & 0xFF);
    std::wstring drive = DriveName(letter);
    _printLog(s, Fmt("Mapping..\n '%s' -> '%s'\n\n", Narrow(target).c_str(), Narrow(drive).c_str()));
    if (s.platform.DefineRawDrive(drive, target) != ERROR_SUCCESS)
        return ExitDefineDrive;
    return ExitSuccess;
}

// Removes whatever the letter stands for, so the caller must know whose it is: MapTarget has just
// made it, and UnmapLetter has checked the partition type.
int _UnmapDrive(SelkinState& s, char letter) {
    std::wstring drive = DriveName(letter);
    _printLog(s, Fmt("UnMapping..\n '%s' \n\n", Narrow(drive).c_str()));
    if (s.platform.RemoveDrive(drive) != ERROR_SUCCESS)
        return ExitRemoveDrive;
    return ExitSuccess;
}

// Only a GPT disk is checked; elsewhere the mapping is accepted as it is. An unreadable file
// system and one other than NTFS share an exit code and differ only in the log.
int _CheckDrive(SelkinState& s, int disk, char letter) {
    if (!_isGPTDisk(s, disk))
        return ExitSuccess;
    std::wstring root = DriveName(letter) + L"\\";
    std::wstring name;
    DWORD error = s.platform.GetFileSystemName(root, &name);
    if (error != ERROR_SUCCESS) {
        _printLog(s, Fmt("ERROR : FileSystem Check Failed. 0x%08x", static_cast<unsigned>(error)));
        return ExitNotNtfs;
    }
    if (name != L"NTFS") {
        _printLog(s, "ERROR : FileSystem of Target Partition not NTFS");
        return ExitNotNtfs;
    }
    return ExitSuccess;
}

// Folds the drive number into ExitSuccess, so with handOver false the caller isn't told the
// letter.
int _Map(SelkinState& s, bool handOver) {
    int rc = MapTarget(s, "_Map", handOver ? HandOverValue : nullptr);
    return rc >= 256 ? rc : ExitSuccess;
}

// Its result is the number that _UnMap2 takes.
int _Map2(SelkinState& s) {
    return MapTarget(s, "_Map2", nullptr);
}

// Gives the letter both ways, as drive number and in a registry value of its own, so that _UnMap
// doesn't pick it up.
int _Map3(SelkinState& s) {
    return MapTarget(s, "_Map3", HandOverValue3);
}

int _UnMap(SelkinState& s) {
    return UnmapHandedOver(s, HandOverValue);
}

int _UnMap3(SelkinState& s) {
    return UnmapHandedOver(s, HandOverValue3);
}

int _UnMap2(SelkinState& s, int driveNumber) {
    _printLog(s, "Enter : _UnMap2\n");
    // A failure code from _Map2 passed straight back is out of range too and ends here without
    // touching a drive.
    if (driveNumber < 1 || driveNumber > 26) {
        _printLog(s, Fmt("ERROR : Bad Drive Number %d\n", driveNumber));
        return ExitSuccess;
    }
    // Reverses the numbering of _getAvailableDriveLetter: 24 becomes X again.
    char letter = static_cast<char>('A' - 1 + driveNumber);
    _printLog(s, Fmt("Target Drive : '%c'\n", letter));
    return UnmapLetter(s, letter, "_UnMap2");
}

}  // namespace selkin
