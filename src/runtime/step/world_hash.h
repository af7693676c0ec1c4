// A 64-bit hash of the world's game state (FNV-1a's constants over 64-bit words): everything a step can
// change that a later step reads.
// Two runs with the same project, seeds and input give the same hash step by step, and a replay that
// drifts from its recording shows as a differing hash at the first step it drifts.
//
// Covered, group by group: the mode machine and its counters (mode, sub-state, stage indexes, player
// type, game-over timers, fades, the input masks of the step); work variables
// and global flags; every live character (transforms, life and scoring values, flags and relations, child
// slots, signals, locals, animation, script tasks and movers, hit areas, joint chain, draw effects and
// physics body); players (ship, score, lives, bombs, continues, gauges, combo, weapons and their timers,
// options, power-up cursor, trails); barrage emitters; spawn and formation queues; scroll controllers;
// the current music's fade (the SOUND commands wait on it); the three generators.
//
// Left out on purpose: what differs between a recording and its playback by design (whether the world
// records or plays back, the recorder's position, the demo timer, replay and demo numbers, the recorded
// player type), draw lists, pool slot order, pointers (serials and record GUIDs stand for them) and
// whatever only drawing reads (vertex grids, video switch).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class HN_WORLD;

uint64_t WorldHash(const HN_WORLD& world);
// Each group's own hash, by name, in the order WorldHash takes them: tells where two worlds differ.
std::vector<std::pair<std::string, uint64_t>> WorldHashGroups(const HN_WORLD& world);
