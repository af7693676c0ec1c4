/*
 * Shared setup and frame loop for the demo programs: OpenDemoWindow parses the command line, then
 * creates the platform system with the headless flag taken from it. The caller passes that system
 * and the options to RunDemoLoop, which runs frames until the window closes, the callback stops,
 * or the frame limit is reached.
 */
#include "demo_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::optional<DemoOptions> ParseDemoOptions(int argc, const char* const* argv) {
    DemoOptions o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            o.headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            char* end = nullptr;
            o.frames = std::strtol(text, &end, 10);
            // Rejects an empty value or trailing text such as "12abc", and any count outside
            // 1..1,000,000; a value too big for long comes back from strtol as LONG_MAX and fails
            // the upper bound.
            if (end == text || *end != '\0' || o.frames < 1 || o.frames > 1000000) return std::nullopt;
        } else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) {
            o.shot = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return o;
}

DemoWindow OpenDemoWindow(int argc, const char* const* argv, plat::SystemOptions window,
                          const plat::ColorF& background) {
    DemoWindow demo;
    std::optional<DemoOptions> options = ParseDemoOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--shot FILE]\n",
                     argc > 0 ? argv[0] : "demo");
        demo.exitCode = 2;
        return demo;
    }
    demo.options = *options;
    window.headless = demo.options.headless;
    std::string error;
    demo.system = plat::System::Create(window, &error);
    if (!demo.system) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        demo.exitCode = 1;
        return demo;
    }
    demo.system->SetVSync(true);
    demo.system->GetScene().SetBackground(background);
    return demo;
}

long RunDemoLoop(plat::System& system, const DemoOptions& options, const std::function<bool(long)>& frame) {
    long count = 0;
    while (system.Update()) {
        const bool more = frame(count);
        ++count;
        if (!more) break;
        // frames stays -1 unless --frames was given, so only then is there a limit; with N = 3 the
        // callback runs for frames 0, 1 and 2, then one more update presents the last frame.
        if (options.frames > 0 && count >= options.frames) {
            if (!options.shot.empty()) system.RequestScreenshot(options.shot);
            system.Update();  // presents (and captures) the last frame
            break;
        }
    }
    return count;
}
