/*
 * Wraps the node's keyed writes and formats a trace line for each integer and boolean write. The
 * line goes to a sink held in a function-local static behind one mutex, which SetWriteTraceSink
 * swaps under the same lock.
 */
#include "project/kt_write_trace.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "data/kt_node.h"

namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

KtWriteTraceSink& Sink() {
    static KtWriteTraceSink sink;
    return sink;
}

void Trace(const char* format, const char* key, int32_t value) {
    std::lock_guard<std::mutex> guard(SinkLock());
    if (!Sink()) return;
    char line[256];
    // snprintf cuts the line at 255 characters. The sink runs with the lock held, so it must not
    // set the sink or make a traced write on the same thread.
    std::snprintf(line, sizeof line, format, key, value);
    Sink()(line);
}

}  // namespace

KtWriteTraceSink SetWriteTraceSink(KtWriteTraceSink sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    return std::exchange(Sink(), std::move(sink));
}

void KtWriteInt(KT_NODE& node, const char* key, int32_t value) {
    node.WriteInt(key, value);
    Trace(" WRITE INTEGER %16s:%d\n", key, value);
}

void KtWriteBool(KT_NODE& node, const char* key, bool value) {
    node.WriteBool(key, value);
    Trace(" WRITE BOOL    %16s:%d\n", key, value ? 1 : 0);
}

void KtWriteFloat(KT_NODE& node, const char* key, float value) {
    node.WriteFloat(key, value);
}

void KtWriteString(KT_NODE& node, const char* key, std::string_view text) {
    node.WriteString(key, text);
}
