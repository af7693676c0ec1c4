/*
 * Advances one animation cursor per step. A changed negative request picks animation -request-1 of
 * the sprite and restarts it, and each call counts down the current frame and reports the pattern
 * to show.
 */
#include "runtime/object/hn_anim.h"

#include "project/kt_sprite.h"

bool HN_ANIM::Step(const KT_SPRITE* sprite, int32_t request, int32_t& out) {
    out = request;
    if (sprite == nullptr || request >= 0) {
        Requested = 0;
        return false;
    }
    if (request != Requested) {
        Requested = request;
        // -request-1 in 64 bits: the request may be INT32_MIN.
        const int64_t index = -static_cast<int64_t>(request) - 1;
        if (index < static_cast<int64_t>(sprite->Anims.size())) {
            pAnim = &sprite->Anims[static_cast<size_t>(index)];
            Frame = 0;
            Countdown = pAnim->Frames.Count() > 0 ? pAnim->Frames[0].COUNT : 0;
        } else {
            pAnim = nullptr;
        }
    }
    if (pAnim == nullptr) return false;
    const int32_t frames = pAnim->Frames.Count();
    if (frames == 0) {
        out = 0;  // nothing to show
        return false;
    }
    bool moved = false;
    const int32_t c = Countdown;
    Countdown = c - 1;
    // The frame advances when the countdown was 1 or less. With COUNT 3, frame 0 of a new
    // animation shows for 2 steps (3, then 2), and each later frame shows for 3 steps, counting
    // the step that switches to it.
    if (c <= 1) {
        ++Frame;
        moved = true;
        if (Frame >= frames) {
            if (pAnim->LOOP == 0) {
                Frame = 0;
            } else {
                Frame = frames - 1;
                moved = false;
            }
        }
        Countdown = pAnim->Frames[Frame].COUNT;
    }
    if (Frame < 0 || Frame >= frames) Frame = 0;
    out = pAnim->Frames[Frame].PTNNO;
    return moved;
}
