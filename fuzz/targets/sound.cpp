// Sound-effect files inside a package: WAVE (RIFX too), MP3, AAC (ADTS or MP4) and Ogg Vorbis (chained too),
// recognised from their bytes and decoded by FFmpeg or, for Ogg Vorbis, libvorbisfile.
#include <cstdint>

#include "platform/audio/wave.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    const plat::Wave wave = plat::Wave::FromMemory(data, size);
    if (wave.IsEmpty() && wave.Error().empty()) __builtin_trap();  // every empty result says why
    return 0;
}
