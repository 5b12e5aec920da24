// Step 1, the check-discs page: the discs still to write, each with a tick, and the backup product's
// attention to disc formatting before the wizard goes on.
#pragma once
#include <windows.h>

namespace ChkDiscDlg {

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the backup product's format-attention dialog when its library is found; true = go on.
bool ShowAttntnToFormatDisc(HWND page);

}  // namespace ChkDiscDlg
