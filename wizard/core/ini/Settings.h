// Settings records that live for the whole run, and the three INI paths handed to the frame.
#pragma once
#include <string>

#include "ActIni.h"
#include "LangIni.h"

// Read once at start-up, only read afterwards.
extern LangIni::AppData g_LangAppData;
extern LangIni::GnrlMsgData g_LangGnrlMsgData;
extern ActIni::AppData g_ActAppData;
extern ActIni::OptclDiscData g_ActOptclDiscData;
extern ActIni::RcvDataData g_ActRcvDataData;

struct IniFilePaths {
    std::wstring ActIniPath;
    std::wstring LangIniPath;
    std::wstring TamselSetIniPath;
};
