#pragma once

#include <functional>

// Debugger output. DebugPrintf formats with the printf rules into 1,024 bytes (longer text is cut
// after 1,023 characters) and hands the text to the debug sink: stderr unless a sink is set.
// Safe to call from any thread; the sink is called under an internal lock.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every DebugPrintf text (already formatted, NUL-terminated).
using DebugSink = std::function<void(const char* text)>;

// Replaces the sink (an empty function restores stderr) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

// ASSERT(expression): a debug check that only reports. On failure it sends
// "\n<file>(<line>): ASSERT( <expression> )\n" to DebugPrintf; execution continues.
#define ASSERT(expression) \
    ((expression) ? (void)0 : DebugPrintf("\n%s(%d): ASSERT( %s )\n", __FILE__, __LINE__, #expression))
