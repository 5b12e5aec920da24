// The actions on the hidden recovery partition: show and hide it, and give it a drive letter for a while.
#pragma once
#include "SelkinState.h"

namespace selkin {

// Where the letter is handed over: HKEY_LOCAL_MACHINE, 32-bit view.
constexpr const wchar_t* HandOverKey = L"SOFTWARE\\Orvelle\\RZT_SELKIN";
constexpr const wchar_t* HandOverValue = L"DRV";
constexpr const wchar_t* HandOverValue3 = L"DRV3";

int _chgPatID(SelkinState& s, BYTE type);
int _getAvailableDriveLetter(SelkinState& s, char* letter);
int _MapDrive(SelkinState& s, int disk, int partition, char letter);
int _UnmapDrive(SelkinState& s, char letter);
int _CheckDrive(SelkinState& s, int disk, char letter);
int _Map(SelkinState& s, bool handOver);
int _Map2(SelkinState& s);
int _Map3(SelkinState& s);
int _UnMap(SelkinState& s);
int _UnMap2(SelkinState& s, int driveNumber);
int _UnMap3(SelkinState& s);

}  // namespace selkin
