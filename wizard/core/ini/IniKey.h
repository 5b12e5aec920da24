// Key constants: the name and the default of an INI key, written once for reader and record alike.
#pragma once
#include <windows.h>

struct IniKey {
    const wchar_t* name;
    const wchar_t* defaultText;
};

struct IniIntKey {
    const wchar_t* name;
    DWORD defaultValue;
};
