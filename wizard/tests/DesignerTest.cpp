// The dialog designer: font heights, faces and weights at 96, 120 and 144 DPI, the colours of both modes,
// and where the step indicators lie with their labels.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DialogDesigner.h"
#include "Screen.h"
#include "TestPaths.h"
#include "core/ini/Settings.h"
#include "winutil/Handles.h"

namespace {

bool g_Contrast = false;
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
        g_Contrast = false;
    }
    ActIni::AppData savedApp_;
    int savedX_ = 96, savedY_ = 96;
};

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
    const Case cases[] = {{96, 12, -16}, {96, 9, -12}, {120, 9, -15}, {120, 12, -20},
                          {144, 12, -24}, {144, 9, -18}, {144, 10, -20}};
    for (const Case& c : cases) {
        g_DpiY = c.dpi;
        g_ActAppData = ActIni::AppData();
        g_ActAppData.FontSize3 = c.points;
        g_ActAppData.FontName3 = L"Tahoma";
        g_ActAppData.FontSize8 = c.points;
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
        EXPECT_EQ(-MulDiv(12, c.dpi, 72), font1.lfHeight);
        EXPECT_STREQ(L"MS Shell Dlg", font1.lfFaceName);
    }
}

TEST_F(DesignerTest, EveryFontExistsAndALongFaceIsCut) {
    g_ActAppData = ActIni::AppData();
    g_ActAppData.FontName6 = std::wstring(40, L'F');
    CDialogDesigner designer;
    for (int n = 1; n <= kDesignerFontCount; ++n)
        EXPECT_NE(nullptr, designer.Font(n)) << n;
    EXPECT_EQ(nullptr, designer.Font(0));
    EXPECT_EQ(nullptr, designer.Font(11));
    EXPECT_EQ(std::wstring(31, L'F'), Described(designer.Font(6)).lfFaceName);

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

COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH description = {};
    GetObjectW(brush, sizeof description, &description);
    return description.lbColor;
}

TEST_F(DesignerTest, ColoursOfBothModesAskedAnewEachTime) {
    CDialogDesigner designer;
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    struct Case {
        bool contrast;
        COLORREF band, accent, currentText, currentBack, otherText, otherBack;
    };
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
        COLORREF accent = 1;
        designer.GetAccentTextColor(&accent);
        EXPECT_EQ(c.accent, accent);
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
    const Case cases[] = {{96, 592, {558, 69, 576, 87}, 3}, {144, 888, {837, 104, 864, 131}, 5}};
    for (const Case& c : cases) {
        g_DpiX = g_DpiY = c.dpi;
        const RECT last = StepIndicatorRect(c.clientRight, 3);
        EXPECT_EQ(c.last.left, last.left) << c.dpi;
        EXPECT_EQ(c.last.top, last.top) << c.dpi;
        EXPECT_EQ(c.last.right, last.right) << c.dpi;
        EXPECT_EQ(c.last.bottom, last.bottom) << c.dpi;
        const RECT before = StepIndicatorRect(c.clientRight, 2);
        EXPECT_EQ(c.gap, last.left - before.right) << c.dpi;
        const RECT first = StepIndicatorRect(c.clientRight, 0);
        EXPECT_EQ(last.right - last.left, first.right - first.left);
    }
}

// Each label shows whole: measured in font 7 it fits its box, and the boxes keep the layout's top, height,
// gap and right margin without overlapping. Labels that fit a square keep the squares.
TEST_F(DesignerTest, EveryIndicatorHoldsItsWholeLabel) {
    const wchar_t* const labelSets[][kStepIndicatorsShown] = {
        {L"1", L"2", L"3", L"4"},
        {L"Set", L"Check", L"Make", L"End"},
        {L"Select disc set", L"Check discs", L"Make discs", L"Finish"},
    };
    for (int dpi : {96, 120, 144}) {
        g_DpiX = g_DpiY = dpi;
        g_ActAppData = ActIni::AppData();
        CDialogDesigner designer;
        HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 900, 300, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, frame);
        RECT client = {};
        GetClientRect(frame, &client);
        const int side = MulDiv(18, dpi, 96);
        const int gap = MulDiv(3, dpi, 96);
        for (size_t set = 0; set < sizeof labelSets / sizeof labelSets[0]; ++set) {
            const wchar_t* const* labels = labelSets[set];
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << testsupport::Wide2Utf8(labels[1]));
            CreateStepIndicators(frame, GetModuleHandleW(nullptr));
            HWND* windows = TheStepIndicators().Windows;
            for (int slot = 0; slot < kStepIndicatorsShown; ++slot) {
                SendMessageW(windows[slot], WM_SETFONT, reinterpret_cast<WPARAM>(designer.Font(7)), FALSE);
                SetWindowTextW(windows[slot], labels[slot]);
            }
            FitStepIndicatorsToLabels(frame);
            handles::ScreenDC screen;
            handles::SelectedObject font(screen.Get(), designer.Font(7));
            RECT boxes[kStepIndicatorsShown] = {};
            for (int slot = 0; slot < kStepIndicatorsShown; ++slot) {
                GetWindowRect(windows[slot], &boxes[slot]);
                MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&boxes[slot]), 2);
                SIZE text = {};
                GetTextExtentPoint32W(screen.Get(), labels[slot], lstrlenW(labels[slot]), &text);
                EXPECT_LE(text.cx, boxes[slot].right - boxes[slot].left) << slot;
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
            EXPECT_EQ(client.right - MulDiv(16, dpi, 96), boxes[kStepIndicatorsShown - 1].right);
        }
        DestroyStepIndicators();
        DestroyWindow(frame);
    }
}

}  // namespace
