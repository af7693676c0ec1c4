// The framework log: start-up progress and platform warnings, one line each.
// Lines go to stderr (on by default), to a log file when one is set, and to a sink that tests set.
// Safe to call from any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

// Writes one line; a line feed is added. Embedded line feeds are kept as they are.
void LogLine(std::string_view line);

// `text` with every control character (C0, DEL, and C1 as UTF-8) and every byte that is not part of
// well-formed UTF-8 written as a visible escape (\x0a, \x1b, \u009b, \xff): text from another process or
// a file, logged as it is, could forge a second line or reach the terminal as an escape sequence.
std::string EscapeControlCharacters(std::string_view text);

// Receives every line (without its line feed). Returns the sink it replaces; an empty function
// removes the sink. The sink is called under the log's lock: it must not log itself.
using LogSink = std::function<void(std::string_view line)>;
LogSink SetLogSink(LogSink sink);

void SetLogToStderr(bool on);

// Appends lines to the file at path (created when missing); an empty path closes the file.
// False when the file cannot be opened (the log then has no file).
bool SetLogFile(const std::string& path);

// Debugger output: the text goes to stderr as it is (no line feed added) and to the sink.
void DebugOutput(std::string_view text);

}  // namespace plat
