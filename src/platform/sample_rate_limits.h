#pragma once
// The sample rates and channel counts a sound decoder believes, shared by the effect and music decoders.

namespace plat {

// No real recording is made below this rate. A header that declares less lets a few bytes stand for
// minutes of audio (each input frame becomes thousands of 44.1 kHz frames), so decoders refuse such a
// stream or bound its decoded length as if it had been recorded at this rate.
inline constexpr long kMinPlausibleSampleRate = 8000;

// The highest sample rate a decoder accepts.
inline constexpr long kMaxSampleRate = 768000;

// The most channels a decoder accepts.
inline constexpr int kMaxChannels = 8;

}  // namespace plat
