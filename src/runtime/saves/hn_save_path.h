// Where the game's own save files go: score.bin and the replay files live in the project's SAVEFOLDER
// ("" means the current folder), demo files in the current folder.
#pragma once

#include <string>

// Paths longer than this are refused rather than cut (a cut path would name another file).
inline constexpr size_t kMaxSavePathLength = 259;

// "<folder>/<name>", with "." for an empty folder. Empty when the result is longer than
// kMaxSavePathLength or holds a zero byte: the caller then reads and writes nothing.
std::string SaveFilePath(const std::string& folder, const std::string& name);

// Creates the folder with every missing parent (nothing to do for an empty folder). False, with a log
// line naming "create_directories" and the folder, when it cannot be created: the caller then writes
// nothing.
bool EnsureSaveFolder(const std::string& folder);
