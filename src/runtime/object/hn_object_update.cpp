// One game step of a character, in this order: child list, script, movement, following, item attraction,
// world transform, parent or joint placement, ship clamp, joints, effects, animation with hit areas,
// on-screen test, timers, body, self-destruction.
#include <bit>
#include <cmath>

#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_world.h"

namespace {
// Pixels a controlled ship is kept inside the field (step 17).
constexpr float kShipMargin = 8.0f;
// The graze square spans 48 x 48 pixels around the ship.
constexpr float kGrazeHalfSize = 24.0f;
}  // namespace

// False when the script run reports true or when the character is killed at the end; true
// otherwise. pWorld must not be null.
bool HN_OBJECT::Update() {
    HN_WORLD& w = *pWorld;
    // 1. The world's step rebuilds the child list.
    Children.Clear();
    // Followers read this character's World minus Previous as its movement in this step.
    Previous = World;
    // 2. Body before the script.
    if (pBody != nullptr && !HasState(ST_BODY_NO_PRESYNC)) HnBodyPreSync(*this);
    // 3. X.Y. movement over with its stop request pending.
    if (!MoveRunning && MoveStopRequest) {
        Local.vx = Local.vy = 0;
        World.vx = World.vy = 0;
        MoveStopRequest = false;
    }
    // 4. Script.
    if (pTemplate != nullptr && pScriptRecord != nullptr && HnRunScript(*this)) return false;
    // 5. Inactive (an option put away).
    if (HasState(ST_INACTIVE)) return true;
    // 6-7. Travel direction.
    if (World.x != MovedFrom.x || World.y != MovedFrom.y) {
        // A character moving steadily repeats the same step: its direction (an arc tangent, the dearest
        // call of the step) is reused when the step is the same bit for bit (so -0 and 0 differ).
        const float dx = World.x - MovedFrom.x, dy = World.y - MovedFrom.y;
        // Comparing bit patterns keeps 0 and -0 distinct and treats NaN steps consistently, unlike
        // float equality.
        const uint32_t bx = std::bit_cast<uint32_t>(dx), by = std::bit_cast<uint32_t>(dy);
        if (!TravelStepKnown || bx != TravelStepX || by != TravelStepY) {
            TravelStepDirection = HnDirection(dx, dy);
            TravelStepX = bx;
            TravelStepY = by;
            TravelStepKnown = true;
        }
        TravelDirection = TravelStepDirection;
    }
    // The next step's travel delta is measured from this point, before this step's movement is
    // applied.
    MovedFrom = World;
    // Evaluated once and used by background sync, velocity, item attraction and the post-update
    // body sync.
    const bool bodyDrives = HnBodyDrives(*this);
    // 8. Background sync.
    if (Has(MF_SYNC_BACKGROUND) && w.MainLayer != nullptr && (!w.TimeStop || w.MainLayer->IGNORETIMESTOP)) {
        // Skipped under time stop unless the main layer ignores it; a driving body is shifted
        // instead of Local.
        const float sx = w.LayerScrollX(*w.MainLayer), sy = w.LayerScrollY(*w.MainLayer);
        if (!bodyDrives) {
            Local.x += sx;
            Local.y += sy;
        } else {
            HnBodyShift(*this, sx, sy);
        }
    }
    // 9. Movement direction.
    if (Local.vx != 0 || Local.vy != 0) {
        // A velocity of zero keeps the last MoveDirection; an unchanged velocity reuses it without
        // recomputing.
        if (Local.vx != DirVx || Local.vy != DirVy) {
            MoveDirection = HnDirection(Local.vx, Local.vy);
            DirVx = Local.vx;
            DirVy = Local.vy;
        }
        if (Has(MF_TURN_TO_MOVEMENT)) Local.angle = MoveDirection;
    }
    // 10. Following a ship.
    if (HasState(ST_FOLLOWS) && pFollow != nullptr) {
        // The followed ship's movement since its Previous snapshot.
        const float dx = pFollow->World.x - pFollow->Previous.x, dy = pFollow->World.y - pFollow->Previous.y;
        const bool horizontal =
            w.PlayerView != nullptr && pPlayer != nullptr && w.PlayerView->IsHorizontal(pPlayer);
        // Bit 0 follows x and bit 1 follows y, swapped for a horizontal player: with FollowBits 1
        // and a horizontal player, only y follows.
        const bool onX = (FollowBits & (horizontal ? 2u : 1u)) != 0;
        const bool onY = (FollowBits & (horizontal ? 1u : 2u)) != 0;
        if (onX) Local.x += dx;
        if (onY) Local.y += dy;
    }
    // 11. Velocity.
    if (!bodyDrives) {
        Local.x += Local.vx;
        Local.y += Local.vy;
    }
    // 12. Item attraction towards the first player's ship.
    if (pTemplate != nullptr) {
        if (HN_OBJECT* ship = w.FirstShip(); ship != nullptr) {
            const KT_OBJECT& t = *pTemplate;
            const int32_t since = w.PlayerView != nullptr ? w.PlayerView->StepsSinceAttack() : 0;
            // With ASPILSPAN 60, 90 steps since the last attack and ASPILRANGE1 200, the range is
            // 200; a zero ASPILRANGE1 falls back to ASPILRANGE0.
            const int32_t range =
                (since >= t.ASPILSPAN && t.ASPILRANGE1 != 0) ? t.ASPILRANGE1 : t.ASPILRANGE0;
            if (range > 0) {
                float dx = Local.x - ship->World.x, dy = Local.y - ship->World.y;
                // A character exactly on the ship is nudged so the distance below is never zero.
                if (dx == 0 && dy == 0) dx = 0.1f;
                const float dist = std::sqrt(dx * dx + dy * dy);
                if (static_cast<float>(range) >= dist) {
                    // dx 30, dy 40 and speed 5 give a distance of 50 and a pull of 3 and 4 pixels
                    // towards the ship.
                    Local.x -= dx / dist * static_cast<float>(t.ASPILSPEED);
                    Local.y -= dy / dist * static_cast<float>(t.ASPILSPEED);
                    // ASPILIGNORE cancels the velocity added in step 11, so only the pull moves
                    // the item.
                    if (t.ASPILIGNORE && !bodyDrives) {
                        Local.x -= Local.vx;
                        Local.y -= Local.vy;
                    }
                }
            }
        }
    }
    // 13. World transform.
    State |= ST_ATTACK_ALLOWED | ST_DEFENCE_ALLOWED;
    // Local is copied whole; colour and add then combine their two layers.
    World = Local;
    World.color = RgbaMul(Local.color, Local.color2);
    World.add = RgbaAdd(Local.add, Local.add2);
    // 14. Shadow.
    if (w.Stage != nullptr) {
        ShadowX = World.x + static_cast<float>(w.Stage->SHADOWPOSX);
        ShadowY = World.y + static_cast<float>(w.Stage->SHADOWPOSY);
    }
    // 15. Parent.
    if ((Relation & REL_CHILD) != 0) SyncToParent(w.FindBySerial(ParentSerial));
    // 16. Joint entity.
    if ((Relation & REL_JOINT) != 0) {
        // A joint entity takes its place from the parent's joint chain, and each flag keeps its
        // own component.
        const HN_OBJECT* parent = w.FindBySerial(ParentSerial);
        float jx = 0, jy = 0;
        int32_t ja = 0;
        if (parent != nullptr && parent->pJoints != nullptr &&
            HnJointPlace(*parent, JointIndex, jx, jy, ja)) {
            if (!Has(MF_NO_PARENT_COORD)) {
                World.x = jx;
                World.y = jy;
            }
            if (!Has(MF_NO_PARENT_ANGLE)) World.angle = ja;
            if (!Has(MF_NO_PARENT_COLOR)) {
                World.color = RgbaMul(RgbaMul(Local.color, Local.color2), parent->World.color);
                World.add = RgbaAdd(RgbaAdd(Local.add, Local.add2), parent->World.add);
            }
        }
    }
    // 17. A ship with 'Control player' stays 8 pixels inside the play area.
    if (HasState(ST_PLAYER_SHIP) && Has(MF_CONTROL_PLAYER) && w.PlayerView != nullptr &&
        w.PlayerView->PlayerOfShip(this) >= 0) {
        // A field at y 0 with height 448 keeps the ship's y within [8, 440]; Previous is clamped
        // too, so followers see no movement along a clamped axis.
        const float top = static_cast<float>(w.FieldRect.y) + kShipMargin;
        const float bottom =
            static_cast<float>(w.FieldRect.y) + static_cast<float>(w.FieldRect.h) - kShipMargin;
        const float left = static_cast<float>(w.FieldRect.x) + kShipMargin;
        const float right =
            static_cast<float>(w.FieldRect.x) + static_cast<float>(w.FieldRect.w) - kShipMargin;
        if (World.y < top) World.y = Local.y = Previous.y = top;
        if (World.y > bottom) World.y = Local.y = Previous.y = bottom;
        if (World.x < left) World.x = Local.x = Previous.x = left;
        if (World.x > right) World.x = Local.x = Previous.x = right;
    }
    // 18. No template: nothing more to do.
    if (pTemplate == nullptr) return true;
    const KT_OBJECT& t = *pTemplate;
    // 19. Joints.
    if (Has(MF_ENABLE_JOINTS) && pJoints != nullptr) {
        // A fixed point is used when no related target character is found.
        float tx = 192, ty = 400;
        if (HN_OBJECT* target = FindRelated(t.Born.TARGET, t.Born.CHILDID); target != nullptr) {
            tx = target->World.x;
            ty = target->World.y;
        }
        HnUpdateJoints(*this, tx, ty);
    }
    // 20. Effects.
    State &= ~ST_EFFECT_ENABLED;
    for (size_t i = 0; i < Effects.size(); ++i)
        if (HnUpdateEffect(*this, static_cast<int32_t>(i))) State |= ST_EFFECT_ENABLED;
    // 21. Animation and hit areas.
    const KT_SPRITE* sprite = nullptr;
    if (SpriteIndex >= 0 && SpriteIndex < static_cast<int32_t>(t.Sprites.size())) {
        sprite = t.Sprites[static_cast<size_t>(SpriteIndex)].As<KT_SPRITE>();
        if (Anim.Step(sprite, PatternRequest, CurrentPattern))
            State |= ST_ANIM_CHANGED;
        else
            State &= ~ST_ANIM_CHANGED;
    }
    // The areas are rebuilt every step, so last step's hit shapes never linger.
    AttackArea.Clear();
    DefenceArea.Clear();
    State &= ~ST_WALL_HIT;
    const KT_SPRITE_PTN* pattern = nullptr;
    // CurrentPattern counts from 1; 0 or a value past the list leaves no pattern, no hit areas and
    // the position-based on-screen test.
    if (sprite != nullptr && CurrentPattern >= 1 &&
        CurrentPattern <= static_cast<int32_t>(sprite->Patterns.size()))
        pattern = &sprite->Patterns[static_cast<size_t>(CurrentPattern - 1)];
    if (pattern != nullptr) {
        if (Has(MF_CAN_ATTACK) && HasState(ST_ATTACK_ALLOWED)) {
            // Build dereferences pAttack, so a pattern reaching here needs attack data.
            AttackArea.Build(*pattern->pAttack, World.x, World.y, World.scale, World.angle);
            w.Attackers.Push(this);
        }
        const bool testInvincible =
            HasState(ST_PLAYER_SHIP) && w.Project != nullptr && w.Project->TestPlay.Invincible != 0;
        if (Has(MF_CAN_DEFEND) && HasState(ST_DEFENCE_ALLOWED) && !Has(MF_GOD_MODE) && Invincible == 0 &&
            !testInvincible) {
            DefenceArea.Build(*pattern->pDefence, World.x, World.y, World.scale, World.angle);
            w.Defenders.Push(this);
            // Only characters that can be hit take part in wall hits.
            if (t.WALLHIT != 0) w.BgHitObjects.Push(this);
        }
        if (HasState(ST_PLAYER_SHIP)) GrazeArea.BuildSquare(kGrazeHalfSize, World.x, World.y);
    }
    // 22. On screen: the pattern rectangle touches the field grown by 8, or the position lies within the
    // field grown by 32.
    const float fx = static_cast<float>(w.FieldRect.x), fy = static_cast<float>(w.FieldRect.y);
    const float fr = fx + static_cast<float>(w.FieldRect.w), fb = fy + static_cast<float>(w.FieldRect.h);
    bool onScreen;
    if (pattern != nullptr) {
        const float l = World.x - pattern->CX, tp = World.y - pattern->CY;
        // A field from x 0, with a pattern whose left edge is at -10 and width 20, has its right
        // edge at 10, which is at least -8: on screen.
        onScreen = l + pattern->RW >= fx - 8 && l <= fr + 8 && tp + pattern->RH >= fy - 8 && tp <= fb + 8;
    } else {
        onScreen = World.x >= fx - 32 && World.x <= fr + 32 && World.y >= fy - 32 && World.y <= fb + 32;
    }
    // ST_WAS_ON_SCREEN is never cleared here, so it records that the character appeared at least
    // once.
    if (onScreen)
        State |= ST_ON_SCREEN | ST_WAS_ON_SCREEN;
    else
        State &= ~ST_ON_SCREEN;
    // 23. Timers.
    if (Invincible > 0) --Invincible;
    // 60 steps add 1 to Age.
    Age += 1.0f / 60.0f;
    // 24. Body after the update.
    if (pBody != nullptr && !bodyDrives) HnBodyPostSync(*this);
    // 25. Self-destruction.
    if (Has(MF_NO_SELF_DESTRUCT) || HasState(ST_ON_SCREEN) || HasState(ST_PLAYER_OPTION)) return true;
    // Until its first appearance a character gets OFFSCREEN_LIMIT extra steps; once it has been on
    // screen, leaving it destroys it at once.
    if (!HasState(ST_WAS_ON_SCREEN)) {
        ++OffScreenCount;
        if (OffScreenCount <= OFFSCREEN_LIMIT) return true;
    }
    // 26. Destroy.
    if (HasState(ST_FORMATION)) w.LeaveFormations(this);
    // The character leaves its formations first, then the world kills it, and the step reports
    // false.
    w.Kill(this);
    return false;
}
