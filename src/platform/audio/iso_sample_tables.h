#pragma once
// Checks what an ISO media (MP4, M4A) or QuickTime file declares of its samples before FFmpeg's demuxer
// builds its index from it. FFmpeg allocates its tables and one index entry per declared sample while it
// opens the file, before any packet is read: a 24 KB file claiming 10,000,000 samples in each of ten
// tracks held the caller for seconds and took 266 MB. Every sample of a file this player reads lies in the
// file itself (nested and external references are refused), so a file is refused whole when:
// - a table declares more entries than its box holds bytes for (FFmpeg allocates by the declared count);
// - a track or fragment declares more samples than ten minutes at the highest accepted rate, or more than
//   the file has bytes, or samples of a fixed size that add up to more bytes than the file has;
// - all tracks and fragments together declare more samples than the file has bytes;
// - its movie header is compressed (what it declares cannot be seen without inflating it).
// FFmpeg reads the boxes it knows wherever they stand, so they are looked for in every box that it reads
// as a container, and in sample descriptions, wherever they stand. The walk is linear in the file's size.

#include <cstdint>
#include <span>
#include <string>

namespace plat {

/// Why FFmpeg must not open `file` (an ISO media or QuickTime file, from its first box); empty when it
/// may.
std::string CheckIsoSampleTables(std::span<const uint8_t> file);

}  // namespace plat
