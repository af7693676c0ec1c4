// What the world's modes share about ending a game: the buttons that answer a prompt or end a demo,
// and how an ended game marks its stage index.
#pragma once

#include <cstdint>

// Trigger bits of buttons 0-3 of the first player's mask.
inline constexpr uint32_t kButtons0To3 = 0xF;

// Added to the stage index when a game ends by game over or an aborted playback; the ranking entry
// gets the index less this again.
inline constexpr int32_t kAbortedStage = 10000;
