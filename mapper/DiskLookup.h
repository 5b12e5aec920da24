// Which physical disk holds drive C:, and on which disk and partition a drive letter lies (WMI).
#pragma once
#include <string>

#include "SelkinState.h"

namespace selkin {

// Where a drive letter lies.
struct DriveLocation {
    std::wstring SysDriveID;  // WMI's disk index as its object path writes it
    int Disk = 0;             // the same as a number
    int PartIndex = 0;        // the partition index from 0 (on a GPT disk the volume's number less 1)
};

// The disk that holds drive C:.
struct SystemDrive {
    std::wstring SysDriveID;    // WMI's disk index
    std::wstring SysDriveName;  // the device name without its leading backslashes and dots: PHYSICALDRIVE0
};

int _initWMI(SelkinState& s);
int _uninitWMI(SelkinState& s);
// Needs a connected WMI; the location is set only on success.
int _DrvLetter2PartID(SelkinState& s, char letter, DriveLocation* location);
// Connects to WMI and disconnects again; the drive is set only on success.
int _getSystemDriveID(SelkinState& s, SystemDrive* drive);
// The volume's partition number less 1, set only when the volume lies on a GPT disk.
int _getGPTPartitionNumber(SelkinState& s, char letter, int* partIndex);

}  // namespace selkin
