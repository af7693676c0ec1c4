// Reading the project tree and subdividing hit rectangles: the start-up cost of the project model.
#include <chrono>
#include <cstdio>
#include <vector>

#include "project/kt_project_load.h"
#include "project/kt_sprite.h"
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
    std::printf("sample project tree: %zu bytes\n", tree.size());

    size_t records = 0;
    const double read = MillisecondsPer(200, [&] { records = KtReadProject(tree)->Records.size(); });
    std::printf("read sample project (%zu records): %.4f ms\n", records, read);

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
    return 0;
}
