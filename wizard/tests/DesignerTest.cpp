// The dialog designer: font heights, faces and weights at 96, 120 and 144 DPI, the colours of both modes,
// and where the step indicators lie.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "DialogDesigner.h"
#include "Screen.h"
#include "core/ini/Settings.h"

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

}  // namespace
