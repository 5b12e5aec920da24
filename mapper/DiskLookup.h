// Which physical disk holds drive C:, and on which disk and partition a drive letter lies (WMI).
#pragma once
#include "SelkinState.h"

namespace selkin {

int _initWMI(SelkinState& s);
int _uninitWMI(SelkinState& s);
int _DrvLetter2PartID(SelkinState& s, char letter);
int _getSystemDriveID(SelkinState& s);
int _getGPTPartitionNumber(SelkinState& s, char letter);

}  // namespace selkin
