// Drawing joint chains: a skinned FK chain's quads against hand-computed corners (the shared edge moved to
// the mean of both joints' corners), solid chains keeping their own corners, joints without a pattern left
// out, and the trail modes placed at the joints' world places less the field scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "runtime/draw/hn_draw_test_util.h"
#include "runtime/draw/hn_sprite_draw.h"
#include "runtime/object/hn_joint.h"
#include "runtime/runtime_test_util.h"

namespace {

using drawtest::DrawTest;

class JointDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (HasFatalFailure()) return;
        fx = std::make_unique<tess::test::RuntimeFixture>();
        drawtest::BuildBank(fx->sprite->Banks[0], 16, 16);
        fx->sprite->Patterns[0].UW = fx->sprite->Patterns[0].VH = 1.0f;
    }
    void TearDown() override {
        fx.reset();
        DrawTest::TearDown();
    }
    // The owner's request: its sprite's 16 x 16 pattern (centre 8, 8) at (100, 100), upright.
    HN_SPRITE_DRAW Request() const {
        HN_SPRITE_DRAW r;
        r.pSprite = fx->sprite;
        r.x = 100;
        r.y = 100;
        r.patternIndex = 0;
        return r;
    }
    // Two joints of segment length 10; joint 1 turned a quarter turn (clockwise) from joint 0.
    static HN_JOINT Bent(int32_t drawType) {
        HN_JOINT c;
        c.ControlMode = JOINT_FK;
        c.DrawType = drawType;
        c.Joints.resize(2);
        for (HN_JOINT_NODE& n : c.Joints) {
            n.Distance = 10;
            n.CurrentPattern = 1;
        }
        c.Joints[1].RelativeAngle = 16384;
        return c;
    }
    // Call `call` drew exactly the four corners `xy` (in any vertex order: the device lays a strip out
    // as it needs).
    void ExpectQuad(size_t call, const float (&xy)[4][2]) {
        ASSERT_LT(call, rec.calls.size());
        ASSERT_EQ(rec.calls[call].vertices.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            int found = 0;
            for (size_t j = 0; j < 4; ++j)
                if (std::fabs(V(call, j).x - xy[k][0]) < 1e-3f && std::fabs(V(call, j).y - xy[k][1]) < 1e-3f)
                    ++found;
            EXPECT_EQ(found, 1) << "call " << call << " corner (" << xy[k][0] << ", " << xy[k][1] << ")";
        }
    }
    std::unique_ptr<tess::test::RuntimeFixture> fx;
};

}  // namespace

TEST_F(JointDraw, SkinnedChainSharesTheMeanOfTheCommonEdge) {
    const HN_JOINT c = Bent(1);
    c.Draw(*dev, Request(), 0, 0);
    ASSERT_EQ(rec.calls.size(), 2u);
    // Corners in the order top-left, bottom-left, top-right, bottom-right. Joint 0 upright at (100, 100):
    // (92, 92), (92, 108), (108, 92), (108, 108). Joint 1 at (100, 110) turned a quarter: (108, 102),
    // (92, 102), (108, 118), (92, 118). Joint 0's bottom corners and joint 1's top corners meet halfway.
    ExpectQuad(0, {{92, 92}, {100, 105}, {108, 92}, {108, 113}});
    ExpectQuad(1, {{100, 105}, {92, 102}, {108, 113}, {92, 118}});
    // Only the positions move: after the owner's own draw (which sets the texture) every corner keeps
    // the texture coordinates it has in the solid chain.
    rec.calls.clear();
    HN_SPRITE_DRAW owner = Request();
    owner.Draw(*dev);
    c.Draw(*dev, Request(), 0, 0);
    Bent(0).Draw(*dev, Request(), 0, 0);
    ASSERT_EQ(rec.calls.size(), 5u);
    EXPECT_NE(rec.calls[1].texture, nullptr);
    ASSERT_NE(std::make_pair(V(3, 0).u, V(3, 0).v), std::make_pair(V(3, 3).u, V(3, 3).v));
    for (size_t q = 1; q <= 2; ++q)
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(V(q, k).u, V(q + 2, k).u) << q << " " << k;
            EXPECT_EQ(V(q, k).v, V(q + 2, k).v) << q << " " << k;
        }
}

TEST_F(JointDraw, SolidChainKeepsItsCornersAndSkipsJointsWithoutAPattern) {
    HN_JOINT c = Bent(0);
    c.Draw(*dev, Request(), 0, 0);
    ASSERT_EQ(rec.calls.size(), 2u);
    ExpectQuad(0, {{92, 92}, {92, 108}, {108, 92}, {108, 108}});
    ExpectQuad(1, {{108, 102}, {92, 102}, {108, 118}, {92, 118}});
    rec.calls.clear();
    c.Joints[0].CurrentPattern = 0;
    c.Draw(*dev, Request(), 0, 0);
    ASSERT_EQ(rec.calls.size(), 1u);
    ExpectQuad(0, {{108, 102}, {92, 102}, {108, 118}, {92, 118}});
}

TEST_F(JointDraw, TrailModesDrawAtTheJointsLessTheFieldScroll) {
    HN_JOINT c;
    c.ControlMode = JOINT_HOMING;
    c.Joints.resize(1);
    c.Joints[0].CurrentPattern = 1;
    c.Joints[0].OffsetX = 50.7f;
    c.Joints[0].OffsetY = 80;
    c.Draw(*dev, Request(), 10, 20);
    ASSERT_EQ(rec.calls.size(), 1u);
    ExpectQuad(0, {{32, 52}, {32, 68}, {48, 52}, {48, 68}});  // at (trunc(40.7), 60)
}
