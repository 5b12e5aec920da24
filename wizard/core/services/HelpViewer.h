// Opens a help page in the program the user reads ".htm" pages with, as the desktop user.
#pragma once
#include <string>

#include "DesktopStarter.h"

class CHelpViewer {
  public:
    // Starts the viewer and does not wait for it; a failure is only logged.
    static void OpenHelp(const std::wstring& helpFilePath, const ElevationState& elevation = SystemElevationState());
};
