// Shows the GUI toolkit at work: a window (or the offscreen one with --headless) with forms that move,
// size, activate and close, a menu bar with popup menus, check boxes, buttons and scroll bars, and a
// form with edit boxes, combo boxes and a list box.
//
//   tess_gui_demo [--headless] [--frames N] [--shot FILE]
//
// Runs until the window is closed or Quit is picked, or for N frames; --shot saves the last frame as a
// PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gui/qel_desktop.h"
#include "gui/qel_gui_pass.h"
#include "gui_demo.h"
#include "gui_demo_edit.h"
#include "platform/color.h"
#include "platform/system.h"

namespace {

struct Options {
    bool headless = false;
    long frames = -1;
    std::string shot;
};

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            o.headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            o.frames = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || o.frames < 1 || o.frames > 1000000) return false;
        } else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            o.shot = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--shot FILE]\n", argv[0]);
        return 2;
    }
    plat::SystemOptions so;
    so.headless = options.headless;
    so.width = 800;
    so.height = 600;
    so.title = "Tessaroon toolkit demo";
    std::string error;
    std::unique_ptr<plat::System> system = plat::System::Create(so, &error);
    if (!system) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        return 1;
    }
    system->SetVSync(true);
    system->GetScene().SetBackground(plat::ColorF(0, 0, 0, 1));

    long frame = 0;
    {
        qel::DESKTOP desktop;
        desktop.Resize(system->ClientWidth(), system->ClientHeight());
        GUI_DEMO_FORM* main = BuildGuiDemo(desktop);
        BuildEditDemo(desktop);
        const qel::COMPONENT::WEAKREF mainRef(main);
        int width = system->ClientWidth(), height = system->ClientHeight();
        while (system->Update()) {
            if (system->ClientWidth() != width || system->ClientHeight() != height) {
                width = system->ClientWidth();
                height = system->ClientHeight();
                desktop.Resize(width, height);
            }
            qel::RunGuiPass(desktop, *system, 100);
            ++frame;
            if (mainRef.Alive() && main->QuitRequested) break;
            if (options.frames > 0 && frame >= options.frames) {
                if (!options.shot.empty()) system->RequestScreenshot(options.shot);
                system->Update();  // presents (and captures) the last frame
                break;
            }
        }
    }
    std::printf("%ld frames\n", frame);
    return 0;
}
