// The window and GL context a benchmark draws on: SDL's offscreen driver (real GL, no display), a scene
// of `width` x `height`, and no vertical sync (a benchmark measures the work, never a wait for the
// display). Null after telling why on stderr when the context cannot be made.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/window/system.h"

inline std::unique_ptr<plat::System> MakeHeadlessSystem(int width = 640, int height = 480) {
    plat::SystemOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    std::string error;
    std::unique_ptr<plat::System> system = plat::System::Create(options, &error);
    if (!system) {
        std::fprintf(stderr, "no headless GL context: %s\n", error.c_str());
        return nullptr;
    }
    system->SetVSync(false);
    return system;
}
