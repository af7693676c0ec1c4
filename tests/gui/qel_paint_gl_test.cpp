// Component painting on the headless GL context: border, frame styles with their bevel rings, shadow,
// scissor from the clip rectangle, focus frame.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "gui/qel_component.h"
#include "gui/qel_message.h"
#include "gui/qel_paint.h"
#include "platform/render/color.h"
#include "support/fake_clock.h"
#include "support/gl_fixture.h"
#include "support/test_colors.h"

namespace {

using qel::COMPONENT;
using qel::RGB;
using tess::test::ColorNear;
using tess::test::ColorText;

using tess::test::kBlack;
using tess::test::kRed;
using tess::test::kWhite;
// These join the shared colours for per-pixel checks, which ExpectPixel compares with a tolerance
// of 2.
constexpr uint32_t kGreen = plat::PackRGBA(0, 255, 0, 255);
constexpr uint32_t kBlue = plat::PackRGBA(0, 0, 255, 255);

class QelPaintGl : public tess::test::GlFixture {
protected:
    // Skips the test when no headless GL system can be made, then clears to opaque black so any
    // pixel left untouched reads as kBlack.
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
    }
    // A parentless component at `r`, laid out so that its ClipRect is its whole rectangle, with light
    // tone red, dark tone blue and face green.
    static void Setup(COMPONENT& c, qel::RECT r) {
        // BevelColors index 0 is the light tone (red) and index 2 the dark tone (blue).
        // NormalColors index 1 is the face (green). The 9s are filler and never expected in a
        // sample. Laying the component out against its own rectangle makes ClipRect cover all of
        // it.
        c.Rect = c.DesignRect = r;
        c.BevelColors = {RGB{255, 0, 0}, RGB{9, 9, 9}, RGB{0, 0, 255}};
        c.NormalColors = {RGB{9, 9, 9}, RGB{0, 255, 0}, RGB{9, 9, 9}};
        qel::RECT out;
        c.Layout(out, c.Rect);
    }
    void ExpectPixel(const plat::Image& shot, int x, int y, uint32_t want, const char* what) {
        EXPECT_TRUE(ColorNear(shot.GetPixel(x, y), want, 2))
            << what << " at (" << x << "," << y << "): " << ColorText(shot.GetPixel(x, y)) << " want "
            << ColorText(want);
    }
};

// A 50 x 30 rectangle at (100, 100) has its last column at 149 and its last row at 129. Style 0
// fills no face, so only the one-pixel red ring appears and column 101 stays black.
TEST_F(QelPaintGl, BorderWithoutFrameStyleLeavesTheInsideAlone) {
    COMPONENT c(nullptr, nullptr);
    Setup(c, {100, 100, 50, 30});
    c.Border = 1;
    c.BorderColor = RGB{255, 0, 0};
    c.FrameStyle = 0;
    qel::SendMessage(&c, qel::MSG_PAINT);
    const plat::Image shot = Read();
    ExpectPixel(shot, 100, 110, kRed, "left border");
    ExpectPixel(shot, 149, 110, kRed, "right border");
    ExpectPixel(shot, 120, 100, kRed, "top border");
    ExpectPixel(shot, 120, 129, kRed, "bottom border");
    ExpectPixel(shot, 101, 110, kBlack, "inside");
    ExpectPixel(shot, 125, 115, kBlack, "centre");
    ExpectPixel(shot, 99, 110, kBlack, "outside");
}

struct StyleCase {
    int32_t style;
    uint32_t outerTop, outerBottom, band, innerTop, innerBottom, centre;
};

// In each style the top and left edges share a colour, and so do the bottom and right edges. Style
// 2 puts dark on top and light below; style 3 is the reverse. Styles 4 and 5 add a second ring in
// the opposite order, two pixels in, with face-coloured band rows between the rings.
TEST_F(QelPaintGl, FrameStylesDrawTheirRingsTable) {
    // A 100 x 20 component at (200, 200), bevel width 1; rows sampled at x = 250: y 200 the outer top ring,
    // 219 the outer bottom ring, 201 the band (or first inside row), 202 the inner top ring, 217 the
    // inner bottom ring, 210 the centre.
    const StyleCase cases[] = {
        {0, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack},
        {1, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen},
        {2, kBlue, kRed, kGreen, kGreen, kGreen, kGreen},
        {3, kRed, kBlue, kGreen, kGreen, kGreen, kGreen},
        {4, kRed, kBlue, kGreen, kBlue, kRed, kGreen},
        {5, kBlue, kRed, kGreen, kRed, kBlue, kGreen},
    };
    for (const StyleCase& tc : cases) {
        // The screen is cleared before each style so pixels left by the previous style cannot pass
        // a check.
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
        COMPONENT c(nullptr, nullptr);
        Setup(c, {200, 200, 100, 20});
        c.FrameStyle = tc.style;
        qel::SendMessage(&c, qel::MSG_PAINT);
        const plat::Image shot = Read();
        SCOPED_TRACE("style " + std::to_string(tc.style));
        ExpectPixel(shot, 250, 200, tc.outerTop, "outer top");
        ExpectPixel(shot, 250, 219, tc.outerBottom, "outer bottom");
        ExpectPixel(shot, 200, 210, tc.outerTop, "outer left");
        ExpectPixel(shot, 299, 210, tc.outerBottom, "outer right");
        ExpectPixel(shot, 250, 201, tc.band, "band");
        ExpectPixel(shot, 250, 202, tc.innerTop, "inner top");
        ExpectPixel(shot, 202, 210, tc.innerTop, "inner left");
        ExpectPixel(shot, 250, 217, tc.innerBottom, "inner bottom");
        ExpectPixel(shot, 297, 210, tc.innerBottom, "inner right");
        ExpectPixel(shot, 250, 210, tc.centre, "centre");
        ExpectPixel(shot, 250, 221, kBlack, "below");
    }
}

// The child starts at x 80 and is 50 wide, but the parent is only 100 wide, so just 20 columns are
// visible: ClipRect is {0, 0, 20, 20}. On screen that is 300 + 80 = 380 and 300 + 10 = 310. The
// parent has style 0, so any green must come from the child.
TEST_F(QelPaintGl, ScissorKeepsAChildInsideItsParent) {
    COMPONENT parent(nullptr, nullptr);
    Setup(parent, {300, 300, 100, 100});
    parent.FrameStyle = 0;  // draws nothing itself
    auto* child = new COMPONENT(&parent, &parent);
    child->Rect = child->DesignRect = {80, 10, 50, 20};
    child->NormalColors[1] = RGB{0, 255, 0};
    qel::RECT out;
    child->Layout(out, parent.ClientRect);
    EXPECT_EQ(child->ClipRect, (qel::RECT{0, 0, 20, 20}));

    qel::SendMessage(child, qel::MSG_PAINT);
    EXPECT_EQ(Renderer().GetScissor(), (plat::ScissorRect{380, 310, 20, 20}));
    plat::Image shot = Read();
    ExpectPixel(shot, 390, 315, kGreen, "inside the parent");
    ExpectPixel(shot, 405, 315, kBlack, "outside the parent");

    // Clip mode 0 paints over the whole client area of the root.
    Renderer().Clear(plat::ColorF(0, 0, 0, 1));
    // With clip mode 0 the scissor is the root's client area, which equals its rectangle here
    // because the root's style 0 adds no inset.
    child->ClipMode = 0;
    qel::SendMessage(child, qel::MSG_PAINT);
    EXPECT_EQ(Renderer().GetScissor(), (plat::ScissorRect{300, 300, 100, 100}));
    shot = Read();
    ExpectPixel(shot, 399, 315, kGreen, "up to the root's edge");
    ExpectPixel(shot, 405, 315, kBlack, "past the root's edge");
}

// A root with a GUI scale, like the desktop.
struct ScaledRoot : COMPONENT {
    ScaledRoot() : COMPONENT(nullptr, nullptr) {}
    double GuiScale() const override { return scale; }
    double scale = 1.5;
};

// At scale 1.5 the rectangle {11, 21, 31, 41} becomes 16.5, 31.5, 46.5 and 61.5, each truncated.
// The client area starts at (13, 23) and is 27 x 37, giving 19.5, 34.5, 40.5 and 55.5, likewise
// truncated.
TEST_F(QelPaintGl, ScissorsFollowTheGuiScale) {
    ScaledRoot root;
    root.Rect = {0, 0, 300, 300};
    qel::RECT out;
    root.Layout(out, root.Rect);
    auto* c = new COMPONENT(&root, &root);
    c->Rect = {11, 21, 31, 41};
    c->Border = 1;
    c->FrameStyle = 2;  // client (2, 2, 27, 37)
    c->Layout(out, root.ClientRect);
    c->SetScissor();
    EXPECT_EQ(Renderer().GetScissor(), (plat::ScissorRect{16, 31, 46, 61}));  // truncated
    c->SetClientScissor();
    EXPECT_EQ(Renderer().GetScissor(), (plat::ScissorRect{19, 34, 40, 55}));
    root.scale = std::numeric_limits<double>::quiet_NaN();  // treated as 1
    c->SetScissor();
    EXPECT_EQ(Renderer().GetScissor(), (plat::ScissorRect{11, 21, 31, 41}));

    // A client area clipped away entirely gives an empty scissor, never a negative one.
    root.scale = 1.0;
    // The client area starts two pixels in, entirely outside a 1 x 1 clip, so both sides clamp to
    // zero.
    c->ClipRect = {0, 0, 1, 1};
    c->SetClientScissor();
    const std::optional<plat::ScissorRect> s = Renderer().GetScissor();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->w, 0);
    EXPECT_EQ(s->h, 0);
}

TEST_F(QelPaintGl, HoveredShadowUsesTheHotColour) {
    // Clears to white so the shadow's effect can be seen. Clip mode 0, with a client area covering
    // the whole screen, lets drawing reach outside the component. The sample at x 297 lies three
    // columns left of the component, where only shadow can land.
    auto shadowAt = [&](bool hovered) {
        Renderer().Clear(plat::ColorF(1, 1, 1, 1));
        COMPONENT c(nullptr, nullptr);
        Setup(c, {300, 100, 60, 40});
        c.ClipMode = 0;  // the shadow lies outside the component's own rectangle
        c.ClientRect = {-300, -100, 640, 480};
        c.Shadow = 1;
        if (hovered) c.States.insert(COMPONENT::STATE_HOVER);
        qel::SendMessage(&c, qel::MSG_PAINT);
        return Read().GetPixel(297, 120);
    };
    const uint32_t normal = shadowAt(false);
    const uint32_t hot = shadowAt(true);
    // Normal: black at half alpha greys the white; hot: (120, 110, 50) at full alpha tints it.
    EXPECT_LT(tess::test::Channel(normal, 0), 250) << ColorText(normal);
    EXPECT_NEAR(tess::test::Channel(normal, 0), tess::test::Channel(normal, 2), 2) << ColorText(normal);
    EXPECT_GT(tess::test::Channel(hot, 0), tess::test::Channel(hot, 2) + 20) << ColorText(hot);
}

struct FocusForm : COMPONENT {
    FocusForm() : COMPONENT(nullptr, nullptr) { bIsForm = true; }
    bool FormIsActive() const override { return active; }
    int32_t FormWindowState() const override { return state; }
    bool active = false;
    int32_t state = 0;
};

TEST_F(QelPaintGl, FocusFrameOnlyInTheActiveForm) {
    tess::test::FakeClock clock;
    // Draws only the focus frame for an 80 x 20 rectangle, with the scissor cleared, and counts
    // bluish pixels (blue above 100, red below 100) along rows 99, 100 and 120 for x from 95 to
    // 189.
    auto blueDots = [&](FocusForm& form, COMPONENT& edit) {
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
        Renderer().ClearScissor();
        edit.PaintFocus(plat::RectF(100, 100, 80, 20));
        const plat::Image shot = Read();
        int count = 0;
        for (int x = 95; x < 190; ++x)
            for (int y : {99, 100, 120}) {
                const uint32_t p = shot.GetPixel(x, y);
                if (tess::test::Channel(p, 2) > 100 && tess::test::Channel(p, 0) < 100) ++count;
            }
        (void)form;
        return count;
    };
    FocusForm form;
    auto* edit = new COMPONENT(&form, &form);
    edit->UseClock(clock);
    edit->bFocus = true;
    // The frame appears only when the component has focus and its enclosing form is active.
    // Setting state 3 on the same form also suppresses it.
    EXPECT_EQ(blueDots(form, *edit), 0) << "inactive form";
    form.active = true;
    const int dots = blueDots(form, *edit);
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 140);  // dotted: a solid frame would colour about 165
    edit->bFocus = false;
    EXPECT_EQ(blueDots(form, *edit), 0) << "no focus";
    edit->bFocus = true;
    form.state = 3;  // a form without caption is not the enclosing form
    EXPECT_EQ(blueDots(form, *edit), 0) << "state 3";
}

TEST(QelPaintColors, PackedColoursReadAsBGRA) {
    // The packed value is read with alpha in the low byte, then red, green and blue going up.
    // 0x326E78FF gives red 120, green 110, blue 50 and alpha 255. A value of 0x80 in the low byte
    // alone gives black at alpha 128/255.
    const plat::ColorF c = qel::PackedToColorF(0x326E78FFu);
    EXPECT_NEAR(c.r, 120 / 255.0f, 1e-6);
    EXPECT_NEAR(c.g, 110 / 255.0f, 1e-6);
    EXPECT_NEAR(c.b, 50 / 255.0f, 1e-6);
    EXPECT_NEAR(c.a, 1.0f, 1e-6);
    const plat::ColorF s = qel::PackedToColorF(0x00000080u);
    EXPECT_EQ(s.r + s.g + s.b, 0.0f);
    EXPECT_NEAR(s.a, 128 / 255.0f, 1e-6);
    const plat::ColorF rgb = qel::ToColorF(RGB{255, 0, 51});
    EXPECT_EQ(rgb.r, 1.0f);
    EXPECT_NEAR(rgb.b, 0.2f, 1e-6);
    EXPECT_EQ(rgb.a, 1.0f);
}

}  // namespace
