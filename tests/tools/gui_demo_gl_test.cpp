// The toolkit demo driven like a person would: menus opened and picked (with a sub-menu), a form opened
// and closed, a check box, a scroll bar dragged, a form moved and sized. Screenshots of the steps go to
// $TESS_BUILD_DIR/screenshots/gui_demo*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "gui/qel_button.h"
#include "gui/qel_check_box.h"
#include "gui/qel_cursor.h"
#include "gui/qel_desktop.h"
#include "gui/qel_gui_pass.h"
#include "gui/qel_popup.h"
#include "gui/qel_popup_menu.h"
#include "gui/qel_scroll.h"
#include "gui_demo.h"
#include "platform/input/input.h"
#include "support/fake_clock.h"
#include "support/gl_fixture.h"

namespace {

using qel::RECT;

class GuiDemoGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        plat::SetActiveInput(&input);
        input.Reset();
        desk = std::make_unique<qel::DESKTOP>(clock);
        desk->Resize(640, 480);
        main = BuildGuiDemo(*desk);
    }
    void TearDown() override {
        qel::pPopup = nullptr;
        desk.reset();
        plat::SetActiveInput(nullptr);
        GlFixture::TearDown();
    }

    // One displayed frame with the mouse at (x, y) and the left button as given (-1 unchanged). The
    // DPI percentage 125 draws the toolkit's cursor wherever the mouse is.
    void Frame(int x, int y, int left = -1) {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        input.OnMouseMove(x, y);
        if (left >= 0) input.OnMouseButton(1, left == 1);
        qel::RunGuiPass(*desk, System(), 125);
    }
    void Click(int x, int y) {
        Frame(x, y);
        Frame(x, y, 1);
        Frame(x, y, 0);
    }
    void Drag(int x0, int y0, int x1, int y1) {
        Frame(x0, y0);
        Frame(x0, y0, 1);
        Frame((x0 + x1) / 2, (y0 + y1) / 2);
        Frame(x1, y1);
        Frame(x1, y1, 0);
    }
    void Shot(const char* name) {
        const char* dir = std::getenv("TESS_BUILD_DIR");
        const std::filesystem::path out = std::filesystem::path(dir && *dir ? dir : ".") / "screenshots";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(Read().SavePNG((out / name).string()));
    }
    int FormCount() const {
        int n = 0;
        for (const qel::COMPONENT* c : desk->Children) n += c->bIsForm ? 1 : 0;
        return n;
    }

    tess::test::FakeClock clock;
    plat::InputState input;
    std::unique_ptr<qel::DESKTOP> desk;
    GUI_DEMO_FORM* main = nullptr;
};

// Main form at (40, 40, 400, 280): caption (46..433, 46..65), menu bar buttons File (46..109), Window
// (110..173) and Help (174..237) at y 66..89, the horizontal bar's track x 76..339 at y 162..179, the
// check box at (58, 128).
TEST_F(GuiDemoGl, MenusFormsAndBars) {
    Frame(300, 400);
    EXPECT_EQ(desk->pActiveForm.Get(), main);
    Shot("gui_demo.png");

    // File > New form.
    Click(70, 78);
    qel::POPUPMENU* file = main->Menus[0];
    ASSERT_TRUE(file && file->Visible);
    EXPECT_EQ(file->ScreenOrigin(), (qel::POINT{46, 90}));
    Frame(80, 100);
    Shot("gui_demo_file_menu.png");
    Frame(80, 100, 1);
    Frame(80, 100, 0);
    EXPECT_EQ(main->LastMenuId, DEMO_NEW_FORM);
    EXPECT_FALSE(file->Visible);
    EXPECT_EQ(FormCount(), 3);
    auto* made = static_cast<GUI_DEMO_FORM*>(desk->pActiveForm.Get());
    ASSERT_NE(made, main);

    // Its Close button closes it; the main form becomes active again on a press.
    const qel::POINT closeAt = made->CloseButton->ScreenOrigin();
    Click(closeAt.x + 10, closeAt.y + 10);
    EXPECT_EQ(FormCount(), 2);
    Click(200, 56);
    EXPECT_EQ(desk->pActiveForm.Get(), main);

    // Window > Layer > Always in front, through the sub-menu.
    Click(140, 78);
    qel::POPUPMENU* window = main->Menus[1];
    ASSERT_TRUE(window && window->Visible);
    auto* layerItem = static_cast<qel::POPUPITEM*>(window->Children.at(4));
    const qel::POINT layerAt = layerItem->ScreenOrigin();
    Frame(layerAt.x + 30, layerAt.y + 10);
    qel::POPUPMENU* sub = layerItem->pSubMenu;
    ASSERT_TRUE(sub && sub->Visible);
    const qel::POINT frontAt = sub->Children.at(0)->ScreenOrigin();
    Frame(frontAt.x + 20, frontAt.y + 10);
    Shot("gui_demo_submenu.png");
    Frame(frontAt.x + 20, frontAt.y + 10, 1);
    Frame(frontAt.x + 20, frontAt.y + 10, 0);
    EXPECT_EQ(main->LastMenuId, DEMO_LAYER_FRONT);
    EXPECT_EQ(main->GetLayer(), 3);
    EXPECT_FALSE(window->Visible);
    EXPECT_FALSE(sub->Visible);

    // The check box and the horizontal bar's thumb (0..100, page 20: a 52-pixel thumb on 264 pixels).
    Click(62, 136);
    EXPECT_NE(main->Check->Checked, 0);
    Drag(100, 170, 200, 170);
    EXPECT_EQ(main->HScroll->Value, 47);

    // The second form, moved by its caption and widened by its right edge.
    qel::FORM* second = nullptr;
    for (qel::COMPONENT* c : desk->Children)
        if (c->bIsForm && c != main) second = static_cast<qel::FORM*>(c);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Rect, (RECT{330, 250, 300, 160}));
    Drag(500, 265, 420, 285);
    EXPECT_EQ(second->Rect, (RECT{250, 270, 300, 160}));
    Drag(547, 350, 600, 350);
    EXPECT_EQ(second->Rect, (RECT{250, 270, 353, 160}));
    Frame(600, 350);
    EXPECT_EQ(qel::pCursor->Kind, qel::GLYPH_SIZE_WE);
    Shot("gui_demo_moved.png");
}

}  // namespace
