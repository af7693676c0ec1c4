// MP4, M4A and QuickTime files laid out the ways real tools write them, made from one file by FFmpeg's
// muxers: for the tests that check the sample tables a demuxer would index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platformtest {

struct Mp4Layout {
    const char* muxer = "mp4";  // "mp4", "ipod" (M4A) or "mov"
    const char* movflags = "";  // FFmpeg's movflags, e.g. "frag_keyframe+empty_moov" for a fragmented file
    int audioCopies = 1;        // every audio track written this many times, as tracks of their own
};

/// `file` (an MP4 or M4A) with its streams copied, packet for packet, into a new file of `layout`. Empty
/// when FFmpeg cannot read or write it.
std::vector<uint8_t> RemuxMp4(const std::vector<uint8_t>& file, const Mp4Layout& layout);

/// `file` with its movie box moved in front of its media data, the chunk offsets moved with it (what
/// "faststart" tools do). Unchanged when the movie box already comes first or is not found.
std::vector<uint8_t> MovieBoxFirst(const std::vector<uint8_t>& file);

/// Where the first box of type `type` (four letters) starts in `file`, found by its name; npos when none.
size_t FindBox(const std::vector<uint8_t>& file, const char* type, size_t from = 0);

}  // namespace platformtest
