// The animation cursor of characters, joints and HUD sprites. A negative pattern request -n-1 plays
// animation n of the sprite; a request of 0 or above plays nothing (the request is a pattern itself).
#pragma once

#include <cstdint>

class KT_SPRITE;
struct KT_SPRITE_ANIM;

struct HN_ANIM {
    const KT_SPRITE_ANIM* pAnim = nullptr;  // the animation being played, or none
    int32_t Requested = 0;                  // the negative request it serves; 0 none
    int32_t Frame = 0;                      // frame index
    int32_t Countdown = 0;                  // steps left on the frame

    // One step. `out` receives the pattern number to show (the request itself when it is not an
    // animation). Returns true when the cursor moved to another frame in this step.
    // The first frame of a newly selected animation shows COUNT - 1 steps, every later one COUNT steps;
    // LOOP 0 starts again after the last frame; any other LOOP holds the last frame. An animation
    // without frames gives pattern 0 (none).
    bool Step(const KT_SPRITE* sprite, int32_t request, int32_t& out);
};
