// Step 0, the select-disc-set page: the disc set, the optical drive and the disc type, and the number of
// discs still to write.
#pragma once
#include <windows.h>

namespace SlctDiscSetDlg {

INT_PTR CALLBACK DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace SlctDiscSetDlg
