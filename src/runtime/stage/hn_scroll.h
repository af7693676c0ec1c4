// A background scroll controller: the scroll position, speed and colour of one tile-map layer of the
// running stage, and the three timed changes the BG script commands start on it (speed, colour, and a
// move, optionally eased, to a target position). The world makes one per tile-map layer at every stage
// start and deletes it at the stage end; the draw pass draws the layer from the controller.
//
// Units: positions in map pixels (the map pixel shown at the play field's top-left corner), speeds in
// pixels per game step; each step subtracts the speed from the position, so a positive speed moves the
// map's picture right / down on screen. Colours are ARGB (alpha in the top byte). All arithmetic is single
// precision.
#pragma once

#include <array>
#include <cstdint>

class HN_WORLD;
class KT_SCROLL;
struct KT_STAGE_PRIO;

// What lies under a point of a controller's map: the tile's bits (KT_SCROLL_TIP) and the point's 8 x 8
// sub-cell within the tile (column and row 0..7).
struct HN_TILE_HIT {
    bool Found = false;
    uint32_t Tile = 0;
    int32_t Column = 0, Row = 0;
};

class HN_SCROLL {
public:
    // Everything 0, visible. Not linked to a world, map or layer (tests fill the fields).
    HN_SCROLL() = default;
    // The controller of `layer` for a stage started at frame startFrame: start = (INITPOSX, INITPOSY),
    // speed = SCROLLSPD x 0.01, position = start - startFrame x speed, colour DRAWCOLOR, Z = the layer's
    // tile Z, visible, hit switch HITMY. Does not link the layer to it (the world does).
    HN_SCROLL(HN_WORLD* world, KT_STAGE_PRIO* layer, KT_SCROLL* map, int32_t startFrame);
    HN_SCROLL(const HN_SCROLL&) = delete;
    HN_SCROLL& operator=(const HN_SCROLL&) = delete;

    // One game step: stop-at-end, speed change, colour change, move, then the position moves by the speed
    // unless the world's time is stopped and the layer does not ignore it.
    void Update();
    // One step of the move (Update calls it while a move is active): an eased move sets the speed so that
    // the position step lands on the eased point; the move ends once its counter reaches its frames.
    void Ease();

    // ---- What the BG commands start ----
    // Ends a running move, then changes the speed from the current one to (targetX, targetY) over
    // `frames` steps. 0 frames or fewer: the speed jumps to the target at once (nothing divides by 0).
    void StartSpeedChange(float targetX, float targetY, int32_t frames);
    // Changes the colour from the current one to `argb` over `frames` steps; 0 frames or fewer: the colour
    // jumps to the target at once.
    void StartColorChange(uint32_t argb, int32_t frames);
    // Ends a running speed change, sets the speed to 0 and moves the position to (targetX, targetY) over
    // `frames` steps along easing curve `easing`. 0 frames or fewer: the position jumps to the target at
    // once. stopAtEnd is kept for the step after the move (the speed is 0 already).
    void StartEasedMove(int32_t easing, float targetX, float targetY, int32_t frames, bool stopAtEnd);
    // Ends a running speed change and scrolls at (speedX, speedY) for `frames` steps; with stopAtEnd the
    // speed becomes 0 in the update after the move ends. 0 frames or fewer: the move is over at once
    // (with stopAtEnd the next update stops the layer before it moves).
    void StartForcedMove(float speedX, float speedY, int32_t frames, bool stopAtEnd);
    // The tile under play-field position (x, y). Map coordinates are the truncated position plus the
    // truncated scroll position; a negative one wraps once around the map (as often as needed to reach 0
    // or more), one beyond the far edge finds nothing. Nothing without a map, a layer or a usable tile
    // size, for a position that is not finite or beyond 32 bits, or for a tile the map does not store.
    HN_TILE_HIT HitAt(float x, float y) const;

    // The speed change, colour change or move still runs (what a BG command waits for).
    bool SpeedChanging() const { return SpeedActive != 0; }
    bool ColorChanging() const { return ColorActive != 0; }
    bool Moving() const { return MoveActive != 0; }

    // ---- Fields, in order ----
    float StartX = 0, StartY = 0;  // INITPOSX, INITPOSY of the layer
    float X = 0, Y = 0;            // scroll position, map pixels
    float SpeedX = 0, SpeedY = 0;  // pixels per step, subtracted from the position each step
    uint32_t Color = 0;            // ARGB; starts as the layer's DRAWCOLOR
    float Z = 0;                   // the layer's tile Z

    // Speed change.
    uint8_t SpeedActive = 0;
    int32_t SpeedCounter = 0, SpeedFrames = 0;
    float SpeedStartX = 0, SpeedStartY = 0;
    float SpeedTargetX = 0, SpeedTargetY = 0;

    // Colour change; channels in the order blue, green, red, alpha, each 0..1.
    uint8_t ColorActive = 0;
    int32_t ColorCounter = 0, ColorFrames = 0;
    std::array<float, 4> ColorStart{}, ColorTarget{};

    // Move.
    uint8_t MoveActive = 0, MoveEased = 0, MoveStopAtEnd = 0;
    int32_t MoveCounter = 0, MoveFrames = 0;
    float MoveStartX = 0, MoveStartY = 0;
    float MoveTargetX = 0, MoveTargetY = 0;
    int32_t MoveEasing = 0;  // 1-6, other values linear

    // Borrowed: the world (its time stop), the map and the layer (IGNORETIMESTOP).
    HN_WORLD* World = nullptr;
    KT_SCROLL* Map = nullptr;
    KT_STAGE_PRIO* Layer = nullptr;

    int32_t Visible = 1;    // 0 hides the layer
    int32_t HitSwitch = 0;  // non-zero: the map takes part in background collision

private:
    // The time stop holds this controller's position this step.
    bool HeldByTimeStop() const;
};

// An ARGB colour as the four channels blue, green, red, alpha, each byte / 255.
std::array<float, 4> HnScrollColorChannels(uint32_t argb);
// Four channels (blue, green, red, alpha) back into ARGB: each trunc(clamp(c, 0, 1) x 255); NaN gives 0.
uint32_t HnScrollColorArgb(const std::array<float, 4>& channels);
