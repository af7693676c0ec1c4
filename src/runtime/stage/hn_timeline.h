// The stage timeline: firing the placements that fall due (by frame, or by how far the main background
// has scrolled) and spawning what they queue, single characters at the edge of the field and formation
// members one after another on their delays. The world's RunTimeline and SpawnQueued call these with the
// main layer's scroll controller as an HN_MAIN_SCROLL; tests can hand in any scroll state.
//
// Coordinates: the main controller's position is in map pixels, its speed in pixels per step; spawn
// positions are field pixels. Call only between the collision pass and the flash pass of a step.
#pragma once

#include <cstdint>

class HN_WORLD;
class HN_SPAWN;
struct KT_STAGE_PLACE;

// What the timeline reads of the main layer's scroll controller.
struct HN_MAIN_SCROLL {
    bool Present = false;  // the main layer has a controller
    float X = 0, Y = 0;    // its position
    float SpeedX = 0, SpeedY = 0;
};

// Fires the due placements of the running stage (nothing without a stage or during a test run).
void HnRunTimeline(HN_WORLD& world, const HN_MAIN_SCROLL& main);
// Spawns the queued single spawns (the queue ends empty) and steps every formation not yet all spawned;
// then squeezes the formation queue. Nothing without a stage.
void HnSpawnQueued(HN_WORLD& world, const HN_MAIN_SCROLL& main);
// Fires placement `place` (null: nothing) with an offset added to its spawn positions: a single spawn
// (MODE 0) joins the world's spawn queue, a formation (MODE non-zero, bonus object = its ITEMGUID) the
// formation queue. The timeline uses it, and so does a test run queuing the world's TestSpawn.
HN_SPAWN* HnFirePlacement(HN_WORLD& world, const KT_STAGE_PLACE* place, float offsetX = 0, float offsetY = 0);
// Position placements: whether a placement at (posX, posY) is reached with the main controller at
// (x, y) on a stage of direction `stageDir` with a field `fieldW` pixels wide.
bool HnPlacementReached(int32_t stageDir, int32_t posX, int32_t posY, float x, float y, int32_t fieldW);
