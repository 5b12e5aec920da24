// The screen's DPI.
#include "Screen.h"

#include "winutil/Handles.h"

// Scale factors behind ScaleX and ScaleY; 96 leaves measures unscaled until ReadScreenDpi replaces
// them.
int g_DpiX = 96;
int g_DpiY = 96;

void ReadScreenDpi() {
    handles::ScreenDC screen;
    if (!screen)
        return;
    g_DpiX = GetDeviceCaps(screen.Get(), LOGPIXELSX);
    g_DpiY = GetDeviceCaps(screen.Get(), LOGPIXELSY);
}
