// Where the game's own save files go: score.bin, the replay files and the screenshots live in the
// project's SAVEFOLDER ("" means the current folder), demo files in the current folder. Like Windows, the
// player finds the folder and the files in it whatever their letter case (plat::PathAnyCase), and makes
// what is missing under the name the game gives, never a second folder beside one that differs only in
// case.
#pragma once

#include <string>
#include <string_view>

// Paths longer than this are refused rather than cut (a cut path would name another file).
inline constexpr size_t kMaxSavePathLength = 259;

// The save folder that the project's SAVEFOLDER names, for every save file alike: the text converted
// from the game's code page to UTF-8, and a Windows backslash made a '/' (after the conversion, so the
// second byte of a double-byte character, which may be 0x5C, is never taken for one). Each part of the
// name drops its trailing dots and spaces as Windows does ("savedat." is the folder "savedat", the one a
// copy from Windows has; "." and ".." stay). Saves written before the name was converted keep their
// folder: when the folder named by SAVEFOLDER's bytes as stored holds a score.bin and the converted one
// does not, that folder is the save folder.
std::string SaveFolderName(std::string_view projectSaveFolder);

// "<folder>/<name>", with "." for an empty folder, each part as it is spelled on disk when it exists
// in another letter case. Empty when the result is longer than kMaxSavePathLength or holds a zero byte:
// the caller then reads and writes nothing.
std::string SaveFilePath(const std::string& folder, const std::string& name);

// Creates the folder with every missing parent (nothing to do for an empty folder); parts that exist in
// another letter case are used as they are. False, with one log line naming "create_directories", the
// folder, the system's reason and `forFile` (the file that is then not saved), when it cannot be
// created: the caller then writes nothing.
bool EnsureSaveFolder(const std::string& folder, const std::string& forFile = {});

// Why files cannot be saved in the folder, or empty when they can: tried when the game starts, so that
// the player learns it before playing a game that could not be kept. A folder that exists gets a
// temporary file made and removed in it; a missing one is checked where it would be made, at the nearest
// folder above it that exists (a file standing in the way of either gives "Not a directory"). The
// reason is the system's ("Permission denied", "Read-only file system").
std::string SaveFolderWriteProblem(const std::string& folder);

// Sets a save file that cannot be read aside before anything is written over it: renames
// "<folder>/<name>.<ext>" to "<folder>/<name>-damaged-<stamp>.<ext>" beside it (with "-2", "-3" ... when
// that name is taken; stamp is a date and time such as "2026-12-14-221530"). Returns the new path, or
// empty (why in `error`) when the file could not be renamed.
std::string KeepDamagedSaveFile(const std::string& path, const std::string& stamp, std::string* error);
