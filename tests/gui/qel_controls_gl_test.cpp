// Painted states of buttons, labels, check boxes and panels on the headless GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gui/gui_test_util.h"
#include "gui/qel_button.h"
#include "gui/qel_check_box.h"
#include "gui/qel_cursor.h"
#include "gui/qel_label.h"
#include "gui/qel_message.h"
#include "gui/qel_panel.h"
#include "platform/render/color.h"
#include "platform/render/font.h"
#include "support/gl_fixture.h"
#include "support/test_colors.h"

namespace {

using qel::COMPONENT;
using qel::RGB;
using tess::test::Channel;
using tess::test::ColorNear;
using tess::test::ColorText;

using tess::test::Pack;

// Three tone sets whose colours are all distinct pure or half-strength primaries, so a single
// sampled pixel tells which tone and which index was painted; in the cases below index 0 is the
// gloss band or a check box's inner square, 1 the face and 2 the box's outer ring.
constexpr qel::TONES kNormal{RGB{255, 0, 0}, RGB{0, 255, 0}, RGB{0, 0, 255}};
constexpr qel::TONES kHover{RGB{255, 255, 0}, RGB{0, 255, 255}, RGB{255, 0, 255}};
constexpr qel::TONES kPressed{RGB{128, 0, 0}, RGB{0, 128, 0}, RGB{0, 0, 128}};
using tess::test::kBlack;

// Bounding box of the pixels inside `area` that `ink` accepts; w = 0 when none.
struct INK {
    // x1 starts below x0, so a default INK reports no ink.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Any() const { return x1 >= x0; }
    // x1 is inclusive, hence the +1: ink spanning x 140..159 gives (140 + 159 + 1) / 2 = 150, the
    // middle of the span.
    double CentreX() const { return (x0 + x1 + 1) / 2.0; }
    double CentreY() const { return (y0 + y1 + 1) / 2.0; }
};

INK FindInk(const plat::Image& shot, qel::RECT area, const std::function<bool(uint32_t)>& ink) {
    // The huge x0, y0 and the -1 maxima make the first hit set all four bounds; with no hit x1
    // stays -1 and Any() is false.
    INK r{1 << 30, 1 << 30, -1, -1};
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (ink(shot.GetPixel(x, y))) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
            }
    return r;
}

// Below 90 on every channel: dark text and glyphs pass, while the green face (0, 255, 0), the
// white background and the grey mark do not.
bool Dark(uint32_t p) {
    return Channel(p, 0) < 90 && Channel(p, 1) < 90 && Channel(p, 2) < 90;
}

class QelControlsGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // Rendering tests need a GL context and are skipped without one; the black clear gives
        // kBlack as the background the shadow test compares against.
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
    }
    // Both rectangles are set and the test tones assigned before Layout runs on the component's
    // own rectangle; the layout result in out is discarded.
    static void Place(COMPONENT& c, qel::RECT r) {
        c.Rect = c.DesignRect = r;
        c.NormalColors = kNormal;
        c.HoverColors = kHover;
        c.PressedColors = kPressed;
        qel::RECT out;
        c.Layout(out, c.Rect);
    }
    static bool FontOk(COMPONENT& c) { return c.GetFont().IsValid(); }
    // ColorNear with 3 allows for small blending differences.
    void ExpectPixel(const plat::Image& shot, int x, int y, uint32_t want, const std::string& what) {
        EXPECT_TRUE(ColorNear(shot.GetPixel(x, y), want, 3))
            << what << " at (" << x << "," << y << "): " << ColorText(shot.GetPixel(x, y)) << " want "
            << ColorText(want);
    }
};

TEST_F(QelControlsGl, ButtonFaceTonesGlossAndShadowByStateTable) {
    struct Case {
        const char* name;
        bool hover, pressed, checked, enabled;
        RGB upper, lower;
        bool shadow;
    };
    // upper is read in the gloss band and lower on the face below it. The disabled row expects
    // kNormal[1] in both places because no gloss band is drawn.
    const Case cases[] = {
        {"idle", false, false, false, true, kNormal[0], kNormal[1], false},
        {"hovered", true, false, false, true, kHover[0], kHover[1], true},
        {"pressed", true, true, false, true, kPressed[0], kPressed[1], true},
        {"checked", false, false, true, true, kPressed[0], kPressed[1], false},
        // Disabled: normal tones, no gloss, no shadow even while hovered.
        {"disabled", true, true, true, false, kNormal[1], kNormal[1], false},
    };
    for (const Case& k : cases) {
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
        qel::BUTTON b(nullptr, nullptr);
        Place(b, {100, 100, 100, 40});
        b.ClipMode = 0;  // the shadow lies outside the button's own rectangle
        b.ClientRect = {-100, -100, 640, 480};
        if (k.hover) b.States.insert(COMPONENT::STATE_HOVER);
        if (k.pressed) b.States.insert(COMPONENT::STATE_PRESSED);
        b.Checked = k.checked;
        b.Enabled = k.enabled;
        qel::SendMessage(&b, qel::MSG_PAINT);
        const plat::Image shot = Read();
        // Face (101, 101, 98, 38); the gloss band covers y 103..118.
        ExpectPixel(shot, 150, 110, Pack(k.upper), std::string(k.name) + " gloss band");
        ExpectPixel(shot, 150, 130, Pack(k.lower), std::string(k.name) + " face");
        // Two pixels left of the button's left edge at x 100, where only a shadow can change the
        // black background.
        const uint32_t outside = shot.GetPixel(98, 120);
        EXPECT_EQ(!ColorNear(outside, kBlack, 3), k.shadow) << k.name << " shadow " << ColorText(outside);
    }
}

TEST_F(QelControlsGl, ButtonCentresItsTextAndGreysItWhenDisabled) {
    for (const bool enabled : {true, false}) {
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
        qel::BUTTON b(nullptr, nullptr);
        if (!FontOk(b)) GTEST_SKIP() << "no font";
        Place(b, {100, 100, 100, 40});
        // Without gloss the whole face is one green, which fails the red-and-blue test below, so
        // only text pixels count as ink.
        b.Gloss = false;
        b.TextColor = RGB{255, 255, 255};
        b.Text = U"MM";
        b.pText->SetText(b.Text);
        b.Enabled = enabled;
        qel::SendMessage(&b, qel::MSG_PAINT);
        const plat::Image shot = Read();
        // Searches inside the button, 2 pixels in from each edge. White text has red and blue
        // above 160 on the green face; disabled text passes only the lower threshold of 60.
        const INK ink = FindInk(shot, {102, 102, 96, 36}, [&](uint32_t p) {
            return enabled ? (Channel(p, 0) > 160 && Channel(p, 2) > 160)
                           : (Channel(p, 0) > 60 && Channel(p, 2) > 60);  // grey on green
        });
        ASSERT_TRUE(ink.Any()) << (enabled ? "enabled" : "disabled");
        // The button's centre is (100 + 100 / 2, 100 + 40 / 2) = (150, 120).
        EXPECT_NEAR(ink.CentreX(), 150.0, 1.5);
        EXPECT_NEAR(ink.CentreY(), 120.0, 1.5);
        if (!enabled) {
            // Samples the middle of the ink box; a red channel below 200 shows a grey tone instead
            // of the enabled white.
            const uint32_t mid = shot.GetPixel(int(ink.CentreX()), ink.y0 + (ink.y1 - ink.y0) / 2);
            EXPECT_LT(Channel(mid, 0), 200) << "disabled text is grey, not white " << ColorText(mid);
        }
    }
}

TEST_F(QelControlsGl, ButtonDrawsItsGlyphAtTheCentre) {
    qel::CURSOR cursor;
    qel::BUTTON b(nullptr, nullptr);
    Place(b, {100, 100, 100, 40});
    b.Glyph = qel::GLYPH_CLOSE;
    qel::SendMessage(&b, qel::MSG_PAINT);
    // Looks for dark pixels only in a 40 x 30 area around the centre, away from the border.
    const INK ink = FindInk(Read(), {130, 105, 40, 30}, Dark);
    ASSERT_TRUE(ink.Any());
    EXPECT_NEAR(ink.CentreX(), 150.0, 2.0);
    EXPECT_NEAR(ink.CentreY(), 120.0, 2.0);
}

TEST_F(QelControlsGl, LabelRightCentreWithOffsetAndBorder) {
    // A white clear so that a transparent label leaves white visible around its text.
    Renderer().Clear(plat::ColorF(1, 1, 1, 1));
    qel::LABEL l(nullptr, nullptr);
    if (!FontOk(l)) GTEST_SKIP() << "no font";
    Place(l, {100, 200, 200, 30});
    l.SetAlignment(qel::LABEL::ALIGN_RIGHT_CENTER);
    l.TextOffset = {-4, 0};
    l.SetText(U"MM");
    qel::SendMessage(&l, qel::MSG_PAINT);
    plat::Image shot = Read();
    const INK ink = FindInk(shot, {100, 200, 200, 30}, Dark);
    ASSERT_TRUE(ink.Any());
    // Right alignment on a label ending at x 300, shifted by the -4 offset, should end the ink at
    // 296; x1 is inclusive, hence +1. The vertical centre is 200 + 30 / 2 = 215.
    EXPECT_NEAR(ink.x1 + 1, 296, 3);
    EXPECT_NEAR(ink.CentreY(), 215.0, 3.0);
    // Transparent: the white background shows left of the text.
    ExpectPixel(shot, 150, 215, plat::PackRGBA(255, 255, 255, 255), "transparent label");

    // Opaque with a border in the packed shadow colour (0xBBGGRRAA): red border, green face.
    Renderer().Clear(plat::ColorF(1, 1, 1, 1));
    l.Transparent = false;
    l.Border = 1;
    // Read as 0xBBGGRRAA, blue 00, green 00, red FF and alpha FF give opaque red.
    l.ShadowColor = 0x0000FFFFu;
    qel::SendMessage(&l, qel::MSG_PAINT);
    shot = Read();
    // x 100 is the label's left edge, covered by the 1-pixel border.
    ExpectPixel(shot, 100, 215, plat::PackRGBA(255, 0, 0, 255), "border");
    ExpectPixel(shot, 150, 215, Pack(kNormal[1]), "face");
}

TEST_F(QelControlsGl, CheckBoxBoxTonesMarkAndTextOffset) {
    qel::CURSOR cursor;
    struct Case {
        int32_t checked;
        bool enabled;
    };
    // Unchecked, checked, checked while disabled, and a negative Checked value.
    for (const Case k : {Case{0, true}, Case{1, true}, Case{1, false}, Case{-1, true}}) {
        Renderer().Clear(plat::ColorF(1, 1, 1, 1));
        qel::CHECKBOX c(nullptr, nullptr);
        Place(c, {100, 300, 150, 30});
        c.SetText(U"MM");
        c.Checked = k.checked;
        c.Enabled = k.enabled;
        qel::SendMessage(&c, qel::MSG_PAINT);
        const plat::Image shot = Read();
        const std::string tag = "checked " + std::to_string(k.checked) + (k.enabled ? "" : " disabled");
        // Box at (1, 15 - 8) = screen (101, 307), 16 x 16: rings in tones 2, 1 and 0 (the check mark
        // covers most of it, so the rings are read on the empty box).
        if (k.checked == 0) {
            ExpectPixel(shot, 101, 315, Pack(kNormal[2]), tag + " outer ring");
            ExpectPixel(shot, 102, 315, Pack(kNormal[1]), tag + " middle ring");
            ExpectPixel(shot, 109, 315, Pack(kNormal[0]), tag + " inner square");
            ExpectPixel(shot, 100, 315, plat::PackRGBA(255, 255, 255, 255), tag + " left of the box");
        }
        const INK black = FindInk(shot, {101, 307, 16, 16}, Dark);
        // Grey means each channel within 30 of 128.
        const INK grey = FindInk(shot, {101, 307, 16, 16}, [](uint32_t p) {
            return std::abs(Channel(p, 0) - 128) < 30 && std::abs(Channel(p, 1) - 128) < 30 &&
                   std::abs(Channel(p, 2) - 128) < 30;
        });
        // A black mark appears only when Checked is positive and the box is enabled; a negative
        // value or a disabled box shows a grey mark instead, and an unchecked box shows neither.
        EXPECT_EQ(black.Any(), k.checked > 0 && k.enabled) << tag;
        if (k.checked != 0) {
            EXPECT_TRUE(grey.Any() || black.Any()) << tag;
        }
        if (k.checked < 0 || !k.enabled) {
            EXPECT_TRUE(grey.Any()) << tag;
        }
        if (k.checked == 0) {
            EXPECT_FALSE(grey.Any()) << tag;
        }
        // The box ends at x 101 + 16 = 117, so the text must start 2 to 5 pixels after it. This is
        // checked only on the unchecked box and when a font loads.
        if (c.GetFont().IsValid() && k.checked == 0) {
            const INK text = FindInk(shot, {117, 300, 133, 30}, Dark);
            ASSERT_TRUE(text.Any()) << tag;
            EXPECT_GE(text.x0, 119) << tag;
            EXPECT_LE(text.x0, 122) << tag;
        }
    }
}

TEST_F(QelControlsGl, PanelCentresItsText) {
    qel::PANEL p(nullptr, nullptr);
    if (!FontOk(p)) GTEST_SKIP() << "no font";
    Place(p, {300, 100, 100, 40});
    qel::SendMessage(&p, qel::MSG_PAINT);
    plat::Image shot = Read();
    // Before any text is set, the panel's centre shows the face tone kNormal[1].
    ExpectPixel(shot, 350, 120, Pack(kNormal[1]), "empty panel face");
    p.Text = U"MM";
    p.pText->SetText(p.Text);
    qel::SendMessage(&p, qel::MSG_PAINT);
    shot = Read();
    const INK ink = FindInk(shot, {300, 100, 100, 40}, Dark);
    ASSERT_TRUE(ink.Any());
    // The panel's centre is (300 + 100 / 2, 100 + 40 / 2) = (350, 120).
    EXPECT_NEAR(ink.CentreX(), 350.0, 1.5);
    EXPECT_NEAR(ink.CentreY(), 120.0, 1.5);
}

}  // namespace
