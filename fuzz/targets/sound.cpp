// Sound-effect files inside a package: WAVE (RIFX too), MP3, AAC (ADTS or MP4) and Ogg Vorbis (chained too),
// recognised from their bytes and decoded by FFmpeg or, for Ogg Vorbis, libvorbisfile. The decoder runs in
// this process, as it does inside the player's decode worker, so that the fuzzer sees what the guards let
// through to the libraries.
#include <cstdint>

#include "platform/audio/effect_decoder.h"
#include "platform/system/clock.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Quiet();
    const plat::ProcessCpuClock cpu;
    const plat::Wave wave = plat::DecodeEffectHere(data, size, {}, cpu, plat::Wave::kMaxDecodeMicros);
    if (wave.IsEmpty() && wave.Error().empty()) __builtin_trap();  // every empty result says why
    return 0;
}
