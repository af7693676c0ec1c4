// Main's GUI seams on a real start-up: the desktop is made at start with the window's size, runs its
// input step every frame (a form on it is activated by a press), and goes at shutdown with its forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/kt_node.h"
#include "e2e/startup_folder_fixture.h"
#include "gui/qel_cursor.h"
#include "gui/qel_desktop.h"
#include "gui/qel_language.h"
#include "package_writer.h"
#include "platform/input/input.h"
#include "startup/main.h"

namespace {

namespace fs = std::filesystem;

class GuiSeamsE2E : public tess::test::StartupFolderTest {};

TEST_F(GuiSeamsE2E, MainRunsTheDesktopEveryFrame) {
    ASSERT_NO_FATAL_FAILURE(WritePackage("GUI seams"));

    MAIN_OPTIONS options;
    options.headless = true;
    options.maxFrames = 4;
    STARTUP_SEAMS seams = DefaultStartupSeams();
    int frame = 0;
    qel::COMPONENT::WEAKREF formRef;
    qel::FORM* form = nullptr;
    seams.GuiPass = [&, pass = seams.GuiPass] {
        ++frame;
        ASSERT_NE(qel::pDesktop, nullptr);
        EXPECT_NE(qel::pCursor, nullptr);
        EXPECT_NE(qel::pLanguage, nullptr);
        EXPECT_EQ(qel::pDesktop->Rect, (qel::RECT{0, 0, 320, 240}));
        plat::InputState& input = plat::SystemInput();
        if (frame == 1) {
            form = new qel::FORM(qel::pDesktop, qel::pDesktop);
            form->Rect = form->DesignRect = qel::RECT{20, 20, 200, 150};
            form->Layer = 3;  // in front of the game window, which fills the desktop
            form->Relayout();
            formRef = qel::COMPONENT::WEAKREF(form);
            input.OnMouseMove(100, 100);
        }
        if (frame == 2) input.OnMouseButton(1, true);
        if (frame == 3) input.OnMouseButton(1, false);
        pass();
        if (frame == 3) {
            EXPECT_EQ(qel::pDesktop->MousePos, (qel::POINT{100, 100}));
            EXPECT_EQ(qel::pDesktop->pActiveForm.Get(), form);
            EXPECT_EQ(qel::pDesktop->LeftState, qel::DESKTOP::LEFT_RELEASED);
        }
    };
    const int status = Main(options, seams);

    EXPECT_EQ(status, kExitOk);
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(qel::pDesktop, nullptr);
    EXPECT_EQ(qel::pCursor, nullptr);
    EXPECT_FALSE(formRef.Alive());
}

}  // namespace
