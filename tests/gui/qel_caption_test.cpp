// The caption and the docker: the caption hands mouse handlers to its parent and takes its tones from
// its form's state; the docker fills its parent.
#include "gui/qel_caption.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/qel_docker.h"
#include "gui/qel_message.h"
#include "platform/render/color.h"
#include "platform/render/font.h"
#include "support/gl_fixture.h"

namespace {

using qel::CAPTION;
using qel::COMPONENT;
using qel::DOCKER;
using qel::RGB;

// Stands in for a form: counts the mouse handlers the caption passes on.
class FAKE_FORM : public COMPONENT {
public:
    // The fake marks itself as a form, and its FormIsActive and FormWindowState answers come from
    // the plain fields below, so a test can flip the caption's view of its form between paints.
    FAKE_FORM() : COMPONENT(nullptr, nullptr) { bIsForm = true; }
    bool FormIsActive() const override { return active; }
    int32_t FormWindowState() const override { return state; }
    // Both left and right button-down messages land here, which is why one of each gives downs ==
    // 2.
    void OnButtonDown() override { ++downs; }
    void OnMouseTick() override { ++ticks; }
    void OnButtonUp() override { ++ups; }
    bool active = false;
    int32_t state = 0;
    int downs = 0, ticks = 0, ups = 0;
};

// Each mouse message sent to the caption must arrive once in the matching handler of its parent
// form; nothing is counted on the caption itself.
TEST(QelCaption, PassesMouseHandlersToItsParent) {
    FAKE_FORM form;
    CAPTION caption(&form, &form);
    qel::SendMessage(&caption, qel::MSG_LEFT_DOWN);
    qel::SendMessage(&caption, qel::MSG_RIGHT_DOWN);
    qel::SendMessage(&caption, qel::MSG_MOUSE_TICK);
    qel::SendMessage(&caption, qel::MSG_LEFT_UP);
    EXPECT_EQ(form.downs, 2);
    EXPECT_EQ(form.ticks, 1);
    EXPECT_EQ(form.ups, 1);
    EXPECT_EQ(caption.ClassName(), "CAPTION");
    EXPECT_NE(caption.pText, nullptr);

    CAPTION orphan(nullptr, nullptr);  // no parent: nothing to pass on, no crash
    qel::SendMessage(&orphan, qel::MSG_LEFT_DOWN);
    qel::SendMessage(&orphan, qel::MSG_MOUSE_TICK);
    qel::SendMessage(&orphan, qel::MSG_LEFT_UP);
}

TEST(QelCaption, TakesTheTonesOfItsFormsState) {
    FAKE_FORM form;
    CAPTION caption(&form, &form);
    caption.Rect = {0, 0, 100, 20};
    // Paint copies one of the tone sets into NormalColors, so reading NormalColors straight after
    // a paint shows which set the form's state chose.
    auto paintTones = [&] {
        caption.Paint();
        return caption.NormalColors;
    };
    // A fresh fake form is inactive with state 0, which gives the inactive tones.
    EXPECT_EQ(paintTones(), caption.InactiveColors);
    form.active = true;
    EXPECT_EQ(paintTones(), caption.ActiveColors);
    form.state = 3;  // a form without caption state is no form to look at
    EXPECT_EQ(paintTones(), caption.InactiveColors);
    CAPTION orphan(nullptr, nullptr);
    orphan.Rect = {0, 0, 10, 10};
    orphan.Paint();
    EXPECT_EQ(orphan.NormalColors, orphan.InactiveColors);
}

// The top child keeps its 20-pixel height at the top of the 200 x 100 parent, so the docker gets
// the rest: y from 20, height 100 - 20 = 80, full width 200.
TEST(QelDocker, FillsWhatIsLeft) {
    COMPONENT parent(nullptr, nullptr);
    COMPONENT top(nullptr, &parent);
    DOCKER docker(nullptr, &parent);
    EXPECT_EQ(docker.ClassName(), "DOCKER");
    EXPECT_EQ(docker.Dock, COMPONENT::DOCK_FILL);
    EXPECT_EQ(docker.Border, 0);
    EXPECT_EQ(docker.Shadow, 0);
    top.Rect = top.DesignRect = {0, 0, 30, 20};
    top.Dock = COMPONENT::DOCK_TOP;
    parent.Rect = parent.DesignRect = {0, 0, 200, 100};
    qel::RECT out;
    // The parent is laid out into its own rect first, so that LayoutChildren places the docked
    // children inside that area.
    parent.Layout(out, parent.Rect);
    parent.LayoutChildren();
    EXPECT_EQ(docker.Rect, (qel::RECT{0, 20, 200, 80}));
}

class QelCaptionGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        // A white background lets the dark title pixels be told apart from both the gradient and
        // the untouched area.
        Renderer().Clear(plat::ColorF(1, 1, 1, 1));
    }
};

TEST_F(QelCaptionGl, GradientAndTitle) {
    FAKE_FORM form;
    form.active = true;
    CAPTION caption(&form, &form);
    caption.ActiveColors = {RGB{255, 0, 0}, RGB{0, 0, 255}, RGB{0, 255, 0}};
    caption.Rect = caption.DesignRect = {100, 100, 200, 40};
    form.Rect = {0, 0, 640, 480};
    caption.ClipMode = 1;  // not clipped by the (never laid out) form
    qel::RECT out;
    caption.Layout(out, caption.Rect);
    qel::SendMessage(&caption, qel::MSG_PAINT);
    plat::Image shot = Read();
    // Rows 100 and 139 are the first and last rows of the 40-high caption, where the gradient
    // should be nearest its first and second colours.
    const uint32_t top = shot.GetPixel(250, 100), bottom = shot.GetPixel(250, 139);
    EXPECT_TRUE(tess::test::ColorNear(top, plat::PackRGBA(255, 0, 0, 255), 8)) << tess::test::ColorText(top);
    EXPECT_TRUE(tess::test::ColorNear(bottom, plat::PackRGBA(0, 0, 255, 255), 8))
        << tess::test::ColorText(bottom);

    // Without a usable font there is no title to measure, so only the gradient is checked.
    if (!caption.GetFont().IsValid()) return;
    caption.Text = U"MM";
    caption.pText->SetText(caption.Text);
    qel::SendMessage(&caption, qel::MSG_PAINT);
    shot = Read();
    // The 1 << 30 and -1 start values lie beyond any pixel coordinate, so the first dark pixel
    // found sets the bounds.
    int x0 = 1 << 30, y0 = 1 << 30, y1 = -1;
    for (int y = 100; y < 140; ++y)
        for (int x = 100; x < 300; ++x) {
            const uint32_t p = shot.GetPixel(x, y);
            if (tess::test::Channel(p, 0) < 60 && tess::test::Channel(p, 1) < 60 &&
                tess::test::Channel(p, 2) < 60) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    ASSERT_GE(y1, 0) << "no title drawn";
    // The title's left edge is expected 4 to 7 pixels inside the caption's left edge at x 100.
    EXPECT_GE(x0, 104);
    EXPECT_LE(x0, 107);
    // The middle of the dark rows should sit within 1.5 of 120, the caption's vertical centre (100
    // + 40 / 2); for example, y0 113 and y1 126 give 120.
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, 120.0, 1.5);
}

}  // namespace
