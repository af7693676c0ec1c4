/*
 * Tracks the live GL context as a generation number: each Begin yields a new nonzero value, and
 * End resets it to 0.
 */
#include "platform/render/gl_context.h"

namespace plat {
namespace {
uint64_t g_currentContext = 0;
uint64_t g_counter = 0;
}  // namespace

uint64_t CurrentGlContext() {
    return g_currentContext;
}

uint64_t BeginGlContext() {
    g_currentContext = ++g_counter;
    return g_currentContext;
}

void EndGlContext() {
    g_currentContext = 0;
}

}  // namespace plat
