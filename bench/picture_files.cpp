// Decodes each picture file named on the command line once and prints its size or the reason it was
// refused, with the time taken. Run it under `/usr/bin/time -v` for the peak memory of one file.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/image/image.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const plat::Image image = plat::Image::Decode(argv[i], &error);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (image.IsEmpty())
            std::printf("%s refused in %.3f s: %s\n", argv[i], seconds, error.c_str());
        else
            std::printf("%s %dx%d in %.3f s\n", argv[i], image.Width(), image.Height(), seconds);
    }
    return 0;
}
