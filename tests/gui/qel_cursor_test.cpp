// Cursor and glyph shapes without drawing: the shape table, rotations, the global pointer.
#include "gui/qel_cursor.h"

#include <gtest/gtest.h>

#include "platform/render/polygon.h"

namespace {

// Constructing a CURSOR sets qel::pCursor to it, and leaving the scope clears it again. Shapes
// holds 20 slots: slot 0 is null and slots 1 to 19 each hold a non-empty polygon.
TEST(QelCursor, BuildsEveryShapeAndSetsTheGlobal) {
    {
        qel::CURSOR cursor;
        EXPECT_EQ(cursor.ClassName(), "CURSOR");
        EXPECT_EQ(cursor.Tag, 0);
        EXPECT_EQ(cursor.Kind, 1);
        EXPECT_EQ(qel::pCursor, &cursor);
        ASSERT_EQ(cursor.Shapes.size(), 20u);
        EXPECT_EQ(cursor.Shapes[0], nullptr);
        for (int kind = 1; kind < 20; ++kind) {
            ASSERT_NE(cursor.Shapes[size_t(kind)], nullptr) << kind;
            EXPECT_FALSE(cursor.Shapes[size_t(kind)]->IsEmpty()) << kind;
        }
        EXPECT_EQ(cursor.Shapes[1]->Points().size(), 8u);
        EXPECT_EQ(cursor.Shapes[3]->Points().size(), 11u);
    }
    EXPECT_EQ(qel::pCursor, nullptr);
}

TEST(QelCursor, RotatedKindsTurnTheirBasePoints) {
    qel::CURSOR cursor;
    // Worked values: kind 4 turns (10, 0) by 90 degrees to (0, 10), and kind 5 turns it by 45
    // degrees to (10·cos 45°, 10·sin 45°) = (7.0711, 7.0711). Kind 9 turns (0.5, -5) half a turn
    // to (-0.5, 5).
    struct Case {
        int kind;
        size_t point;
        float x, y;
    };
    // (10, 0) of the sizing arrow and (0.5, -5) of the up arrow, turned by the kind's angle.
    const Case cases[] = {
        {3, 3, 10.0f, 0.0f},       {4, 3, 0.0f, 10.0f}, {5, 3, 7.0711f, 7.0711f},
        {6, 3, -7.0711f, 7.0711f}, {8, 0, 0.5f, -5.0f}, {9, 0, -0.5f, 5.0f},
        {10, 0, -5.0f, -0.5f},     {11, 0, 5.0f, 0.5f}, {17, 1, 11.0f, -9.0f},
    };
    for (const Case& c : cases) {
        const auto& p = cursor.Shapes[size_t(c.kind)]->Points().at(c.point);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.kind;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.kind;
    }
    // GlyphBasePoints returns no points for kind 0, for kind 20 or for a negative kind.
    EXPECT_TRUE(qel::GlyphBasePoints(0).empty());
    EXPECT_TRUE(qel::GlyphBasePoints(20).empty());
    EXPECT_TRUE(qel::GlyphBasePoints(-1).empty());
}

}  // namespace
