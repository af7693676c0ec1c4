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

// Sets a save file that cannot be read aside before anything is written over it: renames
// "<folder>/<name>.<ext>" to "<folder>/<name>-damaged-<stamp>.<ext>" beside it (with "-2", "-3" ... when
// that name is taken; stamp is a date and time such as "2026-12-14-221530"). Returns the new path, or
// empty (why in `error`) when the file could not be renamed.
std::string KeepDamagedSaveFile(const std::string& path, const std::string& stamp, std::string* error);
