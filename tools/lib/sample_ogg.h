// Ogg Vorbis music for the sample game, encoded at build time with libvorbisenc: a short deterministic
// tune with the loop tags LOOPSTART and LOOPLENGTH (in samples) that the music streamer reads.
#pragma once

#include <cstdint>
#include <vector>

struct SampleTune {
    int Seconds = 2;
    double RootHz = 220.0;   // the first note; the tune walks a fixed scale from it
    int64_t LoopStart = 0;   // samples
    int64_t LoopLength = 0;  // samples; 0 loops to the end
};

// Stereo, 22,050 Hz. Empty on an encoder failure.
std::vector<uint8_t> MakeSampleOgg(const SampleTune& tune);
