// The program-wide settings records, default-constructed before the entry point runs.
#include "Settings.h"

LangIni::AppData g_LangAppData;
LangIni::GnrlMsgData g_LangGnrlMsgData;
ActIni::AppData g_ActAppData;
ActIni::OptclDiscData g_ActOptclDiscData;
ActIni::RcvDataData g_ActRcvDataData;
