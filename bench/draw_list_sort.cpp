// Sorting the field draw list: N characters from the world's pool on three character layers (a few
// distinct Z, as a game has them), the list rebuilt in pool order every frame as the game step does,
// then sorted; and the same list sorted again (a frame drawn without a step between). Prints the
// median microseconds per sort of each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "project/kt_stage.h"
#include "runtime/runtime_test_util.h"
#include "runtime/step/hn_draw_pass.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

// Argument: the number of characters (default 20,000).
int main(int argc, char** argv) {
    const int count = argc < 2 ? 20000 : std::clamp(std::atoi(argv[1]), 1, 200000);
    constexpr int kFrames = 400;
    tess::test::RuntimeFixture fx(count + 16, 4);
    HN_WORLD& world = *fx.world;
    KT_OBJECT* t = fx.Template(0u);
    std::vector<HN_OBJECT*> objects;
    for (int i = 0; i < count; ++i) {
        HN_OBJECT* o = fx.Spawn(t, static_cast<float>(i % 384), static_cast<float>(i % 480));
        if (o == nullptr) break;
        // Layer Z 1000, 2000, 3000 plus a template depth of 0 to 3.
        o->Z = static_cast<float>(1000 * (1 + (i * 7) % 3) + (i * 13) % 4);
        objects.push_back(o);
    }
    std::vector<KT_STAGE_PRIO> layers(3);
    for (size_t k = 0; k < layers.size(); ++k) layers[k].TileZ = static_cast<float>(1000 * (k + 1));

    std::vector<double> fresh, again;
    for (int f = 0; f < kFrames; ++f) {
        world.FieldList.clear();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) world.FieldList.push_back(&*it);
        for (HN_OBJECT* o : objects) world.FieldList.push_back(o);
        const auto t0 = Clock::now();
        HnSortDrawList(world.FieldList);
        const auto t1 = Clock::now();
        HnSortDrawList(world.FieldList);
        const auto t2 = Clock::now();
        fresh.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        again.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    std::printf("%d entries: sort %.1f us, sort again %.1f us (medians of %d frames)\n",
                static_cast<int>(world.FieldList.size()), Median(fresh), Median(again), kFrames);
    world.FieldList.clear();
    return 0;
}
