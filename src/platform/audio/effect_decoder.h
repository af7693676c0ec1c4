#pragma once
// The sound-effect decoder itself, run in the calling process: the bytes of a sound file become a Wave as
// platform/audio/wave.h describes. FFmpeg and libvorbis read hostile bytes here, so only the decode worker
// (tessaroon-decode, platform/audio/worker/decode_worker_server.h) and the fuzz target call it; the player
// decodes through Wave::FromMemory, which hands the bytes to that worker and its limits.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/audio/wave.h"

namespace plat {

class Clock;

/// Decodes `size` bytes (not kept); `name` labels the log lines. A decode still going once `budgetMicros`
/// have passed on `clock` keeps what it has, cut with a line (the worker gives its own processor-time clock,
/// so a busy machine does not shorten it).
Wave DecodeEffectHere(const void* data, size_t size, std::string_view name, const Clock& clock,
                      int64_t budgetMicros);

}  // namespace plat
