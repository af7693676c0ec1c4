#pragma once
// Ogg Vorbis sound effects, decoded by libvorbisfile front to back: a chained file (parts written one after
// the other) plays every part, each exactly as long as its granule positions say, and a part in another
// rate or channel count is converted as its own.

#include <cstdint>
#include <span>
#include <string>

namespace plat {

class Deadline;
class WaveBuilder;

enum class VorbisEffectOpen {
    Opened,      // Vorbis: what it decoded is in the builder
    OtherCodec,  // Ogg of another codec (Opus, FLAC ...): nothing decoded; `why` names it when it is known
    NotVorbis,   // no Ogg Vorbis stream could be read
    Refused,     // a setup header asks for more than libvorbis can safely build: nothing decoded
};

/// Decodes `data` into `builder` until the data ends, the builder's bound is reached, the number of damaged
/// pages passes what the size can hold, or `deadline` passes (the sound is cut there). Every setup header
/// in the data is checked first (platform/audio/vorbis_setup_check.h); when one is refused, nothing is
/// decoded and `why` says which.
VorbisEffectOpen DecodeVorbisEffect(std::span<const uint8_t> data, WaveBuilder& builder,
                                    const Deadline& deadline, std::string* why);

}  // namespace plat
