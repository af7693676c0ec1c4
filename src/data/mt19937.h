#pragma once

#include <cstdint>

// The MT19937 generator of the published reference algorithm. A new generator is in the reference
// state for seed 5489 (first output 3499211612). Plain value type: copying copies the stream.
class Mt19937 {
public:
    static constexpr int kStateSize = 624;

    Mt19937() { Init(); }

    // Reference state for seed 5489, index 624 (the next output regenerates the state first).
    void Init() { Seed(5489u); }

    // Reference seeding: state[0] = seed, state[i] = 1812433253 * (s ^ (s >> 30)) + i; index 624.
    void Seed(uint32_t seed);

    // Next tempered 32-bit output.
    uint32_t Next();

    uint32_t State[kStateSize];
    int32_t Index = kStateSize;
};
