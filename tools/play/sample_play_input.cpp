#include "sample_play_input.h"

#include <cmath>

#include "device/kt_pad_codes.h"
#include "project/kt_object.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr uint32_t kShot = 0x1, kBomb = 0x2, kPowerUp = 0x10;

// A press: held for three steps, then let go for three, so every press is seen as a new one.
void Press(std::vector<uint32_t>& out, uint32_t mask) {
    for (int i = 0; i < 3; ++i) out.push_back(mask);
    for (int i = 0; i < 3; ++i) out.push_back(0);
}

// The presses that type `name` into the ranking's name entry: each character is reached with left and
// right from the one the entry offers (the first is 'A'; later ones start as a copy of the one before),
// and button 0 moves on. After the name, a blank, and button 0 until all eight places are filled.
std::vector<uint32_t> NamePresses(const char* name) {
    std::vector<uint32_t> out;
    char offered = 'A';
    int placed = 0;
    for (const char* c = name; *c != 0; ++c, ++placed) {
        for (int d = *c - offered; d > 0; --d) Press(out, kt_mask::kRight);
        for (int d = offered - *c; d > 0; --d) Press(out, kt_mask::kLeft);
        Press(out, kShot);
        offered = *c;
    }
    // Right from the last letter runs up to the font's last character, then to the blank.
    for (int d = 0x7F - offered + 1; d > 0; --d) Press(out, kt_mask::kRight);
    for (; placed < 8; ++placed) Press(out, kShot);
    return out;
}

}  // namespace

SamplePlayInput::SamplePlayInput(uint32_t seed) : random_(seed != 0), rng_(seed), name_(NamePresses(kName)) {}

uint32_t SamplePlayInput::Next(const HN_WORLD& world) {
    if (world.Mode != mode_) {
        mode_ = world.Mode;
        modeSteps_ = 0;
    }
    ++modeSteps_;
    switch (world.Mode) {
        case MODE_TITLE:
        case MODE_SELECT:
            return Menu(modeSteps_);
        case MODE_GAME:
            return world.Playback != 0 ? 0 : Play(world);
        case MODE_NAMEENTRY:
            return NameEntry();
        default:
            return 0;
    }
}

uint32_t SamplePlayInput::Menu(int32_t modeSteps) const {
    // Button 0 a second into the screen, and again every two seconds until the screen moves on.
    return modeSteps >= 60 && (modeSteps - 60) % 120 < 3 ? kShot : 0;
}

uint32_t SamplePlayInput::Play(const HN_WORLD& world) {
    ++playSteps_;
    // The continue prompt takes button 0.
    if (world.GameOverActive != 0) return playSteps_ % 20 < 2 ? kShot : 0;
    HN_OBJECT* ship = world.FirstShip();
    if (ship == nullptr) return 0;

    if (playSteps_ >= targetUntil_) {
        if (random_) {
            targetX_ = 40.0f + static_cast<float>(rng_() % 305);
            targetUntil_ = playSteps_ + 30 + static_cast<int32_t>(rng_() % 90);
        } else {
            // Under the lowest enemy ahead when there is one (the boss most of all), else across the field.
            const HN_OBJECT* aim = nullptr;
            for (const HN_OBJECT* o : world.Objects) {
                if (o == nullptr || o->pTemplate == nullptr || o->HasState(ST_DESTROYED)) continue;
                const int32_t kind = o->pTemplate->MAINKIND;
                if (kind != 0 && kind != 1) continue;  // aerial and ground enemies
                if (o->World.y < 0 || o->World.y > ship->World.y - 40) continue;
                if (aim == nullptr || o->World.y > aim->World.y) aim = o;
            }
            targetX_ = aim != nullptr ? aim->World.x + 12.0f * std::sin(static_cast<float>(playSteps_) / 9.0f)
                                      : 192.0f + 130.0f * std::sin(static_cast<float>(playSteps_) / 70.0f);
            targetUntil_ = playSteps_ + 10;
        }
    }
    uint32_t hold = 0;
    const float x = ship->World.x, y = ship->World.y;
    if (x < targetX_ - 4) hold |= kt_mask::kRight;
    if (x > targetX_ + 4) hold |= kt_mask::kLeft;
    if (y < 340) hold |= kt_mask::kDown;
    if (y > 390) hold |= kt_mask::kUp;
    // Bursts of fire with pauses: an idle ship draws the items on the field to it.
    const int32_t cycle = playSteps_ % 330;
    bool firing = cycle < 250 && cycle % 40 < 37;  // let go now and then, so the shot is pressed anew
    if (random_) firing = (rng_() % 100) < 80;
    if (firing) hold |= kShot;
    const bool bomb = random_ ? rng_() % 900 == 0 : playSteps_ % 1400 == 700;
    if (bomb) hold |= kBomb;
    // Now and then the power-up panel's entry under the cursor is taken.
    if (playSteps_ % 240 == 120) hold |= kPowerUp;
    return hold;
}

uint32_t SamplePlayInput::NameEntry() {
    // Once the name entry has shown itself for a moment, type the name.
    if (modeSteps_ < 30 || namePos_ >= name_.size()) return 0;
    return name_[namePos_++];
}
