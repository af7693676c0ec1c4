// Replays reproduce the game they recorded. The sample game is played from boot with the play-through
// input of a seed, recorded by the game's own recorder and saved as its replay file when the game makes
// its ranking entry. A restarted runtime, whose clock reads differently, then goes from the title to the
// ranking, picks that entry and plays the replay back through the game modes. Every game step of the
// playback hashes as the recorded step did, and the played-back game ends with the recorded score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "held_buttons.h"
#include "project/kt_project.h"
#include "runtime/hn_runtime.h"
#include "runtime/player/hn_player.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "runtime/step/world_hash.h"
#include "runtime/world/hn_world.h"
#include "sample_play_input.h"

namespace {

constexpr int kMaxReplaySteps = 60000;
constexpr uint32_t kButton0 = 0x1, kButton2 = 0x4;

// One game as it was recorded or played back: the world's hash groups after each of its game steps (two
// steps match when every group does; the world is hashed once a step), and what it showed.
struct Game {
    std::vector<std::vector<uint64_t>> hashes;
    std::vector<std::string> groupNames;
    int32_t finalScore = -1;
    int32_t stagesPlayed = 0;
    int32_t livesLost = 0;
    int32_t continues = 0;
    bool reachedEnding = false;  // every stage of the list played (not ended by a game over)
    int32_t newRank = -1;
};

// Follows one step of a game in progress.
void Observe(HN_WORLD& w, Game& g, int32_t& lastLives, int32_t& lastContinues) {
    std::vector<uint64_t> values;
    for (auto& [name, value] : WorldHashGroups(w)) {
        if (g.hashes.empty()) g.groupNames.push_back(name);
        values.push_back(value);
    }
    g.hashes.push_back(std::move(values));
    int32_t score = 0;
    if (w.FirstPlayerScore(score)) g.finalScore = score;
    g.stagesPlayed = std::max(g.stagesPlayed, w.StagesPlayed + 1);
    if (w.Players.Count > 0 && w.Players[0] != nullptr) {
        const HN_PLAYER& p = *w.Players[0];
        if (lastLives >= 0 && p.Lives < lastLives) ++g.livesLost;
        if (lastContinues >= 0 && p.Continues < lastContinues) ++g.continues;
        lastLives = p.Lives;
        lastContinues = p.Continues;
    }
}

// The play-through input of a seed; a reckless player stops firing and flies into the top of the field
// once the first stage has run a while, so the ship is lost, the continue prompt comes and is taken (the
// prompt's button is the shot), until the continues run out and the game is over.
struct RUN {
    uint32_t seed;
    bool reckless;
};

void PrintTo(const RUN& run, std::ostream* os) {
    *os << "seed " << run.seed << (run.reckless ? " reckless" : "");
}

class Player {
public:
    explicit Player(RUN run) : run_(run), input_(run.seed) {}
    uint32_t Next(const HN_WORLD& w) {
        const uint32_t hold = input_.Next(w);
        if (w.Mode != MODE_GAME) {
            gameSteps_ = 0;
            return hold;
        }
        ++gameSteps_;
        if (!run_.reckless || w.GameOverActive || gameSteps_ < 900) return hold;
        return kt_mask::kUp;
    }

private:
    RUN run_;
    SamplePlayInput input_;
    int32_t gameSteps_ = 0;
};

class SampleReplay : public ::testing::TestWithParam<RUN> {};

// Plays the game with the seed's input until it is over and the name entry is back at the title.
Game Record(tess::test::SampleGameFixture& game, RUN run) {
    Game g;
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    if (w == nullptr) return g;
    w->TickSource = [] { return 1111u; };
    Player input(run);
    bool played = false;
    int32_t lastLives = -1, lastContinues = -1;
    for (int i = 0; i < kMaxReplaySteps; ++i) {
        FeedHeldButtons(*game.device, input.Next(*w));
        w->Tick();
        if (w->Mode == MODE_GAME && w->Recording) {
            played = true;
            Observe(*w, g, lastLives, lastContinues);
        } else if (played && g.newRank == -1) {
            // The game is over: the ending plays after the last stage, a game over goes on at once.
            g.reachedEnding = w->Mode == MODE_ENDING && w->GameAborted == 0;
            g.newRank = w->NewRecord ? w->NewRank : -2;
        } else if (played && w->Mode == MODE_TITLE) {
            break;
        }
    }
    GameRunning = 0;
    DestroyWorld();
    return g;
}

// A fresh runtime on the same save folder: title, ranking, the entry at `rank`, its replay played back.
Game PlayBack(tess::test::SampleGameFixture& game, int32_t rank) {
    Game g;
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    if (w == nullptr) return g;
    w->TickSource = [] { return 987654u; };  // another clock: the recording alone decides the game
    bool played = false, over = false;
    int32_t lastLives = -1, lastContinues = -1;
    auto step = [&](uint32_t hold) {
        FeedHeldButtons(*game.device, hold);
        w->Tick();
        if (w->Mode == MODE_GAME && w->Playback) {
            played = true;
            Observe(*w, g, lastLives, lastContinues);
        } else if (played) {
            over = true;
        }
    };
    auto press = [&](uint32_t mask) {
        for (int i = 0; i < 3; ++i) step(mask);
        for (int i = 0; i < 3; ++i) step(0);
    };
    for (int i = 0; i < 120 && w->Mode != MODE_TITLE; ++i) step(0);
    for (int i = 0; i < 60; ++i) step(0);
    press(kButton2);
    for (int i = 0; i < 120 && w->RankCursor() < 0; ++i) step(0);
    for (int i = 0; i < 20 && w->RankCursor() != rank; ++i) press(kt_mask::kDown);
    EXPECT_EQ(w->RankCursor(), rank);
    press(kButton0);
    for (int i = 0; i < kMaxReplaySteps && !over; ++i) step(0);
    GameRunning = 0;
    DestroyWorld();
    return g;
}

}  // namespace

TEST_P(SampleReplay, PlaybackRepeatsEveryStepOfTheRecordedGame) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers one run costs minutes: the first careful run keeps the check in that build,
    // the others run in the optimised build.
    if (GetParam().seed != 0 || GetParam().reckless) GTEST_SKIP() << "runs in the optimised build";
#endif
    tess::test::SampleGameFixture game;
    ASSERT_TRUE(game.project);
    // A reckless player starts with one life, so its losses reach the continue prompt.
    if (GetParam().reckless) game.project->PARAM[0] = 1;
    const Game recorded = Record(game, GetParam());
    ASSERT_GT(recorded.hashes.size(), 600u) << "the recorded game did not reach play";
    ASSERT_GE(recorded.newRank, 0) << "the game made no ranking entry, so it left no replay";
    // What the runs cover: both stages; the careful players reach the ending, the reckless ones lose
    // their ship and take a continue.
    EXPECT_GE(recorded.stagesPlayed, 2);
    if (GetParam().reckless) {
        EXPECT_GT(recorded.livesLost, 0);
        EXPECT_GT(recorded.continues, 0);
    } else {
        EXPECT_TRUE(recorded.reachedEnding);
    }
    const Game played = PlayBack(game, recorded.newRank);
    ASSERT_FALSE(played.hashes.empty()) << "the replay did not play";

    // The recording runs on after the playback ends by design: the game-over screen waits for a button
    // there, while a playback ends the game as soon as it may.
    ASSERT_LE(played.hashes.size(), recorded.hashes.size());
    if (recorded.reachedEnding) {
        EXPECT_EQ(played.hashes.size(), recorded.hashes.size());
    }
    size_t firstDrift = played.hashes.size();
    for (size_t i = 0; i < played.hashes.size(); ++i)
        if (played.hashes[i] != recorded.hashes[i]) {
            firstDrift = i;
            break;
        }
    std::string groups;
    if (firstDrift < played.hashes.size())
        for (size_t k = 0; k < played.hashes[firstDrift].size(); ++k)
            if (played.hashes[firstDrift][k] != recorded.hashes[firstDrift][k])
                groups += " " + played.groupNames[k];
    EXPECT_EQ(firstDrift, played.hashes.size())
        << "playback drifts at game step " << firstDrift << " of " << played.hashes.size() << " in" << groups;
    EXPECT_EQ(played.finalScore, recorded.finalScore);
    EXPECT_EQ(played.stagesPlayed, recorded.stagesPlayed);
    EXPECT_EQ(played.livesLost, recorded.livesLost);
    EXPECT_EQ(played.continues, recorded.continues);
    RecordProperty("stages", recorded.stagesPlayed);
    RecordProperty("lives_lost", recorded.livesLost);
    RecordProperty("continues", recorded.continues);
    RecordProperty("ending", recorded.reachedEnding ? 1 : 0);
    std::printf("seed %u%s: %zu game steps, %d stages, %d lives lost, %d continues, ending %d, score %d\n",
                GetParam().seed, GetParam().reckless ? " reckless" : "", recorded.hashes.size(),
                recorded.stagesPlayed, recorded.livesLost, recorded.continues, recorded.reachedEnding ? 1 : 0,
                recorded.finalScore);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SampleReplay,
                         ::testing::Values(RUN{0, false}, RUN{777, false}, RUN{5, false}, RUN{12345, true},
                                           RUN{3, true}));
