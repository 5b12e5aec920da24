// The look of the wizard's dialogs: the background and band brushes and ten fonts from the action INI,
// scaled to the screen's DPI, and the four step indicators in the frame's banner.
#pragma once
#include <windows.h>

#include <string>

#include "core/ini/ActIni.h"

// Whether the system's high-contrast mode is on. Asked anew for every colour, so a change shows at the
// next repaint. The program asks the system; a test executable may script the answer.
bool IsHighContrastOn();
using HighContrastQuery = bool (*)();
void SetHighContrastQuery(HighContrastQuery query);  // null: ask the system again
bool SystemHighContrastOn();

// The colours of the designer and the indicators for one mode.
struct DesignerColours {
    COLORREF Band;
    COLORREF AccentText;
    COLORREF CurrentStepText;
    COLORREF CurrentStepBack;
    COLORREF OtherStepText;
    COLORREF OtherStepBack;
};
DesignerColours ColoursForMode(bool highContrast);

constexpr int kDesignerFontCount = 10;
// Font N's description: the base (the system's message font) with the height for `points` at `dpiY`,
// width 0, normal weight and the face name cut to 31 characters.
LOGFONTW DesignerFontDescription(const LOGFONTW& base, DWORD points, const std::wstring& face, int dpiY);
// FontSize N and FontName N of the action INI's Application section; n is 1..10.
DWORD DesignerFontSize(const ActIni::AppData& app, int n);
const std::wstring& DesignerFontName(const ActIni::AppData& app, int n);

class CDialogDesigner {
  public:
    CDialogDesigner();
    ~CDialogDesigner();
    CDialogDesigner(const CDialogDesigner&) = delete;
    CDialogDesigner& operator=(const CDialogDesigner&) = delete;

    // Both recreate their brush in the current colours; the brush stays valid until the next call.
    HBRUSH GetBkBrush();
    HBRUSH GetBandBrush();
    void GetAccentTextColor(COLORREF* colour) const;

    // Font n (1..10); null when absent.
    HFONT Font(int n) const;
    HFONT Font3Bold() const { return font3Bold_; }

  private:
    HBRUSH bkBrush_ = nullptr;
    HBRUSH bandBrush_ = nullptr;
    HFONT fonts_[kDesignerFontCount] = {};
    HFONT font3Bold_ = nullptr;
};

// Gives each listed control the font, with redraw; a null font is left out.
void SetControlFont(HWND dialog, int controlId, HFONT font);

// The step indicators: one static window per step in the frame's banner.
constexpr int kStepIndicatorSlots = 10;
struct StepIndicators {
    HWND Windows[kStepIndicatorSlots] = {};
    HBRUSH CurrentBrush = nullptr;
    HBRUSH OtherBrush = nullptr;
    ~StepIndicators();
};
// The frame's record.
StepIndicators& TheStepIndicators();

void CreateStepIndicators(HWND frame, HINSTANCE module);
void DestroyStepIndicators();
void CreateStepIndicatorBrushes();
bool GetStepIndicatorTextColor(int currentStep, HWND window, COLORREF* colour);
bool GetStepIndicatorBrush(int currentStep, HWND window, HBRUSH* brush);
// Where slot s (0..3) lies in a client area of the given width, at the current DPI: square boxes.
RECT StepIndicatorRect(int clientRight, int slot);
// The four indicators laid out right to left as above, each box widened to its label's width (in pixels)
// plus a margin on both sides when its square cannot hold the label, so no label is cut.
constexpr int kStepIndicatorsShown = 4;
void StepIndicatorRects(int clientRight, const int labelWidths[kStepIndicatorsShown], RECT rects[kStepIndicatorsShown]);
// The label's width as the indicator draws it, in its own font.
int StepIndicatorLabelWidth(HWND indicator);
// Moves the indicators to StepIndicatorRects for their labels; called once their font and texts are set.
void FitStepIndicatorsToLabels(HWND frame);
// Keeps a text of the frame (the function description) clear of the indicators once they are fitted: when
// the first indicator lies over it, it ends a gap before that indicator, and a text that no longer fits on
// one line wraps as a static's does, its lines centred on its place. Lines that its height cannot hold take
// the free room around it, between the windows above and below it, so none is cut while that room holds
// them.
void KeepTextBesideStepIndicators(HWND frame, HWND text, HWND above, HWND below);
