// The progress dialog: shows the preparation text above a moving bar while one preparation function runs
// on a worker thread, and ends with that function's result (a PrepareResult), or -1 when it did not run.
// The user cannot end it; the owner is disabled while it shows.
#pragma once
#include <windows.h>

#include "PageProtocol.h"

namespace MiniPrgrss {

INT_PTR CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
DWORD WINAPI DoFuncThread(void* param);

// Runs the dialog (template 31) over the owner with the record; the record and its argument must live
// until this returns.
int Run(HWND owner, MkDiscDlg::PrepareParam* param);

}  // namespace MiniPrgrss
