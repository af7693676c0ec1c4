// Keyed writes of the record writers with their trace lines. Every integer write is followed by
// " WRITE INTEGER %16s:%d\n" and every boolean write by " WRITE BOOL    %16s:%d\n". The lines go to one
// process-wide sink, which is off (null) until someone sets it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class KT_NODE;

using KtWriteTraceSink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty function switches the trace off. Returns the previous sink.
KtWriteTraceSink SetWriteTraceSink(KtWriteTraceSink sink);

// KT_NODE::WriteInt followed by its trace line.
void KtWriteInt(KT_NODE& node, const char* key, int32_t value);
// KT_NODE::WriteBool followed by its trace line.
void KtWriteBool(KT_NODE& node, const char* key, bool value);
// Untraced writes, for symmetry at the call sites.
void KtWriteFloat(KT_NODE& node, const char* key, float value);
void KtWriteString(KT_NODE& node, const char* key, std::string_view text);
