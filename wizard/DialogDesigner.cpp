// The look of the wizard's dialogs and the step indicators.
#include "DialogDesigner.h"

#include <algorithm>
#include <vector>

#include "Screen.h"
#include "core/common/Common.h"
#include "core/common/Log.h"
#include "core/ini/Settings.h"
#include "winutil/Handles.h"

namespace {

// Turns the action INI's font settings and the system colours into GDI fonts and brushes, and
// creates, colours and places the step indicators in the frame. Colour choices go through
// ColoursForMode, fed by IsHighContrastOn, which asks g_HighContrastQuery first and the system
// when that is null. CDialogDesigner owns its own brushes and fonts, while the indicator windows
// and their brushes sit in the one record behind TheStepIndicators. The layout calls build on each
// other: CreateStepIndicators makes square boxes, FitStepIndicatorsToLabels widens them once font
// and text are set, and KeepTextBesideStepIndicators then reads their final place.
HighContrastQuery g_HighContrastQuery = nullptr;

constexpr COLORREF kBandColour = RGB(220, 220, 220);
constexpr COLORREF kAccentColour = RGB(0, 0, 255);
constexpr COLORREF kCurrentStepText = RGB(255, 255, 255);
constexpr COLORREF kCurrentStepBack = RGB(0, 0, 0);
constexpr COLORREF kOtherStepText = RGB(150, 150, 150);

// Takes the handle's address so that it can be nulled after deletion; a second call on the same
// handle then does nothing.
void DeleteBrush(HBRUSH* brush) {
    if (*brush)
        DeleteObject(*brush);
    *brush = nullptr;
}

// The Vista part of NONCLIENTMETRICSW (iPaddedBorderWidth) is missing from the headers at the XP level.
struct NonClientMetricsVista {
    // Must stay the first member: the system fills the whole struct through one pointer, with the
    // padded border width directly behind the XP fields.
    NONCLIENTMETRICSW Xp;
    int PaddedBorderWidth;
};

// The system's message font, as the base of every designer font; a plain description when it cannot be read.
LOGFONTW MessageFont() {
    NonClientMetricsVista metrics = {};
    // The size tells the system which layout the caller uses. XP refuses the longer one, so it is
    // chosen by the running system and not by the headers.
    const UINT size =
        Orvelle::Vessa::Common::IsWindowsVistaOrLater() ? sizeof(NonClientMetricsVista) : sizeof(NONCLIENTMETRICSW);
    metrics.Xp.cbSize = size;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0)) {
        Log(L"CDialogDesigner::CDialogDesigner", LogHex(GetLastError()));
        // Height, width, weight and face are set later by DesignerFontDescription, so the fallback
        // needs only a character set and a quality.
        LOGFONTW plain = {};
        plain.lfCharSet = DEFAULT_CHARSET;
        plain.lfQuality = DEFAULT_QUALITY;
        return plain;
    }
    return metrics.Xp.lfMessageFont;
}

}  // namespace

bool SystemHighContrastOn() {
    HIGHCONTRASTW settings = {};
    settings.cbSize = sizeof settings;
    // A failed query counts as high contrast being off.
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof settings, &settings, 0) &&
           (settings.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void SetHighContrastQuery(HighContrastQuery query) {
    g_HighContrastQuery = query;
}

bool IsHighContrastOn() {
    return g_HighContrastQuery ? g_HighContrastQuery() : SystemHighContrastOn();
}

DesignerColours ColoursForMode(bool highContrast) {
    // In normal mode the other steps' background equals the band colour, so only the current step
    // stands out as a box. In high contrast only the two system colours are used, and the current
    // step is marked by swapping them.
    if (!highContrast)
        return {kBandColour, kAccentColour, kCurrentStepText, kCurrentStepBack, kOtherStepText, kBandColour};
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    return {window, text, window, text, text, window};
}

LOGFONTW DesignerFontDescription(const LOGFONTW& base, DWORD points, const std::wstring& face, int dpiY) {
    LOGFONTW font = base;
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. For 9 points at 96 DPI this is 9 * 96 / 72 = 12, so -12; at 144 DPI it is
    // -18.
    font.lfHeight = -MulDiv(static_cast<int>(points), dpiY, 72);
    // Zero lets the font mapper derive the width from the new height; a width kept from the base
    // would distort the letters.
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return font;
}

DWORD DesignerFontSize(const ActIni::AppData& app, int n) {
    const DWORD sizes[kDesignerFontCount] = {app.FontSize1, app.FontSize2, app.FontSize3, app.FontSize4,
                                             app.FontSize5, app.FontSize6, app.FontSize7, app.FontSize8,
                                             app.FontSize9, app.FontSize10};
    // n counts from 1 and goes straight into the index, so callers must keep it within
    // 1..kDesignerFontCount.
    return sizes[n - 1];
}

const std::wstring& DesignerFontName(const ActIni::AppData& app, int n) {
    const std::wstring* names[kDesignerFontCount] = {&app.FontName1, &app.FontName2, &app.FontName3, &app.FontName4,
                                                     &app.FontName5, &app.FontName6, &app.FontName7, &app.FontName8,
                                                     &app.FontName9, &app.FontName10};
    // The reference points into app, so it is valid only as long as app is.
    return *names[n - 1];
}

// Reads g_ActAppData and g_DpiY once, so both must be filled before a designer is constructed. The
// fonts do not follow later changes, unlike the brushes, which each getter rebuilds.
CDialogDesigner::CDialogDesigner() {
    GetBkBrush();
    GetBandBrush();
    const LOGFONTW base = MessageFont();
    for (int n = 1; n <= kDesignerFontCount; ++n) {
        const LOGFONTW description =
            DesignerFontDescription(base, DesignerFontSize(g_ActAppData, n), DesignerFontName(g_ActAppData, n), g_DpiY);
        // May be null when creation fails; Font then hands out null and SetControlFont leaves the
        // control's present font alone.
        fonts_[n - 1] = CreateFontIndirectW(&description);
        if (n == 3) {
            LOGFONTW bold = description;
            bold.lfWeight = FW_BOLD;
            font3Bold_ = CreateFontIndirectW(&bold);
        }
    }
}

// Controls do not take ownership of a font given by WM_SETFONT, so the designer has to outlive the
// windows that use its fonts.
CDialogDesigner::~CDialogDesigner() {
    DeleteBrush(&bkBrush_);
    DeleteBrush(&bandBrush_);
    for (HFONT& font : fonts_) {
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
    if (font3Bold_)
        DeleteObject(font3Bold_);
    font3Bold_ = nullptr;
}

HBRUSH CDialogDesigner::GetBkBrush() {
    // Deleting the old brush first keeps one brush per member, however often the getter is called.
    DeleteBrush(&bkBrush_);
    bkBrush_ = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    return bkBrush_;
}

HBRUSH CDialogDesigner::GetBandBrush() {
    DeleteBrush(&bandBrush_);
    bandBrush_ = CreateSolidBrush(ColoursForMode(IsHighContrastOn()).Band);
    return bandBrush_;
}

void CDialogDesigner::GetAccentTextColor(COLORREF* colour) const {
    if (colour)
        *colour = ColoursForMode(IsHighContrastOn()).AccentText;
}

HFONT CDialogDesigner::Font(int n) const {
    return n >= 1 && n <= kDesignerFontCount ? fonts_[n - 1] : nullptr;
}

void SetControlFont(HWND dialog, int controlId, HFONT font) {
    // WM_SETFONT with null would put the control back to the system font, hence the check.
    if (font)
        SendDlgItemMessageW(dialog, controlId, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

StepIndicators::~StepIndicators() {
    for (HWND& window : Windows) {
        if (window)
            DestroyWindow(window);
        window = nullptr;
    }
    DeleteBrush(&CurrentBrush);
    DeleteBrush(&OtherBrush);
}

StepIndicators& TheStepIndicators() {
    static StepIndicators indicators;
    return indicators;
}

// Slots count from the left and the row ends one margin before the right edge. At 96 DPI with
// clientRight 500, slot 3 spans 500 - 16 - 18 = 466 to 484, and slot 0 starts at 500 - 16 - 72 - 9
// = 403. Width and height both use g_DpiY, which keeps the boxes square when the two DPI values
// differ.
RECT StepIndicatorRect(int clientRight, int slot) {
    const int margin = MulDiv(16, g_DpiX, 96);
    const int top = MulDiv(69, g_DpiY, 96);
    const int width = MulDiv(18, g_DpiY, 96);
    const int height = MulDiv(18, g_DpiY, 96);
    const int gap = MulDiv(3, g_DpiY, 96);
    const int x = clientRight - margin - width * (4 - slot) - gap * (3 - slot);
    return RECT{x, top, x + width, top + height};
}

void StepIndicatorRects(int clientRight,
                        const int labelWidths[kStepIndicatorsShown],
                        RECT rects[kStepIndicatorsShown]) {
    const RECT square = StepIndicatorRect(clientRight, kStepIndicatorsShown - 1);
    const int side = square.right - square.left;
    const int gap = MulDiv(3, g_DpiY, 96);
    int right = square.right;
    // Works from the fixed right end, so a wide label pushes the boxes left of it further left. At
    // 96 DPI with clientRight 500 and labels 10, 10, 30, 10, slot 2 becomes 30 + 6 = 36 wide and
    // spans 427..463, and slot 0 starts at 385 instead of 403.
    for (int slot = kStepIndicatorsShown - 1; slot >= 0; --slot) {
        const int width = std::max(side, labelWidths[slot] + 2 * gap);
        rects[slot] = RECT{right - width, square.top, right, square.bottom};
        right -= width + gap;
    }
}

namespace {

RECT RectInFrame(HWND frame, HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    // Passing the RECT as exactly two points converts both corners from screen to the frame's
    // client coordinates.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One more than the reported length leaves room for the terminator. The reported length can
    // exceed the real one, so the string is built from the copied count.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1);
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    return std::wstring(text.data(), static_cast<size_t>(copied > 0 ? copied : 0));
}

// The text's extent as a left-aligned static draws it: in one line, or wrapped at the width.
SIZE TextExtent(HWND control, const std::wstring& text, int wrapWidth) {
    RECT extent = {0, 0, wrapWidth, 0};
    handles::WindowDC dc(control);
    if (!dc)
        return SIZE{};
    // A fresh window DC does not carry the control's font, so measuring without this would give
    // the wrong width.
    handles::SelectedObject font(dc.Get(), reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    // DT_CALCRECT draws nothing and only adjusts extent: the right edge for a single line, the
    // bottom for wrapped text.
    UINT flags = DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    // Without SS_NOPREFIX the static treats an ampersand as a prefix and does not show it, so the
    // measurement has to follow the style.
    if (GetWindowLongPtrW(control, GWL_STYLE) & SS_NOPREFIX)
        flags |= DT_NOPREFIX;
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent, flags);
    return SIZE{extent.right - extent.left, extent.bottom - extent.top};
}

}  // namespace

int StepIndicatorLabelWidth(HWND indicator) {
    return TextExtent(indicator, WindowText(indicator), 0).cx;
}

void FitStepIndicatorsToLabels(HWND frame) {
    HWND* windows = TheStepIndicators().Windows;
    int widths[kStepIndicatorsShown] = {};
    for (int slot = 0; slot < kStepIndicatorsShown; ++slot) {
        // Returns before any window has moved, so the row is either fitted as a whole or left as
        // it was.
        if (!windows[slot])
            return;
        widths[slot] = StepIndicatorLabelWidth(windows[slot]);
    }
    RECT client = {};
    GetClientRect(frame, &client);
    RECT rects[kStepIndicatorsShown] = {};
    StepIndicatorRects(client.right, widths, rects);
    for (int slot = 0; slot < kStepIndicatorsShown; ++slot) {
        const RECT& box = rects[slot];
        SetWindowPos(windows[slot], nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void KeepTextBesideStepIndicators(HWND frame, HWND text, HWND above, HWND below) {
    // Slot 0 is the leftmost box, so clearing it clears the whole row.
    HWND first = TheStepIndicators().Windows[0];
    if (!first || !text || !above || !below)
        return;
    const int roomTop = RectInFrame(frame, above).bottom;
    const int roomBottom = RectInFrame(frame, below).top;
    const RECT box = RectInFrame(frame, first);
    const RECT place = RectInFrame(frame, text);
    const int end = box.left - MulDiv(3, g_DpiY, 96);  // the indicators' own gap
    // Bottom edges are exclusive: a text ending at the row where the box begins counts as apart.
    const bool rowsApart = place.bottom <= box.top || place.top >= box.bottom;
    if (rowsApart || place.right <= end)
        return;
    // Zero when the text starts at or beyond the end, since a negative width would be meaningless.
    const int width = std::max(0, static_cast<int>(end - place.left));
    int top = place.top;
    int height = place.bottom - place.top;
    const std::wstring shown = WindowText(text);
    // When one line still fits, only the right edge changes; top, height and style stay.
    if (TextExtent(text, shown, 0).cx > width) {
        // The lines, centred on the place; more lines than its height holds take the room around it.
        const int lines = TextExtent(text, shown, std::max(1, width)).cy;
        const int centre = (place.top + place.bottom) / 2;
        // With the text at 40..60, room 30..110 and 60 pixels of lines, the height is min(60,
        // max(20, 80)) = 60. The centre 50 would put the top at 20, so the next line raises it to
        // roomTop, 30.
        height = std::min(lines, std::max(height, roomBottom - roomTop));
        top = std::max(roomTop, std::min(centre - height / 2, roomBottom - height));
        // A static with SS_CENTERIMAGE keeps its text on one line, so the style must go before the
        // text can wrap.
        SetWindowLongPtrW(text, GWL_STYLE, GetWindowLongPtrW(text, GWL_STYLE) & ~static_cast<LONG_PTR>(SS_CENTERIMAGE));
    }
    SetWindowPos(text, nullptr, place.left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DestroyStepIndicators() {
    for (HWND& window : TheStepIndicators().Windows) {
        if (window)
            DestroyWindow(window);
        window = nullptr;
    }
}

void CreateStepIndicators(HWND frame, HINSTANCE module) {
    // Overwriting the handles without this would leave the former windows on the frame, out of
    // reach.
    DestroyStepIndicators();
    RECT client = {};
    GetClientRect(frame, &client);
    // Fills four of the ten slots; the rest stay null, which ends the scan in IndicatorKind.
    for (int slot = 3; slot >= 0; --slot) {
        const RECT box = StepIndicatorRect(client.right, slot);
        TheStepIndicators().Windows[slot] =
            CreateWindowExW(0, L"STATIC", L"Step", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, box.left,
                            box.top, box.right - box.left, box.bottom - box.top, frame, nullptr, module, nullptr);
    }
}

void CreateStepIndicatorBrushes() {
    StepIndicators& record = TheStepIndicators();
    // Kills the brushes handed out earlier by GetStepIndicatorBrush, so callers must not keep
    // them.
    DeleteBrush(&record.CurrentBrush);
    DeleteBrush(&record.OtherBrush);
    const DesignerColours colours = ColoursForMode(IsHighContrastOn());
    record.CurrentBrush = CreateSolidBrush(colours.CurrentStepBack);
    record.OtherBrush = CreateSolidBrush(colours.OtherStepBack);
}

namespace {

// 1: the current step's box, 0: another box, -1: no indicator.
int IndicatorKind(int currentStep, HWND window) {
    const StepIndicators& record = TheStepIndicators();
    // Stops at the first empty slot, so a null window never matches.
    for (int slot = 0; slot < kStepIndicatorSlots && record.Windows[slot]; ++slot) {
        if (record.Windows[slot] == window)
            return slot == currentStep ? 1 : 0;
    }
    return -1;
}

}  // namespace

bool GetStepIndicatorTextColor(int currentStep, HWND window, COLORREF* colour) {
    const int kind = IndicatorKind(currentStep, window);
    // On false the caller's colour is left untouched.
    if (kind < 0 || !colour)
        return false;
    const DesignerColours colours = ColoursForMode(IsHighContrastOn());
    *colour = kind == 1 ? colours.CurrentStepText : colours.OtherStepText;
    return true;
}

bool GetStepIndicatorBrush(int currentStep, HWND window, HBRUSH* brush) {
    // Rebuilt on every call, so a change of the high-contrast mode reaches the next paint.
    CreateStepIndicatorBrushes();
    const StepIndicators& record = TheStepIndicators();
    // Stricter than GetStepIndicatorTextColor: the current step must itself have an indicator. For
    // step 5 with four windows this returns false, while the text colour call still gives the
    // other steps' colour.
    if (currentStep < 0 || currentStep >= kStepIndicatorSlots || !record.Windows[currentStep] || !brush)
        return false;
    const int kind = IndicatorKind(currentStep, window);
    if (kind < 0)
        return false;
    *brush = kind == 1 ? record.CurrentBrush : record.OtherBrush;
    return true;
}
