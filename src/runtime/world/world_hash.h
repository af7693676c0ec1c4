// A hash of the world's game state (FNV-1a, 64-bit): frame, serial counter, work variables and flags,
// every live character's serial, position, velocity, angle, life and state, and the project's three
// generator states. Two runs with the same project, seeds and input give the same hash step by step.
#pragma once

#include <cstdint>

class HN_WORLD;

uint64_t WorldHash(const HN_WORLD& world);
