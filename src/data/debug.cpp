#include "data/debug.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// The one process-wide sink of the debugger output.
struct DebugOutput {
    std::mutex Lock;
    DebugSink Sink;
};

// Never destroyed, so that ASSERTs in destructors of other globals still have somewhere to go.
DebugOutput& Output() {
    static DebugOutput* output = new DebugOutput;
    return *output;
}

}  // namespace

void DebugPrintf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0) return;

    DebugOutput& out = Output();
    std::lock_guard<std::mutex> hold(out.Lock);
    if (out.Sink) {
        out.Sink(text);
    } else {
        std::fputs(text, stderr);
    }
}

DebugSink SetDebugSink(DebugSink sink) {
    DebugOutput& out = Output();
    std::lock_guard<std::mutex> hold(out.Lock);
    return std::exchange(out.Sink, std::move(sink));
}
