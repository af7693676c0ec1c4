// Names looked up whatever their letter case. Windows finds a file as "Tessaroon.DAT" when the disk calls
// it "TESSAROON.DAT", and games copied from Windows, from CDs or from FAT media carry their files in any
// case; on a file system whose names have case the player must find them the same way. Every file and
// folder the player opens by a fixed name (the package, the splash picture, CONFIG.INI, the save folder
// and the files in it, the demo files) goes through here.
//
// The rule, for each part of a path: the exact name when it exists; otherwise the one name that differs
// from it only in case; among several such names the byte-wise smallest (the same pick on every run, and
// on every machine). Whenever more than one name matched, one log line names them and the pick, so a
// player who edited the other copy learns why nothing changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// `name` with its letters folded to lower case as Windows folds them: A-Z, and the cased letters that
// code page 932 holds (full-width Latin, Greek, Cyrillic, Roman numerals) in UTF-8. Every other byte,
// malformed UTF-8 included, is kept as it is, so two names that differ in any other way stay different.
std::string FoldNameCase(std::string_view name);

// True when the two names differ at most in letter case (FoldNameCase of both is equal).
bool SameNameAnyCase(std::string_view a, std::string_view b);

// The name under which `name` is stored in `folder` ("" is the current folder), by the rule above; none
// when no entry matches (or the folder cannot be read and the exact name does not exist).
std::optional<std::string> FindNameAnyCase(const std::string& folder, std::string_view name);

// `path` ('/' separates its parts) with every part that exists in another case replaced by its name
// on disk, from the first part on. Parts from the first one that matches nothing on are kept as given,
// so a file or folder to be made keeps the name the game gave it. ".", ".." and empty parts stay; a
// path holding a zero byte is returned unchanged.
std::string PathAnyCase(std::string_view path);

}  // namespace plat
