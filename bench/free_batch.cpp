// Releasing many characters in one batch, as a stage end with the screen full of shots does: N player
// shots held in the player's shot lists and N / 8 characters with one barrage emitter each, all freed by
// FreeAll. Prints the milliseconds of the release for each N; a release linear in the batch grows about
// fourfold from one N to the next.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "project/kt_danmak.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"

namespace {
using Clock = std::chrono::steady_clock;

double ReleaseMilliseconds(int count) {
    tess::test::RuntimeFixture fx(count + count / 8 + 16, 4);
    HN_WORLD& world = *fx.world;
    KT_OBJECT* t = fx.Template(0u);
    auto* pattern = static_cast<KT_DANMAK*>(fx.project->NewRecord(KT_KIND_DANMAK));
    HN_PLAYER* player = HN_PLAYER::Create(world, nullptr);
    world.Players.Push(player);
    for (int i = 0; i < count; ++i) {
        HN_OBJECT* shot = fx.Spawn(t, static_cast<float>(i % 384), static_cast<float>(i % 480));
        if (shot == nullptr) break;
        player->Shots[static_cast<size_t>(i) % player->Shots.size()].Push(shot);
        if (i % 8 == 0)
            if (HN_OBJECT* owner = fx.Spawn(t, 0, 0); owner != nullptr) world.AddBarrage(pattern, t, owner);
    }
    const auto t0 = Clock::now();
    world.FreeAll();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
}  // namespace

// Arguments: the shot counts (default 4000 16000 64000).
int main(int argc, char** argv) {
    if (argc < 2) {
        for (int count : {4000, 16000, 64000})
            std::printf("%d shots: release %.2f ms\n", count, ReleaseMilliseconds(count));
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const int count = std::atoi(argv[i]);
        if (count < 1 || count > 1000000) continue;
        std::printf("%d shots: release %.2f ms\n", count, ReleaseMilliseconds(count));
    }
    return 0;
}
