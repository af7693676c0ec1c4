// Forms on a desktop: moving by the caption (clamped), sizing by the edges with the grip cursors,
// window states with the saved rectangle, the system buttons, focus, and the caption deleted for good.
#include "gui/qel_form.h"

#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "gui/qel_button.h"
#include "gui/qel_caption.h"
#include "gui/qel_cursor.h"

namespace {

using qel::COMPONENT;
using qel::FORM;
using qel::RECT;
using tess::test::MessageLog;

struct ClosableForm : FORM {
    using FORM::FORM;
    bool CanClose() override { return true; }
};

// The form used below lies at (100, 100, 300, 200): its caption spans (106..393, 106..125), its frame
// the 6 pixels inside each edge, and the close, maximise and minimise buttons the rightmost 30-pixel
// slots of the caption.
class QelForm : public tess::test::DesktopFixture {
protected:
    FORM* AddTestForm() { return AddForm(RECT{100, 100, 300, 200}); }
    void Drag(int fromX, int fromY, int toX, int toY) {
        MoveTo(fromX, fromY);
        Press(fromX, fromY);
        MoveTo(toX, toY);
        Release(toX, toY);
    }
};

TEST_F(QelForm, ConstructionBuildsCaptionButtonsAndDocker) {
    FORM* form = AddTestForm();
    ASSERT_TRUE(form->pCaption && form->pDocker);
    EXPECT_EQ(form->pCaption->Rect, (RECT{6, 6, 288, 20}));
    EXPECT_EQ(form->pDocker->Rect, (RECT{6, 26, 288, 168}));
    EXPECT_EQ(form->pCloseButton->Rect, (RECT{258, 0, 30, 20}));
    EXPECT_EQ(form->pMaxButton->Rect, (RECT{228, 0, 30, 20}));
    EXPECT_EQ(form->pMinButton->Rect, (RECT{198, 0, 30, 20}));
    EXPECT_EQ(form->pIconButton->Rect, (RECT{0, 0, 20, 20}));
    EXPECT_FALSE(form->pCloseButton->IsFocusable());
}

TEST_F(QelForm, CaptionDragMovesTheFormWithinTheDesktop) {
    FORM* form = AddTestForm();
    Drag(200, 115, 250, 135);
    EXPECT_EQ(form->Rect, (RECT{150, 120, 300, 200}));
    EXPECT_TRUE(form->IsActive());
    Drag(300, 135, 3000, -800);
    EXPECT_EQ(form->Rect.x, 800 - 64);
    EXPECT_EQ(form->Rect.y, 0);
    Drag(770, 10, -3000, 3000);
    EXPECT_EQ(form->Rect.x, -16);
    EXPECT_EQ(form->Rect.y, 600 - 24);
    EXPECT_FALSE(form->bMoving);
}

TEST_F(QelForm, EdgesShowTheirGripCursor) {
    AddTestForm();
    struct Case {
        int x, y, kind;
    };
    for (const Case& k : {Case{102, 102, qel::GLYPH_SIZE_NWSE}, Case{398, 298, qel::GLYPH_SIZE_NWSE},
                          Case{398, 102, qel::GLYPH_SIZE_NESW}, Case{102, 298, qel::GLYPH_SIZE_NESW},
                          Case{250, 102, qel::GLYPH_SIZE_NS}, Case{250, 298, qel::GLYPH_SIZE_NS},
                          Case{102, 200, qel::GLYPH_SIZE_WE}, Case{398, 200, qel::GLYPH_SIZE_WE},
                          Case{200, 115, qel::GLYPH_ARROW}, Case{200, 200, qel::GLYPH_ARROW}}) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        MoveTo(k.x, k.y);
        EXPECT_EQ(qel::pCursor->Kind, k.kind);
    }
}

TEST_F(QelForm, EdgesSizeTheFormAndKeepTheOppositeEdge) {
    FORM* form = AddTestForm();
    Drag(398, 200, 448, 200);  // right edge
    EXPECT_EQ(form->Rect, (RECT{100, 100, 350, 200}));
    Drag(250, 298, 250, 100);  // bottom edge below the minimum
    EXPECT_EQ(form->Rect, (RECT{100, 100, 350, 100}));
    Drag(102, 150, -50, 150);  // left edge past the desktop's side
    EXPECT_EQ(form->Rect, (RECT{0, 100, 450, 100}));
    Drag(2, 150, 500, 150);  // left edge below the minimum width: the right edge stays at 450
    EXPECT_EQ(form->Rect, (RECT{320, 100, 130, 100}));
    Drag(322, 102, 322, 500);  // top-left corner: height at the minimum, bottom edge kept at 200
    EXPECT_EQ(form->Rect, (RECT{320, 100, 130, 100}));
    EXPECT_EQ(form->pDocker->Rect.w, 130 - 12);  // laid out again
}

TEST_F(QelForm, SystemButtonsMaximiseRestoreMinimiseAndClose) {
    FORM* form = AddTestForm();
    Click(348, 115);  // maximise
    EXPECT_EQ(form->WindowState, FORM::STATE_MAXIMISED);
    EXPECT_EQ(form->Rect, (RECT{0, 0, 800, 600}));
    desk->Resize(1000, 700);  // a maximised form follows the desktop
    EXPECT_EQ(form->Rect, (RECT{0, 0, 1000, 700}));
    MoveTo(5, 5);
    Press(5, 5);  // on the caption of a maximised form: no move
    MoveTo(100, 100);
    Release(100, 100);
    EXPECT_EQ(form->Rect, (RECT{0, 0, 1000, 700}));
    const qel::POINT maxAt = form->pMaxButton->ScreenOrigin();
    Click(maxAt.x + 5, maxAt.y + 5);  // restore
    EXPECT_EQ(form->WindowState, FORM::STATE_NORMAL);
    EXPECT_EQ(form->Rect, (RECT{100, 100, 300, 200}));
    Click(318, 115);  // minimise
    EXPECT_EQ(form->Rect, (RECT{100, 100, 150, 20}));
    const qel::POINT minAt = form->pMinButton->ScreenOrigin();
    Click(minAt.x + 5, minAt.y + 5);
    EXPECT_EQ(form->Rect, (RECT{100, 100, 300, 200}));

    const COMPONENT::WEAKREF ref(form);
    Click(378, 115);  // close: CanClose says no
    MoveTo(200, 200);
    EXPECT_TRUE(ref.Alive());
    auto* closable = AddForm<ClosableForm>(RECT{400, 300, 300, 200});
    const COMPONENT::WEAKREF closableRef(closable);
    Click(678, 315);
    EXPECT_FALSE(closableRef.Alive());
}

TEST_F(QelForm, StateWithoutCaptionDeletesItForGood) {
    FORM* form = AddTestForm();
    form->SetWindowState(FORM::STATE_NO_CAPTION);
    EXPECT_EQ(form->pCaption.Get(), nullptr);
    EXPECT_EQ(form->pCloseButton.Get(), nullptr);
    EXPECT_EQ(form->pDocker->Rect, (RECT{0, 0, 300, 200}));
    Drag(150, 101, 250, 101);  // nothing moves
    EXPECT_EQ(form->Rect, (RECT{100, 100, 300, 200}));
    form->SetWindowState(FORM::STATE_NORMAL);  // the caption does not come back
    EXPECT_EQ(form->pCaption.Get(), nullptr);
}

TEST_F(QelForm, FocusMovesWithMessagesAndActivation) {
    FORM* form = AddTestForm();
    std::vector<int> la, lb;
    auto* a = new MessageLog(form, form->pDocker, RECT{0, 0, 10, 10}, &la);
    auto* b = new MessageLog(form, form->pDocker, RECT{20, 0, 10, 10}, &lb);
    auto* child = new COMPONENT(form, a);
    FORM* other = AddForm(RECT{0, 0, 50, 50});
    form->SetFocus(a);
    child->bFocus = true;
    form->SetFocus(b);
    EXPECT_EQ(la, (std::vector<int>{qel::MSG_FOCUS_IN, qel::MSG_FOCUS_OUT}));
    EXPECT_FALSE(a->bFocus);
    EXPECT_FALSE(child->bFocus);
    EXPECT_TRUE(b->bFocus);
    form->SetFocus(other);  // not in the form: nothing
    EXPECT_EQ(form->pFocused.Get(), b);
    desk->Activate(form, false);
    desk->Activate(other, false);
    // Activation deactivates every form of the desktop first, the inactive ones too.
    EXPECT_EQ(
        lb, (std::vector<int>{qel::MSG_FOCUS_IN, qel::MSG_FOCUS_OUT, qel::MSG_FOCUS_IN, qel::MSG_FOCUS_OUT}));
    EXPECT_TRUE(b->bFocus);  // activation leaves the flag
    delete b;
    EXPECT_EQ(form->pFocused.Get(), nullptr);
    form->SetFocus(nullptr);
}

}  // namespace
