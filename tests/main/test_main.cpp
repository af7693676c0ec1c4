// Entry point of every test program: runs headless whatever the shell has set, and tells the
// tests where their data and the build folder are.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    // Leaks inside system libraries (GL driver, SDL, fontconfig) are not ours.
    return "leak:libLLVM\nleak:libGLX\nleak:libEGL\nleak:libgallium\nleak:mesa\nleak:_dri.so\n"
           "leak:libSDL2\nleak:libfontconfig\nleak:libdbus\nleak:libX11\n";
}

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Mesa's software rasteriser draws on the calling thread: the small test scenes gain nothing from
    // worker threads, and LeakSanitizer's check at exit then has no driver threads to stop while the
    // driver may still be tearing them down (its tracer has crashed on such a race).
    setenv("LP_NUM_THREADS", "0", 0);
    // For the same reason no shader cache on disk: its writer is the one thread the driver still starts,
    // and two test runs at once would share the cache folder in the user's home.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("TESS_TEST_DATA", TESS_TEST_DATA_DIR, 0);
    setenv("TESS_BUILD_DIR", TESS_BUILD_DIR_PATH, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
