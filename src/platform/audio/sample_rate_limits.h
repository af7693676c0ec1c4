#pragma once
// The sample rates and channel counts a sound decoder believes, shared by the effect and music decoders.

namespace plat {

// The lowest sample rate a decoder plays, for effects and music alike. Older sound sets were recorded at
// 5,512 or 6,000 Hz, so those play whole; a header declaring less is refused whole, never cut, because a
// rate near 1 Hz would let a few bytes stand for minutes of 44.1 kHz audio.
inline constexpr long kMinSampleRate = 4000;

// The highest sample rate a decoder accepts.
inline constexpr long kMaxSampleRate = 768000;

// The most channels a decoder accepts.
inline constexpr int kMaxChannels = 8;

}  // namespace plat
