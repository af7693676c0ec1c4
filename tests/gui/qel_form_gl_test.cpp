// Painting of forms and the GUI pass on the headless GL context: the frame, the fill, the shadow of the
// active form, active and inactive captions, an overlay popup on top, and the toolkit's cursor drawn with
// its tip at the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "gui/gui_test_util.h"
#include "gui/qel_caption.h"
#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_gui_pass.h"
#include "gui/qel_popup.h"
#include "gui/qel_popup_menu.h"
#include "platform/input/input.h"
#include "platform/render/color.h"
#include "support/fake_clock.h"
#include "support/gl_fixture.h"

namespace {

using qel::RECT;
using qel::RGB;
using tess::test::Channel;
using tess::test::ColorNear;
using tess::test::ColorText;

class QelFormGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        plat::SetActiveInput(&input);
        input.Reset();
        desk = std::make_unique<qel::DESKTOP>(clock);
        desk->Resize(640, 480);
    }
    void TearDown() override {
        qel::pPopup = nullptr;
        desk.reset();
        plat::SetActiveInput(nullptr);
        GlFixture::TearDown();
    }
    qel::FORM* AddForm(RECT r) {
        auto* f = new qel::FORM(desk.get(), desk.get());
        f->Rect = f->DesignRect = r;
        f->Relayout();
        return f;
    }
    // One GUI pass with the mouse at (x, y); a DPI percentage other than 100 draws the cursor wherever
    // the mouse is.
    plat::Image Pass(int x, int y, int dpiPercent = 125) {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        input.OnMouseMove(x, y);
        qel::RunGuiPass(*desk, System(), dpiPercent);
        return Read();
    }
    tess::test::FakeClock clock;
    plat::InputState input;
    std::unique_ptr<qel::DESKTOP> desk;
};

using tess::test::Pack;

TEST_F(QelFormGl, ActiveFormHasAShadowAndTheActiveCaption) {
    desk->NormalColors = qel::TONES{RGB{255, 255, 255}, RGB{255, 255, 255}, RGB{255, 255, 255}};
    qel::FORM* active = AddForm(RECT{40, 40, 240, 160});
    qel::FORM* inactive = AddForm(RECT{340, 40, 240, 160});
    desk->Activate(active, false);
    const plat::Image shot = Pass(600, 460);

    // Caption bottoms: the active tone is the lighter green.
    const uint32_t activeCaption = shot.GetPixel(120, 40 + 6 + 18);
    const uint32_t inactiveCaption = shot.GetPixel(420, 40 + 6 + 18);
    EXPECT_TRUE(ColorNear(activeCaption, Pack(RGB{208, 224, 192}), 12)) << ColorText(activeCaption);
    EXPECT_TRUE(ColorNear(inactiveCaption, Pack(RGB{176, 192, 160}), 12)) << ColorText(inactiveCaption);

    // The shadow darkens the white desktop just outside the active form only.
    EXPECT_LT(Channel(shot.GetPixel(36, 120), 0), 235) << ColorText(shot.GetPixel(36, 120));
    EXPECT_TRUE(ColorNear(shot.GetPixel(336, 120), plat::PackRGBA(255, 255, 255, 255), 2))
        << ColorText(shot.GetPixel(336, 120));

    // The outermost ring reaches one pixel outside the form, the second covers its first pixels; the
    // docker's face inside.
    EXPECT_TRUE(ColorNear(shot.GetPixel(39, 120), Pack(RGB{220, 230, 210}), 2))
        << ColorText(shot.GetPixel(39, 120));
    EXPECT_TRUE(ColorNear(shot.GetPixel(40, 120), Pack(RGB{180, 200, 170}), 2))
        << ColorText(shot.GetPixel(40, 120));
    EXPECT_TRUE(ColorNear(shot.GetPixel(160, 150), Pack(RGB{230, 230, 230}), 2))
        << ColorText(shot.GetPixel(160, 150));
    (void)inactive;
}

TEST_F(QelFormGl, NoFrameFormDrawsNothingOfItsOwn) {
    qel::FORM* form = AddForm(RECT{40, 40, 240, 160});
    form->NoFrame = true;
    form->pDocker->SetVisible(false, 2);
    form->pCaption->SetVisible(false, 2);
    const plat::Image shot = Pass(600, 460);
    EXPECT_TRUE(ColorNear(shot.GetPixel(120, 120), plat::PackRGBA(0, 0, 0, 255), 1));
}

TEST_F(QelFormGl, CursorTipIsAtTheMouse) {
    const plat::Image shot = Pass(300, 200);
    int minX = INT_MAX, minY = INT_MAX;
    for (int y = 190; y < 230; ++y)
        for (int x = 290; x < 330; ++x)
            if (ColorNear(shot.GetPixel(x, y), plat::PackRGBA(255, 255, 255, 255), 2)) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    EXPECT_EQ(minX, 300);
    EXPECT_GE(minY, 200);
    EXPECT_LE(minY, 201);
}

TEST_F(QelFormGl, AtOneHundredPercentTheCursorNeedsTheMouseOverTheWindow) {
    // The offscreen window never has the mouse over it.
    const plat::Image shot = Pass(300, 200, 100);
    EXPECT_FALSE(desk->bMouseOverClient);
    for (int y = 195; y < 220; ++y)
        for (int x = 295; x < 315; ++x)
            ASSERT_TRUE(ColorNear(shot.GetPixel(x, y), plat::PackRGBA(0, 0, 0, 255), 1)) << x << "," << y;
}

TEST_F(QelFormGl, OverlayPopupIsPaintedOverALaterForm) {
    qel::FORM* back = AddForm(RECT{40, 40, 240, 160});
    auto* menu = new qel::POPUPMENU(back, back, {qel::MENUITEM(U"Item", 1)});
    qel::FORM* front = AddForm(RECT{200, 60, 240, 160});
    desk->Activate(front, false);
    menu->ShowMenu(qel::POINT{220, 100});
    const plat::Image shot = Pass(600, 460);
    // Inside the item's left column (tone 0 of the item's normal colours), over the front form.
    EXPECT_TRUE(ColorNear(shot.GetPixel(230, 110), Pack(menu->Children[0]->NormalColors[0]), 2))
        << ColorText(shot.GetPixel(230, 110));
}

}  // namespace
