// Shared by the mixer tests: what the mixer renders, pulled as the audio device would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace tess::test {

// The next `frames` stereo frames the mixer renders.
inline std::vector<int16_t> Pull(plat::Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.Render(out.data(), frames);
    return out;
}

}  // namespace tess::test
