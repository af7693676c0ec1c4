// tess_samplegame: writes the sample game (Tessaroon.DAT and Tessaroon.BIN) into a folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "sample_game.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(
            "usage: tess_samplegame FOLDER\n"
            "\n"
            "Builds the sample game and writes FOLDER/Tessaroon.DAT (the package: the project tree as\n"
            "entry 0, then the generated images and sounds) and FOLDER/Tessaroon.BIN (the splash image).\n"
            "FOLDER is created when missing.\n",
            argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    if (!WriteSampleGame(argv[1], &error)) {
        std::fprintf(stderr, "tess_samplegame: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
