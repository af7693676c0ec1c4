// The draw-list sort against the order it must keep: a stable sort on descending Z where a Z that is
// not a number and a null entry count as 0, over short lists (sorted by insertion) and long ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "project/kt_stage.h"
#include "runtime/object/hn_object.h"
#include "runtime/step/hn_draw_pass.h"

namespace {

// Each generator in Cases turns a length into entry specs, DrawListBuilder makes them into real
// objects, layers and nulls, and Reference computes the expected order with std::stable_sort. The
// test then checks that HnSortDrawList gives exactly that order, and that sorting the result again
// leaves it unchanged, for every generator at every listed size.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// What one entry of a generated list is.
struct ENTRY_SPEC {
    // Kind chooses what Build creates for the entry; z is written to the object's Z or the layer's
    // TileZ and is unused for Null.
    enum Kind { Object, Layer, Null } kind = Object;
    float z = 0;
};

// The entries of a list, owned by the test.
class DrawListBuilder {
public:
    // Each spec becomes one pointer in the list. The builder keeps ownership in unique_ptrs, so
    // the addresses stay valid as its vectors grow and last as long as the builder does.
    std::vector<void*> Build(const std::vector<ENTRY_SPEC>& specs) {
        std::vector<void*> list;
        for (const ENTRY_SPEC& s : specs) {
            if (s.kind == ENTRY_SPEC::Null) {
                list.push_back(nullptr);
            } else if (s.kind == ENTRY_SPEC::Layer) {
                layers_.push_back(std::make_unique<KT_STAGE_PRIO>());
                layers_.back()->TileZ = s.z;
                list.push_back(layers_.back().get());
            } else {
                objects_.push_back(std::make_unique<HN_OBJECT>());
                objects_.back()->Z = s.z;
                list.push_back(objects_.back().get());
            }
        }
        return list;
    }

private:
    std::vector<std::unique_ptr<HN_OBJECT>> objects_;
    std::vector<std::unique_ptr<KT_STAGE_PRIO>> layers_;
};

// The order the draw passes have always used.
std::vector<void*> Reference(std::vector<void*> list) {
    // Null entries key as 0. The comparator uses a strict greater-than and stable_sort keeps equal
    // keys in input order, so ties keep their original order.
    auto key = [](const void* e) { return e == nullptr ? 0.0f : HnEntryZ(e); };
    std::stable_sort(list.begin(), list.end(), [&](const void* a, const void* b) { return key(a) > key(b); });
    return list;
}

// A small deterministic generator for the shuffled cases.
uint32_t Next(uint32_t& state) {
    // A fixed seed yields the same sequence on every run. The shift drops the low bits, which
    // repeat with short periods in a linear congruential generator.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

using Generator = std::function<std::vector<ENTRY_SPEC>(size_t n)>;

struct SORT_CASE {
    std::string name;
    Generator make;
};

std::vector<SORT_CASE> Cases() {
    // Steps of 7 through these 15 values reach every one of them, since 7 and 15 share no factor:
    // i = 0, 1, 2 pick NaN, denorm_min and 1000.5.
    const std::vector<float> specials = {kNaN,
                                         -0.0f,
                                         0.0f,
                                         5.0f,
                                         -5.0f,
                                         kInf,
                                         -kInf,
                                         std::numeric_limits<float>::denorm_min(),
                                         -std::numeric_limits<float>::denorm_min(),
                                         std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::lowest(),
                                         1e-30f,
                                         -1e-30f,
                                         1000.0f,
                                         1000.5f};
    return {
        {"all equal",
         [](size_t n) {
             return std::vector<ENTRY_SPEC>(n, {ENTRY_SPEC::Object, 1000});
         }},
        {"equal Z runs interleaved",
         [](size_t n) {
             std::vector<ENTRY_SPEC> v;
             // i * 5 % 7 runs 0, 5, 3, 1, 6, 4, 2 and then repeats, so equal Z values are spread
             // far apart.
             for (size_t i = 0; i < n; ++i) v.push_back({ENTRY_SPEC::Object, 1000.0f + float(i * 5 % 7)});
             return v;
         }},
        {"layers first then characters, as a step builds it",
         [](size_t n) {
             std::vector<ENTRY_SPEC> v = {{ENTRY_SPEC::Layer, 3000},
                                          {ENTRY_SPEC::Layer, 2000},
                                          {ENTRY_SPEC::Layer, 1000},
                                          {ENTRY_SPEC::Layer, 0}};
             // Characters start after the four layers. The resize trims short lists, so n = 2
             // keeps only the layers at 3000 and 2000.
             for (size_t i = v.size(); i < n; ++i)
                 v.push_back({ENTRY_SPEC::Object, 1000.0f * float(i % 4) + float(i % 3)});
             v.resize(n);
             return v;
         }},
        {"special values, nulls and layers",
         [specials](size_t n) {
             std::vector<ENTRY_SPEC> v;
             for (size_t i = 0; i < n; ++i) {
                 // Nulls fall at i = 3, 9, 15 and so on. Of the rest, i % 4 == 1 gives layers,
                 // e.g. i = 1 and i = 5.
                 const ENTRY_SPEC::Kind kind =
                     i % 6 == 3 ? ENTRY_SPEC::Null : (i % 4 == 1 ? ENTRY_SPEC::Layer : ENTRY_SPEC::Object);
                 v.push_back({kind, specials[(i * 7) % specials.size()]});
             }
             return v;
         }},
        {"already sorted with runs",
         [](size_t n) {
             std::vector<ENTRY_SPEC> v;
             // Runs of three equal Z values descend; with n = 17 they go 5, 5, 5, 4, 4, 4 and so
             // on.
             for (size_t i = 0; i < n; ++i) v.push_back({ENTRY_SPEC::Object, float(n / 3) - float(i / 3)});
             return v;
         }},
        {"reversed",
         [](size_t n) {
             std::vector<ENTRY_SPEC> v;
             // Z rises in pairs, so the sort has to reverse the list while keeping the two entries
             // of each pair in order.
             for (size_t i = 0; i < n; ++i) v.push_back({ENTRY_SPEC::Object, float(i / 2) - 50.0f});
             return v;
         }},
        {"sorted with a few moved",
         [](size_t n) {
             std::vector<ENTRY_SPEC> v;
             for (size_t i = 0; i < n; ++i) v.push_back({ENTRY_SPEC::Object, float(n) - float(i / 4)});
             uint32_t state = 7;
             // Three swaps at pseudo-random indices, which may coincide. The n > 0 check avoids a
             // modulo by zero.
             for (int k = 0; k < 3 && n > 0; ++k) std::swap(v[Next(state) % n], v[Next(state) % n]);
             return v;
         }},
        {"shuffled wide range",
         [](size_t n) {
             std::vector<ENTRY_SPEC> v;
             uint32_t state = 12345;
             for (size_t i = 0; i < n; ++i) {
                 // Each entry takes two draws: a value from -1000 to 1000, then a scale of 1e-3 or
                 // 1e6.
                 const float z = (float(Next(state) % 2001) - 1000.0f) * (Next(state) % 2 ? 1e-3f : 1e6f);
                 v.push_back({ENTRY_SPEC::Object, z});
             }
             return v;
         }},
    };
}

TEST(DrawListSort, SameOrderAsAStableSortOnDescendingZ) {
    for (const SORT_CASE& c : Cases()) {
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(17), size_t(32), size_t(33),
                         size_t(100), size_t(600)}) {
            DrawListBuilder builder;
            std::vector<void*> list = builder.Build(c.make(n));
            const std::vector<void*> expected = Reference(list);
            HnSortDrawList(list);
            // Pointers are compared, not Z values, so entries with equal Z must also end in the
            // reference order.
            EXPECT_EQ(list, expected) << c.name << ", " << n << " entries";
            // Sorting a sorted list leaves it as it is.
            HnSortDrawList(list);
            EXPECT_EQ(list, expected) << c.name << ", " << n << " entries, sorted again";
        }
    }
}

}  // namespace
