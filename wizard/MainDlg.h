// The wizard's frame: banner with title and help link, function icon and description, step indicators,
// step description, the step area with one page, notice line and the buttons Back, Next, Center and Close.
// wWinMain runs it modally with the IniFilePaths record; its result is the exit code (0 the wizard ended,
// 1 the user closed it, 2 a page error).
#pragma once
#include <windows.h>

#include <string>

#include "FuncMgr.h"

namespace MainDlg {

constexpr int kExitWizardEnded = 0;
constexpr int kExitClosedByUser = 1;
constexpr int kExitPageError = 2;

INT_PTR CALLBACK DlgProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

void SetFonts(HWND frame);
void SetTexts(HWND frame);
void SetStepTexts();
void UpdateButtons(HWND frame, const std::wstring& langIniPath, const std::wstring& actIniPath);
void DrawSeparators(HWND frame, const RECT& stepArea);
void ShowErrorMessage(int code, HWND owner);

// The message of a page error code; a code outside 0..5 gives the unknown-error text.
const std::wstring& PageErrorText(int code);
// Where the two separators lie in a client area of the given width: the upper one ends before `right`.
struct SeparatorLine {
    int y;
    int left;
    int right;  // first pixel past the line
};
void SeparatorLines(const RECT& stepArea, int clientWidth, SeparatorLine* upper, SeparatorLine* lower);
constexpr COLORREF kSeparatorColour = RGB(140, 140, 140);

}  // namespace MainDlg
