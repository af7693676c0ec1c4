// Writing a file so that it is whole or not there: a screenshot cut short by a full disk or a crash
// would be a broken picture under a good name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace plat {

// Writes `bytes` as the whole content of `path`: into "<path>.tmp" beside it, flushed to the disk, then
// renamed over path. Empty when written; otherwise the file the system refused and its reason in the
// system's words ("shots/a.png.tmp: No space left on device"), with path untouched and what was made of
// the temporary file removed (never a folder standing in its place).
std::string ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace plat
