// The input a player gives the sample game in its play-through: the buttons held at each game step,
// chosen from what the world shows (the mode, the ship's place, the continue prompt, the name entry). The
// build records the sample game's demo with it, and the play-through test plays the game with it.
//
// With seed 0 every choice is fixed: the ship keeps to the lower field under the lowest enemy ahead (or
// weaves across it when there is none), firing in long bursts with pauses that let items drift to it, and
// bombs and power-ups now and then. Another seed picks the
// course, the bursts and the bombs at random from that seed (menus and the name entry stay the same).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

class HN_WORLD;

class SamplePlayInput {
public:
    // The name typed into the ranking.
    static constexpr const char* kName = "PILOT";

    explicit SamplePlayInput(uint32_t seed = 0);

    // The buttons held in this step (KT_DEVICE button-mask bits), for the world as it stands before the
    // step. Call once per game step.
    uint32_t Next(const HN_WORLD& world);

private:
    uint32_t Menu(int32_t modeSteps) const;
    uint32_t Play(const HN_WORLD& world);
    uint32_t NameEntry();

    bool random_ = false;
    std::mt19937 rng_;
    int32_t mode_ = -1;
    int32_t modeSteps_ = 0;
    int32_t playSteps_ = 0;
    // The course: the x the ship heads for, and until which step of play.
    float targetX_ = 192.0f;
    int32_t targetUntil_ = 0;
    // The name entry as a list of held masks, one per step, and how far it has gone.
    std::vector<uint32_t> name_;
    size_t namePos_ = 0;
};
