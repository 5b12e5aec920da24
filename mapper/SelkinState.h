// Selkin's actions and exit codes, the state one run keeps, and its console output.
#pragma once
#include <string>

#include "SelkinPlatform.h"

namespace selkin {

enum SelkinCommand : int {
    CmdNone = 0,
    CmdView = 1,
    CmdShow = 2,
    CmdHide = 3,
    CmdMap = 4,
    CmdUnmap = 5,
    CmdMapReg = 6,
    CmdMap2 = 7,
    CmdUnmap2 = 8,
    CmdMap3 = 9,
    CmdUnmap3 = 10,
};

// Success codes (0, drive numbers 3..26) never reach 257, so callers tell them apart by value.
enum SelkinExitCode : int {
    ExitSuccess = 0,
    ExitComInit = 257,
    ExitComSecurity = 258,
    ExitWmiLocator = 259,
    ExitNamespaceName = 260,
    ExitWmiConnect = 261,
    ExitLogicalDiskClassName = 262,
    ExitLogicalDiskEnum = 263,
    ExitMissingDrive = 264,
    ExitDiskDriveClassName = 265,
    ExitDiskDriveEnum = 266,
    ExitMissingSystemDriveName = 267,
    ExitTargetNotFound = 268,
    ExitFewPartitions = 269,
    ExitOpenForRead = 270,
    ExitSeekForRead = 271,
    ExitRead = 272,
    ExitOpenForWrite = 273,
    ExitSeekForWrite = 274,
    ExitWrite = 275,
    ExitDefineDrive = 276,
    ExitRemoveDrive = 277,
    ExitBadDeviceName = 278,
    ExitNoCommand = 279,
    ExitStartUp = 280,
    ExitDriveMask = 281,
    ExitNoFreeLetter = 282,
    ExitRegCreate = 283,
    ExitRegWrite = 284,
    ExitWrongStyle = 286,
    ExitLayout = 287,
    ExitNotNtfs = 288,
};

// Everything one run keeps between its steps; the names are the ones the actions share.
struct SelkinState {
    SelkinState(SelkinPlatform& p, SelkinOutput& o) : platform(p), output(o) {}
    SelkinState(const SelkinState&) = delete;
    SelkinState& operator=(const SelkinState&) = delete;

    SelkinPlatform& platform;
    SelkinOutput& output;

    int CommandCode = CmdNone;
    int QuietFlag = 0;
    int ViewDiskNumber = 0;
    int Unmap2DriveNumber = 0;

    int FileSystem = 0;
    int MBRIndex = 0;
    int PartID = 0;

    // Set only when COM started here, so it is ended exactly as often as it was started.
    bool ComInitialized = false;
};

// printf-style text (mingw's own stdio: %s is char*, %ls wchar_t*, %llX 64-bit).
std::string Fmt(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// Wide text in the ANSI code page, as a console program of the ANSI world writes it.
std::string Narrow(const std::wstring& text);

// A diagnostic line: written unless diagnostics are suppressed (they are, unless "/LOG" is given).
void _printLog(SelkinState& s, const std::string& text);
// A line that is always written (the "/VIEW:" tables).
void _printAlways(SelkinState& s, const std::string& text);

}  // namespace selkin
