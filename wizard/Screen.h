// The screen's DPI, read once at start-up; every pixel measure of the wizard is given for 96 DPI.
#pragma once
#include <windows.h>

extern int g_DpiX;
extern int g_DpiY;

// Reads both from the screen; they stay 96 when the screen's device context cannot be had.
void ReadScreenDpi();
// A measure given for 96 DPI, scaled.
inline int ScaleX(int value) { return MulDiv(value, g_DpiX, 96); }
inline int ScaleY(int value) { return MulDiv(value, g_DpiY, 96); }
