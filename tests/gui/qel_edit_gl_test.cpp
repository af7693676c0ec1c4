// Painted edit fields and combo lists on the headless GL context: a focused field with a selection and
// its cursor, and an open combo list with its selected row. Each test also writes its picture to
// $TESS_BUILD_DIR/screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/qel_combo_box.h"
#include "gui/qel_combo_popup.h"
#include "gui/qel_desktop.h"
#include "gui/qel_docker.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_form.h"
#include "gui/qel_popup.h"
#include "platform/input/input.h"
#include "support/fake_clock.h"
#include "support/gl_fixture.h"

namespace {

using qel::RECT;
using tess::test::Channel;
using tess::test::ColorText;

class EditGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        plat::SetActiveInput(&input);
        desk = std::make_unique<qel::DESKTOP>(clock);
        desk->Resize(640, 480);
        form = new qel::FORM(desk.get(), desk.get());
        form->Rect = form->DesignRect = RECT{20, 20, 400, 300};
        form->Relayout();
        desk->Activate(form, false);
    }
    void TearDown() override {
        desk.reset();
        plat::SetActiveInput(nullptr);
        GlFixture::TearDown();
    }
    plat::Image PaintAndRead() {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        desk->Update();
        Renderer().Clear(plat::ColorF(0, 0, 0, 1));
        desk->PaintTree(desk.get());
        return Read();
    }
    static void Save(const plat::Image& shot, const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(TESS_BUILD_DIR_PATH) / "screenshots";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        shot.SavePNG((dir / name).string());
    }

    tess::test::FakeClock clock;
    plat::InputState input;
    std::unique_ptr<qel::DESKTOP> desk;
    qel::FORM* form = nullptr;
};

TEST_F(EditGl, FocusedFieldShowsSelectionAndCursor) {
    // The docker's client starts at (26, 46): the field spans (46..245, 86..109).
    auto* edit = new qel::EDIT(form, form->pDocker);
    edit->Rect = edit->DesignRect = RECT{20, 40, 200, 24};
    auto* box = new qel::EDITBOX(form, form->pDocker);
    box->Rect = box->DesignRect = RECT{20, 100, 300, 20};
    box->SetArrangement(qel::EDITBOX::ARRANGE_LEFT);
    box->Label->SetText(U"Volume");
    box->Edit->ValueMode = qel::EDIT::MODE_INT;
    box->Edit->IntValue = 75;
    box->Edit->SyncValue(false);
    form->Relayout();
    if (!edit->GetFont().IsValid()) GTEST_SKIP() << "no font";
    edit->SetText(U"Hello world");
    form->SetFocus(edit);
    edit->pModel->SelStart = 6;
    edit->pModel->SelLength = 5;
    edit->pModel->Cursor = edit->pModel->PrevCursor = 11;
    PaintAndRead();  // the model lays out and places the selection
    const plat::Image shot = PaintAndRead();
    Save(shot, "edit_field.png");

    const qel::TEXTEDIT& m = *edit->pModel;
    const int ox = m.Area.x - m.ScrollX, y = m.Area.y + 3;
    // Inside the selection band, away from the glyphs' ink: yellow (red and green high, blue low).
    bool yellow = false;
    for (int x = ox + m.SelStartX + 1; x < ox + m.SelEndX - 1 && !yellow; ++x) {
        const uint32_t p = shot.GetPixel(x, y);
        yellow = Channel(p, 0) > 220 && Channel(p, 1) > 200 && Channel(p, 2) < 140;
    }
    EXPECT_TRUE(yellow) << "no selection colour at y " << y;
    // Before the selection the face is light grey, not yellow.
    const uint32_t face = shot.GetPixel(ox + 2, m.Area.y + 2);
    EXPECT_GT(Channel(face, 2), 200) << ColorText(face);
    // The cursor: a black column at the cursor's x.
    const uint32_t cursor = shot.GetPixel(ox + m.CursorX, m.Area.y + m.pFont.Height() / 2);
    EXPECT_LT(Channel(cursor, 0) + Channel(cursor, 1) + Channel(cursor, 2), 60) << ColorText(cursor);
}

TEST_F(EditGl, TextStaysInsideTheClippingParent) {
    // A panel at (46..105, 66..95) on screen; the field inside it reaches far past its right edge.
    auto* panel = new qel::COMPONENT(form, form->pDocker);
    panel->Rect = panel->DesignRect = RECT{20, 20, 60, 30};
    auto* edit = new qel::EDIT(form, panel);
    edit->Rect = edit->DesignRect = RECT{5, 5, 200, 20};
    form->Relayout();
    if (!edit->GetFont().IsValid()) GTEST_SKIP() << "no font";
    edit->SetText(U"WWWWWWWWWWWWWWWWWWWW");
    const plat::Image shot = PaintAndRead();
    bool inkInside = false, inkOutside = false;
    for (int y = 71; y < 91; ++y) {
        for (int x = 52; x < 104; ++x) inkInside |= Channel(shot.GetPixel(x, y), 0) < 60;
        for (int x = 107; x < 250; ++x) inkOutside |= Channel(shot.GetPixel(x, y), 0) < 60;
    }
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkOutside) << "text drawn outside the parent's clip rectangle";
}

TEST_F(EditGl, OpenComboListShowsTheSelectedRow) {
    auto* combo = new qel::COMBOBOX(form, form->pDocker);
    combo->Rect = combo->DesignRect = RECT{20, 40, 160, 22};
    combo->SetItems({U"Auto", U"English", U"\u65E5\u672C\u8A9E"});
    combo->SelIndex = 1;
    form->Relayout();
    if (!combo->GetFont().IsValid()) GTEST_SKIP() << "no font";
    combo->OpenList();
    qel::COMBOPOPUP* list = combo->pPopupList;
    ASSERT_NE(list, nullptr);
    const plat::Image shot = PaintAndRead();
    Save(shot, "combo_list.png");

    // Row 1's band, right of its text: the blue selection gradient.
    const qel::POINT o = list->ScreenOrigin();
    const int rowY = o.y + list->ClientRect.y + 20 + 10;
    const uint32_t band = shot.GetPixel(o.x + list->ClientRect.x + list->ClientRect.w - 4, rowY);
    EXPECT_GT(Channel(band, 2), 200) << ColorText(band);
    EXPECT_LT(Channel(band, 0), 80) << ColorText(band);
    // Row 0 is not selected: light face.
    const uint32_t row0 = shot.GetPixel(o.x + list->ClientRect.x + list->ClientRect.w - 4, rowY - 20);
    EXPECT_GT(Channel(row0, 0), 200) << ColorText(row0);
    // The field shows the selected text in black.
    bool ink = false;
    const qel::POINT c = combo->ScreenOrigin();
    for (int x = c.x + 2; x < c.x + 60 && !ink; ++x) {
        const uint32_t p = shot.GetPixel(x, c.y + 11);
        ink = Channel(p, 0) < 80 && Channel(p, 1) < 80 && Channel(p, 2) < 80;
    }
    EXPECT_TRUE(ink);
}

}  // namespace
