// tess_samplegame: writes the sample game (Tessaroon.DAT and Tessaroon.BIN) into a folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "sample_demo_recorder.h"
#include "sample_game.h"

// Under the leak sanitizer: what fontconfig (asked for the fonts) and the runtime's system libraries keep
// until the process ends is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libSDL2\nleak:libdbus\n";
}

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(
            "usage: tess_samplegame FOLDER\n"
            "\n"
            "Builds the sample game and writes FOLDER/Tessaroon.DAT (the package: the project tree as\n"
            "entry 0, then the generated images and sounds) and FOLDER/Tessaroon.BIN (the splash image),\n"
            "then plays it headless to record FOLDER/demo00.bin, the title's attract-mode demo.\n"
            "FOLDER is created when missing.\n",
            argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    if (!WriteSampleGame(argv[1], &error) || !RecordSampleDemo(argv[1], &error)) {
        std::fprintf(stderr, "tess_samplegame: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
