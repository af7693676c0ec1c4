// Entry point of every test program: runs headless whatever the shell has set, and tells the
// tests where their data, the build folder and the sound decoder are.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    // Leaks inside system libraries (GL driver, SDL, fontconfig) are not ours.
    return "leak:libLLVM\nleak:libGLX\nleak:libEGL\nleak:libgallium\nleak:mesa\nleak:_dri.so\n"
           "leak:libSDL2\nleak:libfontconfig\nleak:libdbus\nleak:libX11\n";
}

extern "C" const char* __asan_default_options() {
    // The sanitizer's __tls_get_addr hook guesses where a module's dynamic TLS block begins from a header it
    // expects before any block that starts 16 bytes into a page; a GL driver block that merely lies there
    // gives it a range from a near-null address, and LeakSanitizer's check at exit crashes scanning it
    // ("Tracer caught signal 11"). Without the hook the blocks are still found through the thread's own
    // vector of them, an ordinary heap allocation, so no root is lost.
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Mesa's software rasteriser draws on the calling thread: the small test scenes gain nothing from
    // worker threads, and LeakSanitizer's check at exit has fewer threads to stop.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("TESS_TEST_DATA", TESS_TEST_DATA_DIR, 0);
    setenv("TESS_BUILD_DIR", TESS_BUILD_DIR_PATH, 0);
    // Sound effects decode in the player's worker program, which the build puts beside the player.
    setenv("TESS_DECODE_WORKER", TESS_DECODE_WORKER_PATH, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
