// Settings records that live for the whole run, and the three INI paths handed to the frame.
#pragma once
#include <string>

#include "ActIni.h"

// Read once at start-up, only read afterwards.
extern ActIni::AppData g_ActAppData;
extern ActIni::OptclDiscData g_ActOptclDiscData;
extern ActIni::RcvDataData g_ActRcvDataData;

struct IniFilePaths {
    std::wstring ActIniPath;
    std::wstring LangIniPath;
    std::wstring TamselSetIniPath;
};
