// Selkin's entry: command line, dispatch of the one action, exit code.
#pragma once
#include "SelkinState.h"

namespace selkin {

// The whole program behind wmain: start-up, switches, one action; returns the exit code.
int SelkinMain(int argc, wchar_t** argv, SelkinPlatform& platform, SelkinOutput& output);

void _parseCommandLine(SelkinState& s, int argc, wchar_t** argv);
int _executeCommand(SelkinState& s);
int _noCommand(SelkinState& s);

}  // namespace selkin
