// The screen DPI that the program reads at start-up; the tests of the pages' libraries use 96.
int g_DpiX = 96;
int g_DpiY = 96;
