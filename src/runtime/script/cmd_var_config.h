// VAR Config: the player settings as a script reads and writes them (the pad button and key of each
// program button, the UI language, the two volumes, the window scale, full screen, vsync and the
// project's orientation).
#pragma once

#include <cstdint>

class HN_WORLD;

// Setting items of VAR Config (PARAM000).
enum HN_CONFIG_ITEM : int32_t {
    CONFIG_PAD = 0,
    CONFIG_KEY = 1,
    CONFIG_LANG = 2,
    CONFIG_VOLUME_BGM = 3,
    CONFIG_VOLUME_SE = 4,
    CONFIG_SIZE = 5,
    CONFIG_FULL = 6,
    CONFIG_VSYNC = 7,
    CONFIG_PORTRAIT = 8,
};

// Reads item `item` (button `button` for the pad and key items) into `value`; false, and `value`
// untouched, for an unknown item or a button outside 0..min(BTNNUM, 16) - 1.
bool VarConfigRead(HN_WORLD& world, int32_t item, int32_t button, int32_t& value);
// Writes `value` into item `item`, clamped to the item's range (pad codes 0-18, key codes 0-255,
// language -1..1, volumes 0-100, window scale 0-4, switches 0 or 1), and applies it: the music's volume
// (resuming paused music), the UI language and the window mode through the world's configuration host,
// and the vsync switch. Nothing for an unknown item or a button out of range.
void VarConfigWrite(HN_WORLD& world, int32_t item, int32_t button, int32_t value);
