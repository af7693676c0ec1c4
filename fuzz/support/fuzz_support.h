// What the fuzz targets share: quiet logs, a scratch file for readers that take a path, and one walk of a
// project through everything the player does with it before the first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class KT_PACK;
class KT_PROJECT;

namespace fuzzsupport {

// Silences the log and debug output (a fuzzer runs millions of inputs); call once per input, it is cheap.
void Quiet();

// A path for a scratch file of this process, named by `name`; the file is removed when the process ends.
std::string ScratchPath(const std::string& name);
// A folder of this process, named by `name`, made empty; removed with its files when the process ends.
std::string ScratchDir(const std::string& name);
// Writes `bytes` to the file at `path` (replacing it).
void WriteFile(const std::string& path, std::span<const uint8_t> bytes);

// Links the project, gives scripts their inherited sheets, runs every record through Acquire, loading from
// `pack`, Build (headless: images decoded, sound players made, no textures) and Release, and has every
// stage and player collect the characters it would load and order its timeline.
void ExerciseProject(KT_PROJECT& project, KT_PACK& pack);

}  // namespace fuzzsupport
