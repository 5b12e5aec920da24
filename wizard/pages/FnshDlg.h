// Step 3, the finish page: the outcome of the make step and one line per ticked disc.
#pragma once
#include <windows.h>

namespace FnshDlg {

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void ShowSuccessResult(HWND page);
void ShowFailureResult(HWND page);
void ShowAbortResult(HWND page);

}  // namespace FnshDlg
