/*
 * Tracks the current GL context as an id; each BeginGlContext takes a fresh nonzero id from the
 * counter, and EndGlContext sets 0 for none.
 */
#include "platform/gl_context.h"

namespace plat {
namespace {
uint64_t g_current = 0;
uint64_t g_counter = 0;
}  // namespace

uint64_t CurrentGlContext() {
    return g_current;
}

uint64_t BeginGlContext() {
    g_current = ++g_counter;
    return g_current;
}

void EndGlContext() {
    g_current = 0;
}

}  // namespace plat
