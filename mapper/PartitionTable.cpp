// Reads and prints MBR and GPT partition tables, finds the hidden recovery partition, and rewrites the one
// type byte of an MBR slot. Tables are parsed from byte buffers; the devices stay behind the platform.
#include "PartitionTable.h"

#include <cstddef>
#include <cstring>

namespace selkin {

// Works in three layers: parsers turn a sector or a driver reply into slots and entries, device
// helpers open a disk for one job and close it again, and the actions combine the two. The MBR
// actions ask _isGPTDisk first and pass a GPT disk to their GPT counterparts, except
// _SetPartitionID, which refuses it. Both target searches leave their result in s.PartID,
// s.MBRIndex and s.FileSystem, while the type lookups answer through a pointer. Slots and
// partition numbers both count from 1 but are not the same thing.
static_assert(sizeof(PARTITION_INFORMATION_EX) == 144, "the partition information the disk driver returns");

namespace {

// Assembles the value byte by byte, so p needs no alignment: 00 08 00 00 gives 0x800, or 2048.
DWORD Le32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

// The structure's declaration already contains one entry, so sizeof would count the first entry as
// part of the header.
constexpr DWORD LayoutHeaderSize = offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry);
constexpr DWORD LayoutStep = 256;
// A disk holds at most 128 GPT entries (under 19 KiB); a driver that keeps asking for more is not believed.
constexpr DWORD LayoutLimit = 64 * 1024;

}  // namespace

// The caller must pass n from 1 to 4 and a full sector, as nothing is checked here. The skipped
// bytes 1 to 3 and 5 to 7 hold the old cylinder, head and sector addresses.
MbrSlot ReadMbrSlot(const BYTE* sector, int n) {
    const BYTE* p = sector + MbrTableOffset + (n - 1) * MbrSlotSize;
    MbrSlot slot;
    slot.bootIndicator = p[0];
    slot.type = p[4];
    slot.firstSector = Le32(p + 8);
    slot.sectorCount = Le32(p + 12);
    return slot;
}

// Counts the used, non-extended slots up to the given one. With slot 1 used, 2 extended, 3 empty
// and 4 used, slot 4 is partition 2. An empty, extended or out-of-range slot gives 0.
int MbrPartitionNumberOfSlot(const BYTE* sector, int slot) {
    int number = 0;
    for (int n = 1; n <= 4; n++) {
        MbrSlot entry = ReadMbrSlot(sector, n);
        if (!entry.Used() || entry.IsExtended())
            continue;
        number++;
        if (n == slot)
            return number;
    }
    return 0;
}

// The inverse of MbrPartitionNumberOfSlot, found by trying each slot: in that example number 2
// leads back to slot 4. It gives 0 when no slot has the number.
int MbrSlotOfPartitionNumber(const BYTE* sector, int number) {
    for (int n = 1; n <= 4; n++) {
        // Without the lower bound, number 0 would match the first empty or extended slot, because
        // those report 0.
        if (number >= 1 && MbrPartitionNumberOfSlot(sector, n) == number)
            return n;
    }
    return 0;
}

// Trusts the reply only as far as returned goes. After false the layout may be half set, style
// without entries, and must not be used.
bool ParseDriveLayout(const BYTE* data, DWORD returned, DriveLayout* layout) {
    layout->entries.clear();
    if (returned < LayoutHeaderSize)
        return false;
    DWORD count = Le32(data + offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionCount));
    layout->partitionStyle = Le32(data);
    // Dividing the space avoids multiplying a count that could overflow. With 300 bytes after the
    // header, 300 / 144 allows 2 entries, so a count of 3 is refused.
    if (count > (returned - LayoutHeaderSize) / sizeof(PARTITION_INFORMATION_EX))
        return false;
    for (DWORD i = 0; i < count; i++) {
        PARTITION_INFORMATION_EX info;
        // Copies the entry out because a byte buffer doesn't promise the alignment the structure
        // needs.
        std::memcpy(&info, data + LayoutHeaderSize + i * sizeof(PARTITION_INFORMATION_EX), sizeof info);
        LayoutEntry entry;
        entry.startingOffset = static_cast<ULONGLONG>(info.StartingOffset.QuadPart);
        entry.length = static_cast<ULONGLONG>(info.PartitionLength.QuadPart);
        entry.partitionNumber = info.PartitionNumber;
        // The GUID shares a union with the MBR fields, so it is read only for a GPT entry;
        // otherwise type keeps its initial value.
        if (info.PartitionStyle == PARTITION_STYLE_GPT)
            entry.type = info.Gpt.PartitionType;
        // Unused entries are kept as well: _viewGPT lists them, and the target search skips them
        // through Used().
        layout->entries.push_back(entry);
    }
    return true;
}

// The text is 38 characters long whatever the value, which keeps the columns of _viewGPT in line.
std::string GuidText(const GUID& g) {
    return Fmt("{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1), g.Data2,
               g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

std::wstring DiskDevicePath(int disk) {
    return L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(disk);
}

// The buffer must hold SectorSize bytes and may be partly overwritten on failure. The device
// closes on every return, so no handle is left open when _WriteSector opens the disk again.
int _ReadSector(SelkinState& s, int disk, BYTE* buffer, ULONGLONG sector) {
    std::unique_ptr<SelkinDevice> device;
    if (s.platform.OpenDevice(DiskDevicePath(disk), DeviceAccess::Read, &device) != ERROR_SUCCESS) {
        return ExitOpenForRead;
    }
    // The product is computed in 64 bits, so offsets beyond 4 GiB don't wrap.
    if (device->Seek(sector * SectorSize) != ERROR_SUCCESS)
        return ExitSeekForRead;
    DWORD done = 0;
    // A short read is a failure too: a partly filled sector must never be written back.
    if (device->Read(buffer, SectorSize, &done) != ERROR_SUCCESS || done != SectorSize)
        return ExitRead;
    return ExitSuccess;
}

// Replaces the whole sector, so the buffer must hold everything that is to remain there, not just
// the changed bytes.
int _WriteSector(SelkinState& s, int disk, const BYTE* buffer, ULONGLONG sector) {
    std::unique_ptr<SelkinDevice> device;
    if (s.platform.OpenDevice(DiskDevicePath(disk), DeviceAccess::Write, &device) != ERROR_SUCCESS) {
        return ExitOpenForWrite;
    }
    if (device->Seek(sector * SectorSize) != ERROR_SUCCESS)
        return ExitSeekForWrite;
    DWORD done = 0;
    if (device->Write(buffer, SectorSize, &done) != ERROR_SUCCESS || done != SectorSize)
        return ExitWrite;
    return ExitSuccess;
}

// Serves disk handles and volume handles alike; on a volume the reply describes the partition it
// lies on.
bool QueryPartitionInfo(SelkinState& s, SelkinDevice& device, PARTITION_INFORMATION_EX* info) {
    std::memset(info, 0, sizeof *info);
    DWORD returned = 0;
    DWORD error = device.IoControl(IOCTL_DISK_GET_PARTITION_INFO_EX, info, sizeof *info, &returned);
    // The style and the partition number both lie before this union, so a reply that reaches it
    // has filled the fields callers use.
    if (error == ERROR_SUCCESS && returned < offsetof(PARTITION_INFORMATION_EX, Gpt))
        error = ERROR_INVALID_DATA;
    if (error != ERROR_SUCCESS) {
        _printLog(s, Fmt("ERROR : Failed DeviceIoControl() - 0x%08X\n", static_cast<unsigned>(error)));
        return false;
    }
    return true;
}

// Returns 1 only when the driver reports GPT. A disk that can't be opened or queried gives 0, just
// like an MBR disk.
int _isGPTDisk(SelkinState& s, int disk) {
    std::unique_ptr<SelkinDevice> device;
    DWORD error = s.platform.OpenDevice(DiskDevicePath(disk), DeviceAccess::Read, &device);
    if (error != ERROR_SUCCESS) {
        _printLog(s, Fmt("ERROR : Failed CreateFile() - 0x%08X\n", static_cast<unsigned>(error)));
        return 0;
    }
    PARTITION_INFORMATION_EX info;
    if (!QueryPartitionInfo(s, *device, &info))
        return 0;
    device.reset();
    if (info.PartitionStyle == PARTITION_STYLE_GPT) {
        _printLog(s, "This is GPT Disk.\n");
        return 1;
    }
    return 0;
}

// An MBR disk answers this request too, so the style is tested after parsing and such a disk gets
// ExitWrongStyle. That makes the layout usable only on ExitSuccess.
int GetGptLayout(SelkinState& s, int disk, DriveLayout* layout) {
    std::unique_ptr<SelkinDevice> device;
    DWORD error = s.platform.OpenDevice(DiskDevicePath(disk), DeviceAccess::Read, &device);
    if (error != ERROR_SUCCESS) {
        _printLog(s, Fmt("ERROR : Failed CreateFile() - 0x%08X\n", static_cast<unsigned>(error)));
        return ExitOpenForRead;
    }
    bool haveLayout = false;
    // The reply's size isn't known beforehand, so the buffer grows until it fits. Four entries
    // need 48 + 4 * 144 = 624 bytes: 256 and 512 are too small, and 768 works.
    for (DWORD size = LayoutStep; size <= LayoutLimit; size += LayoutStep) {
        std::vector<BYTE> buffer(size, 0);
        DWORD returned = 0;
        error = device->IoControl(IOCTL_DISK_GET_DRIVE_LAYOUT_EX, buffer.data(), size, &returned);
        // Only this error leads to a larger buffer; any other result ends the loop. Running past
        // LayoutLimit leaves haveLayout false.
        if (error == ERROR_INSUFFICIENT_BUFFER)
            continue;
        if (error != ERROR_SUCCESS) {
            _printLog(s, Fmt("ERROR : Failed DeviceIoControl() - 0x%08X\n", static_cast<unsigned>(error)));
        } else {
            // Caps the reported length at the buffer's size so that parsing can't read beyond it.
            haveLayout = ParseDriveLayout(buffer.data(), returned < size ? returned : size, layout);
        }
        break;
    }
    device.reset();
    if (!haveLayout) {
        _printLog(s, "ERROR : Can't get Layout data.\n");
        return ExitLayout;
    }
    if (layout->partitionStyle != PARTITION_STYLE_GPT) {
        _printLog(s, "ERROR : This is not GPT Disk.\n");
        return ExitWrongStyle;
    }
    return ExitSuccess;
}

int _viewMBR(SelkinState& s, int disk) {
    _printLog(s, Fmt("Enter : _viewMBR(%d)\n", disk));
    if (_isGPTDisk(s, disk)) {
        _printLog(s, "Target drive is GPT.\n");
        return _viewGPT(s, disk);
    }
    BYTE sector[SectorSize] = {};
    int rc = _ReadSector(s, disk, sector, 0);
    if (rc != ExitSuccess)
        return rc;
    _printAlways(s, "  #  Bt  ID     Start    Length \n");
    _printAlways(s, "---+---+---+---------+---------+\n");
    for (int n = 1; n <= 4; n++) {
        MbrSlot slot = ReadMbrSlot(sector, n);
        // The printed number counts from 0, while n and s.MBRIndex count from 1: the row marked 00
        // is slot 1.
        _printAlways(s,
                     Fmt(" %02X  %02X  %02X  %08lX  %08lX \n", n - 1, slot.bootIndicator, slot.type,
                         static_cast<unsigned long>(slot.firstSector), static_cast<unsigned long>(slot.sectorCount)));
    }
    _printLog(s, "SUCCEDD : _viewMBR\n");
    return ExitSuccess;
}

int _viewGPT(SelkinState& s, int disk) {
    DriveLayout layout;
    int rc = GetGptLayout(s, disk, &layout);
    if (rc != ExitSuccess)
        return rc;
    _printAlways(s, "  #                 GUID                        Start           Length \n");
    _printAlways(s, "---+--------------------------------------+----------------+----------------+\n");
    // Here the first column is the position in the driver's list, not the partition number.
    for (size_t i = 0; i < layout.entries.size(); i++) {
        const LayoutEntry& e = layout.entries[i];
        _printAlways(s,
                     Fmt(" %02X %s %016llX %016llX \n", static_cast<unsigned>(i), GuidText(e.type).c_str(),
                         static_cast<unsigned long long>(e.startingOffset), static_cast<unsigned long long>(e.length)));
    }
    _printLog(s, "SUCCEDD : _viewGPT\n");
    return ExitSuccess;
}

int _getTargetPartitionID(SelkinState& s, int disk) {
    _printLog(s, Fmt("Enter : _getTargetPartitionID(%d)\n", disk));
    if (_isGPTDisk(s, disk)) {
        _printLog(s, "ERROR : target drive is GPT.\n");
        return _getGPTTargetPartitionID(s, disk);
    }
    // Cleared first so that a failed search leaves no earlier result behind; slot 0 is one that
    // _SetPartitionID refuses.
    s.MBRIndex = 0;
    s.PartID = 0;
    BYTE sector[SectorSize] = {};
    int rc = _ReadSector(s, disk, sector, 0);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _ReadSector()\n");
        return rc;
    }
    int used = 0, target = 0, extended = 0, forwardExtended = 0, targetNumber = 0;
    BYTE targetType = 0;
    for (int n = 1; n <= 4; n++) {
        MbrSlot slot = ReadMbrSlot(sector, n);
        if (!slot.Used())
            continue;
        // Extended slots count as used here, although they get no partition number.
        used++;
        if (slot.IsExtended()) {
            extended++;
            // Counts the extended slots ahead of the target, for the log only.
            if (target == 0)
                forwardExtended++;
        } else if (slot.type == HiddenType && target == 0) {
            // The first hidden slot wins, since a target already set closes this branch to later
            // ones.
            target = n;
            targetType = slot.type;
            targetNumber = MbrPartitionNumberOfSlot(sector, n);
        }
    }
    if (target == 0) {
        _printLog(s, "ERROR : Target Partition not Found\n");
        return ExitTargetNotFound;
    }
    // A hidden partition alone on the disk isn't accepted as the target; another used slot has to
    // exist beside it.
    if (used < 2) {
        _printLog(s, "ERROR : Few partition in system disk\n");
        return ExitFewPartitions;
    }
    s.FileSystem = targetType;
    // The number that names the partition's device, and that the unmap actions find again through WMI.
    s.PartID = targetNumber;
    // The two differ when an empty or extended slot comes first: with slot 1 extended and the
    // target in slot 2, PartID is 1 and MBRIndex is 2.
    s.MBRIndex = target;
    _printLog(s, Fmt("Found Target Drive \n PartID = %d \n FileSystem = %08X \n", s.PartID,
                     static_cast<unsigned>(s.FileSystem)));
    _printLog(s, Fmt("MBR Indx. of Target = %d \n Number of ExtPart. = %d \n", s.MBRIndex, extended));
    _printLog(s, Fmt("Number of Forward Ext Part = %d \n", forwardExtended));
    _printLog(s, "SUCCESS : _getTargetPartitionID\n");
    return ExitSuccess;
}

int _getGPTTargetPartitionID(SelkinState& s, int disk) {
    s.MBRIndex = 0;
    s.PartID = 0;
    DriveLayout layout;
    int rc = GetGptLayout(s, disk, &layout);
    if (rc != ExitSuccess)
        return rc;
    int used = 0;
    bool found = false;
    DWORD number = 0;
    for (const auto& e : layout.entries) {
        if (!e.Used())
            continue;
        used++;
        // The loop runs on after a match, so the last of several recovery partitions is taken,
        // whereas the MBR search keeps the first.
        if (IsEqualGUID(e.type, RecoveryPartitionType)) {
            found = true;
            number = e.partitionNumber;
        }
    }
    if (!found) {
        _printLog(s, "ERROR : Target Partition not Found\n");
        return ExitTargetNotFound;
    }
    if (used < 2) {
        _printLog(s, "ERROR : Few partition in system disk\n");
        return ExitFewPartitions;
    }
    // A GPT entry has no type byte, so HiddenType is stored to give both disk styles the same
    // result.
    s.FileSystem = HiddenType;
    s.PartID = static_cast<int>(number);
    // This holds a GPT partition number, not a table slot, and must not be used to address an MBR.
    s.MBRIndex = static_cast<int>(number);
    _printLog(s, Fmt("Found Target Drive \n PartID = %d \n FileSystem = %08X \n", s.PartID,
                     static_cast<unsigned>(s.FileSystem)));
    return ExitSuccess;
}

int _getFileSystemID(SelkinState& s, int disk, int n, int* type) {
    _printLog(s, Fmt("Enter : _getFileSystemID(%d, %d)\n", disk, n));
    if (_isGPTDisk(s, disk)) {
        _printLog(s, "target drive is GPT.\n");
        return _getGPTFileSystemID(s, disk, n, type);
    }
    BYTE sector[SectorSize] = {};
    int rc = _ReadSector(s, disk, sector, 0);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _ReadSector()\n");
        return rc;
    }
    // n is a partition number, as the map actions name the device and as WMI counts: empty and extended
    // slots have none.
    const int slot = MbrSlotOfPartitionNumber(sector, n);
    if (slot == 0) {
        _printLog(s, "ERROR : Partition not found.\n");
        return ExitTargetNotFound;
    }
    // A null type turns the call into a plain test of whether the partition exists.
    if (type) {
        *type = ReadMbrSlot(sector, slot).type;
        _printLog(s, Fmt("Partition ID = %X\n", static_cast<unsigned>(*type)));
    }
    _printLog(s, Fmt("SUCCESS : _getFileSystemID(%d, %d)\n", disk, n));
    return ExitSuccess;
}

int _getGPTFileSystemID(SelkinState& s, int disk, int n, int* type) {
    DriveLayout layout;
    int rc = GetGptLayout(s, disk, &layout);
    if (rc != ExitSuccess)
        return rc;
    // Testing n < 1 first keeps a negative number from turning into a huge one in the cast.
    if (n < 1 || static_cast<size_t>(n) > layout.entries.size()) {
        _printLog(s, "ERROR : Partition not found.\n");
        return ExitTargetNotFound;
    }
    const GUID& guid = layout.entries[static_cast<size_t>(n) - 1].type;
    _printLog(s, GuidText(guid) + ".\n");
    // Reduces the GUID to the two MBR type values, so callers can compare without knowing the disk
    // style. Every type other than recovery counts as ShownType.
    if (type)
        *type = IsEqualGUID(guid, RecoveryPartitionType) ? HiddenType : ShownType;
    return ExitSuccess;
}

// n is a table slot, not a partition number. The type is written as given, without a check.
int _SetPartitionID(SelkinState& s, int disk, int n, BYTE type) {
    _printLog(s, Fmt("Enter :_SetPartitionID(Drv:%d, Partition:%d, ID:%02X\n\n", disk, n, type));
    // Sector 0 of a GPT disk holds a protective MBR, whose type byte marks the disk as GPT and
    // must not change.
    if (_isGPTDisk(s, disk)) {
        _printLog(s, "ERROR : target drive is GPT.\n");
        return ExitWrongStyle;
    }
    // Only the four slots of the table may be touched.
    if (n < 1 || n > 4) {
        _printLog(s, "ERROR : Partition not found.\n");
        return ExitTargetNotFound;
    }
    BYTE sector[SectorSize] = {};
    // The sector is read first because the write replaces all of it: the boot code and the other
    // slots go back exactly as they came.
    int rc = _ReadSector(s, disk, sector, 0);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _ReadSector\n");
        return rc;
    }
    // With the standard table at byte 446 and 16-byte slots, the type byte of slot 2 is at 446 +
    // 16 + 4 = 466.
    sector[MbrTableOffset + (n - 1) * MbrSlotSize + 4] = type;
    rc = _WriteSector(s, disk, sector, 0);
    if (rc != ExitSuccess) {
        _printLog(s, "ERROR : failed _WriteSector\n");
        return rc;
    }
    _printLog(s, Fmt("Exit :_SetPartitionID(Drv:%d, Partition:%d, ID:%02X\n\n", disk, n, type));
    return ExitSuccess;
}

}  // namespace selkin
