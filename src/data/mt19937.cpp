/*
 * Seed fills all 624 state words from one seed and leaves Index at 624. The first Next call
 * therefore regenerates the whole state before it tempers word 0. Each later call tempers the next
 * word until the index runs out and the state is regenerated again.
 */
#include "data/mt19937.h"

void Mt19937::Seed(uint32_t seed) {
    State[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        const uint32_t prev = State[i - 1];
        State[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    Index = kStateSize;
}

uint32_t Mt19937::Next() {
    constexpr int kShift = 397;
    constexpr uint32_t kMatrix = 0x9908B0DFu;
    constexpr uint32_t kUpper = 0x80000000u;
    constexpr uint32_t kLower = 0x7FFFFFFFu;

    // Anything outside 0..623 (a fresh state, or a corrupted index) regenerates first.
    if (Index < 0 || Index >= kStateSize) {
        for (int i = 0; i < kStateSize; ++i) {
            const uint32_t y = (State[i] & kUpper) | (State[(i + 1) % kStateSize] & kLower);
            State[i] = State[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
        }
        Index = 0;
    }
    uint32_t y = State[Index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
