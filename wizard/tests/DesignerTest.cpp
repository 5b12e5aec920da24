// The dialog designer: font heights, faces and weights at 96, 120 and 144 DPI, the colours of both modes,
// and where the step indicators lie with their labels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "DialogDesigner.h"
#include "Screen.h"
#include "TestPaths.h"
#include "core/ini/Settings.h"
#include "winutil/Handles.h"

namespace {

// Drives the designer through the globals g_ActAppData, g_DpiX and g_DpiY and through a
// replaceable high-contrast query, then compares what GDI and real windows report with worked
// numbers. The fixture saves the three globals and puts them back, so a test may overwrite them
// freely. The window tests build an unshown popup frame, create the step indicators in it, and
// measure the texts in the designer's own fonts. They destroy the indicators before the frame, and
// both before the designer whose fonts the windows use.
bool g_Contrast = false;
// Reads the flag at each call, so a test can switch the mode by an assignment while a designer
// already exists.
bool ScriptedContrast() {
    return g_Contrast;
}

class DesignerTest : public testing::Test {
  protected:
    void SetUp() override {
        savedApp_ = g_ActAppData;
        savedX_ = g_DpiX;
        savedY_ = g_DpiY;
        SetHighContrastQuery(ScriptedContrast);
    }
    void TearDown() override {
        g_ActAppData = savedApp_;
        g_DpiX = savedX_;
        g_DpiY = savedY_;
        SetHighContrastQuery(nullptr);
        // The flag is a global and not a fixture member: a test that ended with contrast on would
        // otherwise hand it to the next one.
        g_Contrast = false;
    }
    ActIni::AppData savedApp_;
    int savedX_ = 96, savedY_ = 96;
};

// GetObjectW gives back the description the font was created with, not the metrics of the face GDI
// picks for it. Height and face name can therefore be compared exactly even where the face is not
// installed.
LOGFONTW Described(HFONT font) {
    LOGFONTW description = {};
    GetObjectW(font, sizeof description, &description);
    return description;
}

TEST_F(DesignerTest, FontsFollowTheActionIniAndTheDpi) {
    struct Case {
        int dpi;
        DWORD points;
        LONG height;
    };
    // Heights are points * dpi / 72, negative because a negative lfHeight asks for character
    // height rather than cell height: 9 points at 120 DPI give 9 * 120 / 72 = 15, so -15, and 10
    // points at 144 give -20.
    const Case cases[] = {{96, 12, -16},  {96, 9, -12},  {120, 9, -15}, {120, 12, -20},
                          {144, 12, -24}, {144, 9, -18}, {144, 10, -20}};
    for (const Case& c : cases) {
        g_DpiY = c.dpi;
        // Starts from defaults in each row, so that font 1, which gets no values here, shows its
        // fallback.
        g_ActAppData = ActIni::AppData();
        g_ActAppData.FontSize3 = c.points;
        g_ActAppData.FontName3 = L"Tahoma";
        g_ActAppData.FontSize8 = c.points;
        // Built anew after the row's values are set, so no font made for an earlier row can be
        // compared.
        CDialogDesigner designer;
        const LOGFONTW font3 = Described(designer.Font(3));
        EXPECT_EQ(c.height, font3.lfHeight) << c.dpi << " dpi, " << c.points << " points";
        EXPECT_EQ(0, font3.lfWidth);
        EXPECT_EQ(FW_NORMAL, font3.lfWeight);
        EXPECT_STREQ(L"Tahoma", font3.lfFaceName);
        const LOGFONTW bold = Described(designer.Font3Bold());
        EXPECT_EQ(c.height, bold.lfHeight);
        EXPECT_EQ(FW_BOLD, bold.lfWeight);
        EXPECT_EQ(c.height, Described(designer.Font(8)).lfHeight);
        // Without keys: 12 points of "MS Shell Dlg".
        const LOGFONTW font1 = Described(designer.Font(1));
        // The fallback size scales like a configured one: 12 points give -16 at 96 DPI, -20 at 120
        // and -24 at 144.
        EXPECT_EQ(-MulDiv(12, c.dpi, 72), font1.lfHeight);
        EXPECT_STREQ(L"MS Shell Dlg", font1.lfFaceName);
    }
}

TEST_F(DesignerTest, EveryFontExistsAndALongFaceIsCut) {
    g_ActAppData = ActIni::AppData();
    // Longer than a LOGFONTW can hold: lfFaceName has 32 characters including the terminator, so
    // 31 of the 40 remain.
    g_ActAppData.FontName6 = std::wstring(40, L'F');
    CDialogDesigner designer;
    for (int n = 1; n <= kDesignerFontCount; ++n)
        EXPECT_NE(nullptr, designer.Font(n)) << n;
    // Font numbers start at 1, and a number outside the range gives null.
    EXPECT_EQ(nullptr, designer.Font(0));
    // The literal 11 ties the range to ten fonts: with a larger kDesignerFontCount the loop above
    // and this line would contradict each other.
    EXPECT_EQ(nullptr, designer.Font(11));
    EXPECT_EQ(std::wstring(31, L'F'), Described(designer.Font(6)).lfFaceName);

    // The base carries values that must be replaced (weight, width) and one that must survive
    // (italic), so the result shows which fields the function sets itself.
    LOGFONTW base = {};
    base.lfItalic = TRUE;
    base.lfWeight = FW_BOLD;
    base.lfWidth = 7;
    const LOGFONTW made = DesignerFontDescription(base, 9, L"Arial", 120);
    EXPECT_EQ(-15, made.lfHeight);
    EXPECT_EQ(0, made.lfWidth);
    EXPECT_EQ(FW_NORMAL, made.lfWeight);
    EXPECT_TRUE(made.lfItalic);  // the rest is the message font's
}

// Reads the colour back from the brush itself; lbColor holds it for a solid brush.
COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH description = {};
    GetObjectW(brush, sizeof description, &description);
    return description.lbColor;
}

TEST_F(DesignerTest, ColoursOfBothModesAskedAnewEachTime) {
    CDialogDesigner designer;
    // Taken from the running system, so the expected values follow whatever scheme the test
    // machine uses.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    struct Case {
        bool contrast;
        COLORREF band, accent, currentText, currentBack, otherText, otherBack;
    };
    // Off, on, off again with the same designer: the third row would fail if the colours of the
    // contrast mode were kept once asked for.
    const Case cases[] = {
        {false, RGB(220, 220, 220), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(150, 150, 150),
         RGB(220, 220, 220)},
        {true, window, text, window, text, text, window},
        {false, RGB(220, 220, 220), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(150, 150, 150),
         RGB(220, 220, 220)},
    };
    for (const Case& c : cases) {
        g_Contrast = c.contrast;
        EXPECT_EQ(c.band, BrushColour(designer.GetBandBrush())) << c.contrast;
        EXPECT_EQ(window, BrushColour(designer.GetBkBrush()));
        // A start value different from the expected blue, so a call that leaves the variable
        // unwritten shows up.
        COLORREF accent = 1;
        designer.GetAccentTextColor(&accent);
        EXPECT_EQ(c.accent, accent);
        // Takes the mode from IsHighContrastOn, so the scripted answer is followed through to the
        // step colours.
        const DesignerColours colours = ColoursForMode(IsHighContrastOn());
        EXPECT_EQ(c.currentText, colours.CurrentStepText);
        EXPECT_EQ(c.currentBack, colours.CurrentStepBack);
        EXPECT_EQ(c.otherText, colours.OtherStepText);
        EXPECT_EQ(c.otherBack, colours.OtherStepBack);
    }
}

TEST_F(DesignerTest, StepIndicatorsLieSquareAtTheRightOfTheBanner) {
    struct Case {
        int dpi;
        int clientRight;
        RECT last;  // slot 3
        int gap;
    };
    // At 96 DPI the right edge is 592 - 16 = 576, the side 18 gives left 558, and top 69 gives
    // bottom 87. At 144 DPI the margin is 24 and the side 27, so 888 - 24 = 864 and 864 - 27 =
    // 837; the top 103.5 rounds to 104 and the gap 4.5 to 5.
    const Case cases[] = {{96, 592, {558, 69, 576, 87}, 3}, {144, 888, {837, 104, 864, 131}, 5}};
    for (const Case& c : cases) {
        g_DpiX = g_DpiY = c.dpi;
        const RECT last = StepIndicatorRect(c.clientRight, 3);
        EXPECT_EQ(c.last.left, last.left) << c.dpi;
        EXPECT_EQ(c.last.top, last.top) << c.dpi;
        EXPECT_EQ(c.last.right, last.right) << c.dpi;
        EXPECT_EQ(c.last.bottom, last.bottom) << c.dpi;
        // The neighbour to the left: at 96 DPI it must end at 555, three pixels before 558.
        const RECT before = StepIndicatorRect(c.clientRight, 2);
        EXPECT_EQ(c.gap, last.left - before.right) << c.dpi;
        const RECT first = StepIndicatorRect(c.clientRight, 0);
        EXPECT_EQ(last.right - last.left, first.right - first.left);
    }
}

// Creates the four indicators in the frame with font 7 and the labels, and fits them to the labels.
HWND* ShowStepIndicators(HWND frame, const CDialogDesigner& designer, const wchar_t* const* labels) {
    CreateStepIndicators(frame, GetModuleHandleW(nullptr));
    HWND* windows = TheStepIndicators().Windows;
    for (int slot = 0; slot < kStepIndicatorsShown; ++slot) {
        // The window only borrows the font; the designer still owns it and has to outlive the
        // indicators.
        SendMessageW(windows[slot], WM_SETFONT, reinterpret_cast<WPARAM>(designer.Font(7)), FALSE);
        SetWindowTextW(windows[slot], labels[slot]);
    }
    // Comes last, because the width of a label depends on both its font and its text.
    FitStepIndicatorsToLabels(frame);
    return windows;
}

// GetWindowRect answers in screen coordinates, while the layout is stated in the parent's client
// coordinates. MapWindowPoints converts the rectangle as two points, with a null source window
// standing for the screen.
RECT RectInParent(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Each label shows whole: measured in font 7 it fits its box, and the boxes keep the layout's top, height,
// gap and right margin without overlapping. Labels that fit a square keep the squares.
TEST_F(DesignerTest, EveryIndicatorHoldsItsWholeLabel) {
    // Bare digits that fit the squares, short words, and labels wide enough to need far more than
    // a square. The first set has to stay first, since the check against the squares goes by index
    // 0.
    const wchar_t* const labelSets[][kStepIndicatorsShown] = {
        {L"1", L"2", L"3", L"4"},
        {L"Set", L"Check", L"Make", L"End"},
        {L"Select disc set", L"Check discs", L"Make discs", L"Finish"},
    };
    for (int dpi : {96, 120, 144}) {
        g_DpiX = g_DpiY = dpi;
        g_ActAppData = ActIni::AppData();
        CDialogDesigner designer;
        // A popup without border or caption has a client area as large as the window, here 900 by
        // 300. The STATIC class needs no registration, and without WS_VISIBLE the frame does not
        // appear.
        HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 900, 300, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, frame);
        RECT client = {};
        GetClientRect(frame, &client);
        // MulDiv rounds to the nearest pixel: at 120 DPI the side is 22.5, so 23, and the gap
        // 3.75, so 4.
        const int side = MulDiv(18, dpi, 96);
        const int gap = MulDiv(3, dpi, 96);
        for (size_t set = 0; set < sizeof labelSets / sizeof labelSets[0]; ++set) {
            const wchar_t* const* labels = labelSets[set];
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << testsupport::Wide2Utf8(labels[1]));
            // The sets follow one another in the same frame; the indicators are destroyed only
            // after the last one.
            HWND* windows = ShowStepIndicators(frame, designer, labels);
            handles::ScreenDC screen;
            // Extents depend on the font selected into the DC. Declared after the DC, this object
            // is destroyed before it.
            handles::SelectedObject font(screen.Get(), designer.Font(7));
            RECT boxes[kStepIndicatorsShown] = {};
            for (int slot = 0; slot < kStepIndicatorsShown; ++slot) {
                boxes[slot] = RectInParent(windows[slot]);
                SIZE text = {};
                GetTextExtentPoint32W(screen.Get(), labels[slot], lstrlenW(labels[slot]), &text);
                EXPECT_LE(text.cx, boxes[slot].right - boxes[slot].left) << slot;
                // A square's side is the least width, so a one-digit label does not shrink its
                // box.
                EXPECT_GE(boxes[slot].right - boxes[slot].left, side) << slot;
                EXPECT_EQ(MulDiv(69, dpi, 96), boxes[slot].top) << slot;
                EXPECT_EQ(side, boxes[slot].bottom - boxes[slot].top) << slot;
                if (set == 0) {
                    const RECT square = StepIndicatorRect(client.right, slot);
                    EXPECT_EQ(square.left, boxes[slot].left) << slot;
                    EXPECT_EQ(square.right, boxes[slot].right) << slot;
                }
                if (slot > 0) {
                    EXPECT_EQ(gap, boxes[slot].left - boxes[slot - 1].right) << slot;
                }
            }
            // However wide the labels are, the row grows to the left: the last box keeps its right
            // margin of 16 pixels at 96 DPI, 20 at 120 and 24 at 144.
            EXPECT_EQ(client.right - MulDiv(16, dpi, 96), boxes[kStepIndicatorsShown - 1].right);
        }
        DestroyStepIndicators();
        DestroyWindow(frame);
    }
}

// The function description beside the indicators, at its template place (44,29 267x21 dialog units, two
// pixels a unit at 96 DPI) between the banner and the step description: where word labels widen the
// indicators over that place, it ends a gap before the first one and keeps its left edge; a text too long
// for the narrower line wraps, centred on the place, taking the free room between the banner and the step
// description when the place's height cannot hold its lines, and never more. Square boxes leave it as it was.
TEST_F(DesignerTest, TheDescriptionEndsBeforeTheFirstIndicator) {
    const wchar_t* const squares[kStepIndicatorsShown] = {L"1", L"2", L"3", L"4"};
    const wchar_t* const words[kStepIndicatorsShown] = {L"Select the disc set", L"Check the discs", L"Make the discs",
                                                        L"Finish"};
    const std::wstring shortText = L"Makes recovery discs.";
    const std::wstring longText =
        L"Makes the recovery discs that bring this computer back to the state it was bought in.";
    // The expected outcome decides which checks apply: place untouched, narrower but still one
    // line, wrapped with all lines visible, or wrapped with more lines than the room can hold.
    enum Fit { Unchanged, OneLine, Wrapped, BeyondTheRoom };
    struct Case {
        const char* name;
        const wchar_t* const* labels;
        std::wstring text;
        Fit fit;
    };
    const Case cases[] = {
        {"squares", squares, longText, Unchanged},
        {"words, short text", words, shortText, OneLine},
        {"words, two lines", words, L"Makes the recovery discs of this computer.", Wrapped},
        {"words, long text", words, longText, Wrapped},
        {"words, text of three long ones", words, longText + L" " + longText + L" " + longText, BeyondTheRoom},
    };
    for (int dpi : {96, 144}) {
        g_DpiX = g_DpiY = dpi;
        g_ActAppData = ActIni::AppData();
        CDialogDesigner designer;
        const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        // The template place in pixels: 44 * 2 = 88, 29 * 2 = 58, (44 + 267) * 2 = 622 and (29 +
        // 21) * 2 = 100.
        const RECT before = {scaled(88), scaled(58), scaled(622), scaled(100)};
        // At 96 DPI the place is 42 pixels high and the room from 50 to 106 is 56, so wrapped text
        // can gain a little height above and below.
        const int roomTop = scaled(50);
        const int roomBottom = scaled(106);
        const int gap = scaled(3);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << c.name);
            HINSTANCE module = GetModuleHandleW(nullptr);
            HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, scaled(790), scaled(470), nullptr, nullptr,
                                         module, nullptr);
            ASSERT_NE(nullptr, frame);
            // Its lower edge is the top of the room, as the upper edge of stepLine is the bottom.
            HWND banner = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, scaled(790), roomTop, frame,
                                          nullptr, module, nullptr);
            HWND stepLine = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, scaled(24), roomBottom,
                                            scaled(758), scaled(22), frame, nullptr, module, nullptr);
            // Starts with SS_CENTERIMAGE, which centres one line vertically and keeps a static
            // from wrapping. Wrapped text therefore needs the style removed, which is checked
            // below.
            HWND description = CreateWindowExW(
                0, L"STATIC", c.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, before.left, before.top,
                before.right - before.left, before.bottom - before.top, frame, nullptr, module, nullptr);
            SendMessageW(description, WM_SETFONT, reinterpret_cast<WPARAM>(designer.Font(4)), FALSE);
            const RECT first = RectInParent(ShowStepIndicators(frame, designer, c.labels)[0]);
            // Checks the setup itself: word labels must reach over the place and squares must not.
            // At 96 DPI the first square starts at 790 - 16 - 4 * 18 - 3 * 3 = 693, well beyond
            // 622 + 3.
            EXPECT_EQ(c.fit != Unchanged, first.left < before.right + gap);

            KeepTextBesideStepIndicators(frame, description, banner, stepLine);
            const RECT after = RectInParent(description);
            EXPECT_EQ(before.left, after.left);
            EXPECT_EQ(c.fit == Unchanged ? before.right : first.left - gap, after.right);
            EXPECT_GE(after.top, roomTop);
            EXPECT_LE(after.bottom, roomBottom);
            const bool wraps = c.fit == Wrapped || c.fit == BeyondTheRoom;
            EXPECT_EQ(!wraps, (GetWindowLongPtrW(description, GWL_STYLE) & SS_CENTERIMAGE) != 0);
            // Measured in font 4 as the static draws it, wrapped at its width.
            handles::ScreenDC screen;
            handles::SelectedObject font(screen.Get(), designer.Font(4));
            // For DT_WORDBREAK the right edge is the width to wrap at, and the call fills in the
            // height. A single word wider than that would push the right edge out, which the check
            // after the calls would catch.
            RECT oneLine = {}, lines = {0, 0, after.right - after.left, 0};
            DrawTextW(screen.Get(), c.text.c_str(), -1, &oneLine, DT_CALCRECT | DT_SINGLELINE);
            DrawTextW(screen.Get(), c.text.c_str(), -1, &lines, DT_CALCRECT | DT_WORDBREAK);
            EXPECT_LE(lines.right, after.right - after.left);
            switch (c.fit) {
                case Unchanged:
                case OneLine:
                    EXPECT_EQ(before.top, after.top);
                    EXPECT_EQ(before.bottom, after.bottom);
                    break;
                case Wrapped:
                    // Every line shows, centred on the place, also where the place alone cannot hold them.
                    EXPECT_GT(lines.bottom, oneLine.bottom);
                    EXPECT_LE(lines.bottom, after.bottom - after.top);
                    // Compares doubled centres to stay in whole numbers; a difference of 1 is half
                    // a pixel, as when the heights differ by an odd number.
                    EXPECT_LE(std::abs((after.top + after.bottom) - (before.top + before.bottom)), 1);
                    break;
                case BeyondTheRoom:
                    // Text that needs more than the room takes all of it and stops there, so some
                    // lines stay outside the box.
                    EXPECT_EQ(roomTop, after.top);
                    EXPECT_EQ(roomBottom, after.bottom);
                    EXPECT_GT(lines.bottom, after.bottom - after.top);
                    break;
            }
            // Each case gets its own frame and indicators, so a description changed by one case
            // cannot affect the next.
            DestroyStepIndicators();
            DestroyWindow(frame);
        }
    }
}

}  // namespace
