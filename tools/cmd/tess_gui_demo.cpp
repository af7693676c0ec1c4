// Shows the GUI toolkit at work: a window (or the offscreen one with --headless) with forms that move,
// size, activate and close, a menu bar with popup menus, check boxes, buttons and scroll bars, and a
// form with edit boxes, combo boxes and a list box.
//
//   tess_gui_demo [--headless] [--frames N] [--shot FILE]
//
// Runs until the window is closed or Quit is picked, or for N frames; --shot saves the last frame as a
// PNG.
#include <cstdio>

#include "demo_window.h"
#include "gui/qel_desktop.h"
#include "gui/qel_gui_pass.h"
#include "gui_demo.h"
#include "gui_demo_edit.h"
#include "platform/render/color.h"
#include "platform/window/system.h"

int main(int argc, char** argv) {
    plat::SystemOptions window;
    window.width = 800;
    window.height = 600;
    window.title = "Tessaroon toolkit demo";
    DemoWindow demo = OpenDemoWindow(argc, argv, window, plat::ColorF(0, 0, 0, 1));
    if (!demo.system) return demo.exitCode;
    plat::System& system = *demo.system;

    long frames = 0;
    {
        qel::DESKTOP desktop;
        desktop.Resize(system.ClientWidth(), system.ClientHeight());
        GUI_DEMO_FORM* main = BuildGuiDemo(desktop);
        BuildEditDemo(desktop);
        const qel::COMPONENT::WEAKREF mainRef(main);
        int width = system.ClientWidth(), height = system.ClientHeight();
        frames = RunDemoLoop(system, demo.options, [&](long) {
            if (system.ClientWidth() != width || system.ClientHeight() != height) {
                width = system.ClientWidth();
                height = system.ClientHeight();
                desktop.Resize(width, height);
            }
            qel::RunGuiPass(desktop, system, 100);
            return !(mainRef.Alive() && main->QuitRequested);
        });
    }
    std::printf("%ld frames\n", frames);
    return 0;
}
