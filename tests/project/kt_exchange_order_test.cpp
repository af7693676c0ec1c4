// The timeline's event order: the fast form must give exactly what the exchange sort gives, ties included,
// since replays depend on it.
#include "project/kt_exchange_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "project/kt_stage.h"

namespace {

// The exchange sort as the timeline first ran it.
std::vector<size_t> ExchangeSortReference(const std::vector<int64_t>& keys) {
    std::vector<size_t> list(keys.size());
    std::iota(list.begin(), list.end(), size_t(0));
    for (size_t j = 0; j < list.size(); ++j)
        for (size_t k = j + 1; k < list.size(); ++k)
            if (keys[list[k]] < keys[list[j]]) std::swap(list[j], list[k]);
    return list;
}

}  // namespace

TEST(KtExchangeOrder, MatchesTheExchangeSortOnEveryShapeOfInput) {
    std::mt19937 random(12345);
    struct Shape {
        size_t maxSize;
        int64_t keyRange;  // few distinct keys make many ties
    };
    for (const Shape shape : {Shape{8, 2}, Shape{12, 4}, Shape{40, 3}, Shape{64, 1000}, Shape{300, 8},
                              Shape{300, 60}, Shape{1000, 30}}) {
        for (int round = 0; round < 200; ++round) {
            const size_t n = random() % (shape.maxSize + 1);
            std::vector<int64_t> keys(n);
            for (int64_t& k : keys) k = static_cast<int64_t>(random() % uint64_t(shape.keyRange)) - 1;
            ASSERT_EQ(KtExchangeSortOrder(keys), ExchangeSortReference(keys))
                << "size " << n << " keys " << shape.keyRange << " round " << round;
        }
    }
    // Hand-made cases: sorted, reversed, all equal, and runs of equal keys between smaller ones.
    for (const std::vector<int64_t>& keys :
         {std::vector<int64_t>{}, std::vector<int64_t>{1, 2, 3, 4}, std::vector<int64_t>{4, 3, 2, 1},
          std::vector<int64_t>(9, 5), std::vector<int64_t>{3, 3, 3, 1, 3, 0, 0, 3, 2, 3, 1},
          std::vector<int64_t>{INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MAX}})
        EXPECT_EQ(KtExchangeSortOrder(keys), ExchangeSortReference(keys));
}

TEST(KtExchangeOrder, StageStartOrdersBothEventListsAsTheExchangeSortDid) {
    // Time and position events with many ties, in a vertical stage (larger POSY first) and a horizontal one.
    for (int32_t dir : {KT_STAGE::DIR_VERTICAL, KT_STAGE::DIR_HORIZONTAL}) {
        auto stage = KT_STAGE::CreateNew();
        stage->STAGEDIR = dir;
        std::mt19937 random(7);
        for (int i = 0; i < 200; ++i) {
            auto place = std::make_unique<KT_STAGE_PLACE>();
            place->TYPE = i % 3 == 0 ? 1 : 0;
            place->TIME = static_cast<int32_t>(random() % 10);
            place->POSX = static_cast<int32_t>(random() % 7);
            place->POSY = static_cast<int32_t>(random() % 7);
            place->PARAMA = i;  // identifies the placement
            stage->Events.push_back(std::move(place));
        }
        stage->SplitEvents(0, 0, 0);
        std::vector<int64_t> timeKeys, positionKeys;
        std::vector<int32_t> timeIds, positionIds;
        // The lists as SplitEvents filled them, before sorting, are the stored order filtered by kind; the
        // reference sort runs on that order.
        for (const auto& p : stage->Events) {
            const bool inTime = std::find(stage->TimeEvents.begin(), stage->TimeEvents.end(), p.get()) !=
                                stage->TimeEvents.end();
            const bool inPosition = std::find(stage->PositionEvents.begin(), stage->PositionEvents.end(),
                                              p.get()) != stage->PositionEvents.end();
            if (inTime) {
                timeKeys.push_back(p->TIME);
                timeIds.push_back(p->PARAMA);
            }
            if (inPosition) {
                positionKeys.push_back(dir == KT_STAGE::DIR_VERTICAL ? -int64_t(p->POSY) : p->POSX);
                positionIds.push_back(p->PARAMA);
            }
        }
        ASSERT_FALSE(timeIds.empty());
        ASSERT_FALSE(positionIds.empty());
        const std::vector<size_t> timeOrder = ExchangeSortReference(timeKeys);
        ASSERT_EQ(stage->TimeEvents.size(), timeOrder.size());
        for (size_t i = 0; i < timeOrder.size(); ++i)
            EXPECT_EQ(stage->TimeEvents[i]->PARAMA, timeIds[timeOrder[i]]) << i;
        const std::vector<size_t> positionOrder = ExchangeSortReference(positionKeys);
        ASSERT_EQ(stage->PositionEvents.size(), positionOrder.size());
        for (size_t i = 0; i < positionOrder.size(); ++i)
            EXPECT_EQ(stage->PositionEvents[i]->PARAMA, positionIds[positionOrder[i]]) << i;
    }
}
