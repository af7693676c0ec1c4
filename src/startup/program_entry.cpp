// The tessaroon executable: runs Main in the current folder, which holds the package and the splash.
//   tessaroon [--headless] [--frames N]
#include <cstdlib>
#include <cstring>
#include <string>

#include "startup/main.h"

int main(int argc, char** argv) {
    MAIN_OPTIONS options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            options.headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            options.maxFrames = std::strtoll(argv[++i], nullptr, 10);
        }
    }
    return Main(options, DefaultStartupSeams());
}
