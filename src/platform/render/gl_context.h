// Internal to the platform layer: which GL context is current. GL objects
// remember the generation of the context that made them and are released
// only while that context still lives.
#pragma once

#include <cstdint>

namespace plat {

// 0 when no context lives.
uint64_t CurrentGlContext();
// Called by System when it makes or destroys its context.
uint64_t BeginGlContext();
void EndGlContext();

}  // namespace plat
