// The project model's costs: reading and linking the whole sample game, reading a sprite whose hit
// rectangles subdivide into many cells, splitting a long stage timeline (its exchange sort is quadratic),
// and the collection walk over many interlinked characters.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "project/kt_object.h"
#include "project/kt_project_load.h"
#include "project/kt_script.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "sample_game.h"

namespace {

template <typename F>
double MillisecondsPer(int rounds, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / rounds;
}

}  // namespace

int main() {
    SampleGameBuilder game;
    BuildSampleGame(game);
    const std::vector<uint8_t> tree = game.BuildTree();
    std::printf("whole sample project tree: %zu bytes\n", tree.size());
    size_t records = 0;
    const double read = MillisecondsPer(100, [&] {
        std::unique_ptr<KT_PROJECT> p = KtReadProject(tree);
        p->Link();
        records = p->Records.size();
    });
    std::printf("read and link whole sample project (%zu records): %.4f ms\n", records, read);

    // A sprite of 1,000 patterns, each with a 64 x 64 defence rectangle (64 cells) and a 4 x 4 attack one.
    SampleGameBuilder big;
    auto sprite = std::make_unique<KT_SPRITE>();
    for (int i = 0; i < 1000; ++i) {
        KT_SPRITE_PTN& p = sprite->Patterns.emplace_back();
        p.RW = p.RH = 64;
        p.DefenceRaw.Append({-32, -32, 64, 64});
        p.AttackRaw.Append({-2, -2, 4, 4});
    }
    big.Add(std::move(sprite));
    const std::vector<uint8_t> bigTree = big.BuildTree();
    std::printf("1000-pattern sprite tree: %zu bytes\n", bigTree.size());
    const double readBig = MillisecondsPer(50, [&] { KtReadProject(bigTree); });
    std::printf("read 1000-pattern sprite with subdivision: %.4f ms\n", readBig);

    for (int count : {1000, 5000}) {
        KT_STAGE stage;
        for (int i = 0; i < count; ++i) {
            auto place = std::make_unique<KT_STAGE_PLACE>();
            place->TIME = (i * 7919) % 20000;
            place->TYPE = i % 4 == 0;
            place->POSY = (i * 104729) % 50000;
            stage.Events.push_back(std::move(place));
        }
        const double split = MillisecondsPer(5, [&] { stage.SplitEvents(0, 0, 0); });
        std::printf("split %d placements: %.3f ms\n", count, split);
    }

    // 500 characters, each shooting the next two (a dense graph with cycles).
    KT_PROJECT project;
    std::vector<KT_OBJECT*> objects;
    for (int i = 0; i < 500; ++i)
        objects.push_back(static_cast<KT_OBJECT*>(project.NewRecord(KT_KIND_OBJECT)));
    for (int i = 0; i < 500; ++i) {
        auto* s = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
        for (int k = 0; k < 2; ++k) {
            KT_SCRIPT_LOGIC& c = s->Sheet[0].Cells[k];
            c.GROUP = KT_SCRIPT_ATTACK;
            c.INDEX = KT_ATTACK_SHOT;
            c.PARAM[8] = objects[(i + 1 + k) % 500]->GUID;
        }
        objects[i]->Scripts.emplace_back(s->GUID);
    }
    auto* stage = static_cast<KT_STAGE*>(project.NewRecord(KT_KIND_STAGE));
    auto place = std::make_unique<KT_STAGE_PLACE>();
    place->OBJECTGUID = KT_REF(objects[0]->GUID);
    stage->Events.push_back(std::move(place));
    project.Link();
    const double walk = MillisecondsPer(5, [&] { stage->CollectObjects(); });
    std::printf("collect over 500 interlinked characters: %.3f ms, %zu entries\n", walk,
                stage->Preload.size());
    return 0;
}
