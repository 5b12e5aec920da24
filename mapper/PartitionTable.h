// Partition tables of a disk by number: sector 0 of an MBR disk, the system's drive layout of a GPT disk,
// the "/VIEW:" tables, the hidden recovery partition's lookup and the rewrite of one MBR type byte.
#pragma once
#include <windows.h>
#include <winioctl.h>

#include <vector>

#include "SelkinState.h"

namespace selkin {

constexpr DWORD SectorSize = 512;
constexpr DWORD MbrTableOffset = 0x1BE;
constexpr DWORD MbrSlotSize = 16;
constexpr BYTE HiddenType = 0x27;
constexpr BYTE ShownType = 0x07;
// {DE94BBA4-06D1-4D40-A16A-BFD50179D6AC}
constexpr GUID RecoveryPartitionType = {0xDE94BBA4, 0x06D1, 0x4D40, {0xA1, 0x6A, 0xBF, 0xD5, 0x01, 0x79, 0xD6, 0xAC}};

// One slot of the master boot record's table.
struct MbrSlot {
    BYTE bootIndicator = 0;
    BYTE type = 0;
    DWORD firstSector = 0;
    DWORD sectorCount = 0;
    bool Used() const { return type != 0 && firstSector != 0 && sectorCount != 0; }
    bool IsExtended() const { return type == 0x05 || type == 0x0F; }
};

// Slot n (1 to 4) of a 512-byte sector 0.
MbrSlot ReadMbrSlot(const BYTE* sector, int n);
// Partition numbers of an MBR disk, as Windows names its partition devices and WMI counts its partitions
// (index + 1): the Nth slot that is used and not extended has number N. 0 when there is none.
int MbrPartitionNumberOfSlot(const BYTE* sector, int slot);
int MbrSlotOfPartitionNumber(const BYTE* sector, int number);

struct LayoutEntry {
    ULONGLONG startingOffset = 0;
    ULONGLONG length = 0;
    DWORD partitionNumber = 0;
    GUID type = {};
    bool Used() const { return startingOffset != 0 && length != 0; }
};

struct DriveLayout {
    DWORD partitionStyle = 0;
    std::vector<LayoutEntry> entries;
};

// A DRIVE_LAYOUT_INFORMATION_EX of `returned` valid bytes; false when its count runs past them.
bool ParseDriveLayout(const BYTE* data, DWORD returned, DriveLayout* layout);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string GuidText(const GUID& guid);

// IOCTL_DISK_GET_PARTITION_INFO_EX on an open device; writes the failure line and returns false.
bool QueryPartitionInfo(SelkinState& s, SelkinDevice& device, PARTITION_INFORMATION_EX* info);

// The layout query; 0, 270, 286 (not GPT) or 287.
int GetGptLayout(SelkinState& s, int disk, DriveLayout* layout);

std::wstring DiskDevicePath(int disk);

int _ReadSector(SelkinState& s, int disk, BYTE* buffer, ULONGLONG sector);
int _WriteSector(SelkinState& s, int disk, const BYTE* buffer, ULONGLONG sector);
int _isGPTDisk(SelkinState& s, int disk);
int _viewMBR(SelkinState& s, int disk);
int _viewGPT(SelkinState& s, int disk);
int _getTargetPartitionID(SelkinState& s, int disk);
int _getGPTTargetPartitionID(SelkinState& s, int disk);
// The type of partition number n (MBR: see MbrSlotOfPartitionNumber; GPT: the layout entry n).
int _getFileSystemID(SelkinState& s, int disk, int n, int* type);
int _getGPTFileSystemID(SelkinState& s, int disk, int n, int* type);
int _SetPartitionID(SelkinState& s, int disk, int n, BYTE type);

}  // namespace selkin
