/*
 * Little-endian 32-bit helpers over byte vectors for the data tests, plus the test support
 * library's temporary-directory and file-byte helpers. PutU32 grows the vector to fit before
 * writing, so AppendU32 is simply a write at the current end.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

// The low byte comes first; an `at` past the end zero-fills the gap through resize.
inline void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4);
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
    out[at + 2] = static_cast<uint8_t>(v >> 16);
    out[at + 3] = static_cast<uint8_t>(v >> 24);
}

// Does no bounds check, so `at + 4` must not pass in.size().
inline uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
    return static_cast<uint32_t>(in[at]) | (static_cast<uint32_t>(in[at + 1]) << 8) |
           (static_cast<uint32_t>(in[at + 2]) << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}

// Appends v little-endian.
inline void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU32(out, out.size(), v);
}
