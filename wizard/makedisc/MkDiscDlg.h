// The make page (step 2 of the wizard): for one ticked disc it requires AC power, prepares the disc in the
// progress dialog, runs the burning engine with the disc's job files, judges the outcome, records a written
// disc and hands the outcome to the step machine.
#pragma once
#include <windows.h>

#include "core/ini/LangIni.h"
#include "core/services/PowerStatus.h"

// Section [MakeDisc] of the language INI, read anew each time the page opens.
extern LangIni::MkDiscData g_LangMkDiscData;

namespace MkDiscDlg {

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the current disc's description in the page's text; false (logged) when it cannot.
bool ShowDescriptionOfBrningDisc(HWND page);

// Where the page asks for the AC line status: the system's unless a test executable gave its own
// (null gives the system's back).
void UsePowerStatus(PowerStatus* power);

}  // namespace MkDiscDlg
