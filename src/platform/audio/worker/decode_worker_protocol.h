#pragma once
// The messages between the player and its decode worker (tessaroon-decode) over one stream socket: a
// request (the file's name and bytes, the processor time it may take), then a reply (the log lines the
// decode wrote, why the wave is empty, the samples). Both ends are one build on one machine, so the fields
// go in the machine's own byte order; each end still checks every count it reads before it allocates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/wave.h"

namespace plat {

struct DecodeRequestHeader {
    static constexpr uint32_t kMagic = 0x51524454;  // "TDRQ"
    uint32_t magic = kMagic;
    uint32_t nameBytes = 0;
    uint64_t dataBytes = 0;
    int64_t cpuMicros = 0;  // the decode is cut with a line past this much of the worker's processor time
};

enum class DecodeStatus : uint32_t {
    Decoded = 0,      // the wave (empty or not) and its lines follow
    OutOfMemory = 1,  // an allocation failed under the worker's memory limit: nothing follows
};

struct DecodeReplyHeader {
    static constexpr uint32_t kMagic = 0x50524454;  // "TDRP"
    uint32_t magic = kMagic;
    uint32_t status = 0;     // DecodeStatus
    uint32_t format = 0;     // Wave::Format
    uint32_t lineCount = 0;  // then each line: uint32_t length and its bytes
    uint64_t errorBytes = 0;
    uint64_t sampleCount = 0;  // interleaved stereo int16 samples, after the error text
};

// How the player starts the worker: "tessaroon-decode serve <memory bytes>", its socket on this descriptor.
inline constexpr int kDecodeWorkerSocketFd = 3;
inline constexpr std::string_view kDecodeWorkerServeArgument = "serve";

/// What an effect's log lines call it: its name, or "sound data" when it has none.
std::string EffectLabel(std::string_view name);
/// The line that says an effect plays nothing, and why; the worker's decoder and the player (for what ends
/// a worker) write it alike.
std::string EffectRefusedLine(std::string_view label, std::string_view why);

// Bounds both ends hold to.
inline constexpr size_t kMaxDecodeInputBytes = size_t(256) << 20;
inline constexpr uint32_t kMaxDecodeNameBytes = 1024;
inline constexpr uint32_t kMaxDecodeReplyLines = 16;
inline constexpr uint32_t kMaxDecodeLineBytes = 2048;
// Processor time one worker may use in all its life, by the kernel's count (RLIMIT_CPU, a limit it cannot
// raise): the last resort should nobody end it sooner. The kernel samples that time at its clock ticks, and
// the sample runs ahead of the precise time when the worker shares its processor with tasks that wake
// often (a tenth ahead was measured beside the mixer's kind of task). So the player, reading the precise
// clock, replaces a worker before it could pass half of this (kDecodeWorkerRenewalCpuSeconds): the drift
// would have to double the worker's time to reach the kernel's limit first.
inline constexpr int64_t kDecodeWorkerLifetimeCpuSeconds = 120;
inline constexpr int64_t kDecodeWorkerRenewalCpuSeconds = kDecodeWorkerLifetimeCpuSeconds / 2;

// The worker's exit statuses that say why it stopped (0: the player closed its socket).
enum DecodeWorkerExit : int {
    kDecodeWorkerNoSandbox = 3,    // the bounds could not be applied: it decodes nothing unbounded
    kDecodeWorkerBadRequest = 4,   // a request broke the bounds above
    kDecodeWorkerOutOfMemory = 5,  // an allocation failed under the memory limit
    kDecodeWorkerGone = 6,         // the player stopped in the middle of a message
};

/// Reads exactly `size` bytes from a blocking descriptor; false at the end of the stream or on an error.
bool ReadFully(int fd, void* data, size_t size);
/// Writes all `size` bytes to a blocking socket (never raising SIGPIPE); false when the peer is gone.
bool SendFully(int fd, const void* data, size_t size);

}  // namespace plat
