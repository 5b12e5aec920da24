// The program-wide settings records, default-constructed before the entry point runs.
#include "Settings.h"

ActIni::AppData g_ActAppData;
ActIni::OptclDiscData g_ActOptclDiscData;
ActIni::RcvDataData g_ActRcvDataData;
