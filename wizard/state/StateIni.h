// The state INI: which discs of each set and disc type exist, and which were written and when. Nothing in
// the wizard reads it back; it is a record for others.
#pragma once
#include <windows.h>

#include <string>

#include "core/discset/TamselSet.h"

namespace StateIni {

// Creates the state INI named by the action INI's "TamselSetStateIni" unless it exists already.
void MakeTamselSateIni(const TamselSet::CMgr& manager);
// Writes one section per disc of a set and disc type.
void WriteDiscSections(const TamselSet::CMgr& manager, int discType, DWORD setIndex);

// Marks a disc written, now. discIndex is the disc's position among all discs of its set and disc type
// (DiscData::SetDiscIndex). Nothing is marked while no state INI was created.
void SetDiscWritten(int discType, DWORD setIndex, DWORD discIndex);

// "Disc_<disc type>_<set number>_<disc number>", both numbers from 1; empty for a bad disc type.
std::wstring DiscSectionName(int discType, DWORD setNumber, DWORD discNumber);
// The "Time" value: year, month, day, hour and minute separated by TABs.
std::wstring FormatWrittenTime(const SYSTEMTIME& time);

}  // namespace StateIni
