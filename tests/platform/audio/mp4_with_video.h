// An MP4 file holding a short video track before an AAC tone, as a game maker might ship an effect cut
// from a clip: the effect decoder must play the tone and leave the video alone.
#pragma once

#include <cstdint>
#include <vector>

namespace platformtest {

/// Track 1: `videoFrames` frames of 64x64 MPEG-4 video; track 2: a mono 44.1 kHz AAC tone of `hz` Hz at half
/// scale lasting `seconds`. Empty when this system's FFmpeg lacks one of the encoders.
std::vector<uint8_t> Mp4WithVideoAndTone(double hz, double seconds, int videoFrames = 10);

}  // namespace platformtest
