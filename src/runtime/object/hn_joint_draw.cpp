// Drawing a joint chain: each joint as a quad of its pattern of the owner's sprite, placed by a forward
// pass from the owner's screen position (IK, FK) or at the joints' world places (homing, delay, line),
// solid or skinned (neighbouring quads share their common edge).
#include <algorithm>
#include <array>
#include <cmath>

#include "device/kt_device.h"
#include "runtime/draw/hn_sprite_draw.h"
#include "runtime/object/hn_joint.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_numbers.h"

namespace {

// Both corners move to the mean of their positions; each keeps its own texture coordinates and colours.
void Join(KT_VERTEX& a, KT_VERTEX& b) {
    a.x = b.x = (a.x + b.x) * 0.5f;
    a.y = b.y = (a.y + b.y) * 0.5f;
}

// Corner order of a quad: top-left, bottom-left, top-right, bottom-right.
constexpr size_t kTopLeft = 0, kBottomLeft = 1, kTopRight = 2, kBottomRight = 3;

}  // namespace

void HN_JOINT::Draw(KT_DEVICE& device, const HN_SPRITE_DRAW& req, float fx, float fy) const {
    const size_t count = Joints.size();
    if (count == 0) return;
    HN_SPRITE_DRAW r = req;
    std::array<HN_QUAD, MAX_JOINTS> quads;
    std::array<bool, MAX_JOINTS> have{};
    const bool chained = ControlMode == JOINT_IK || ControlMode == JOINT_FK;
    // 1. Each joint's place and quad.
    int64_t a = BaseAngle;
    float x = static_cast<float>(req.x), y = static_cast<float>(req.y);
    for (size_t i = 0; i < count && i < quads.size(); ++i) {
        const HN_JOINT_NODE& n = Joints[i];
        if (n.CurrentPattern > 0) r.patternIndex = n.CurrentPattern - 1;
        if (chained) {
            a = WrapToInt32(a + n.RelativeAngle);
            r.angle = static_cast<int32_t>(a);
            r.x = TruncToInt32(x);
            r.y = TruncToInt32(y);
            const float d = ControlMode == JOINT_IK ? n.DistanceA : n.Distance;
            const float rad = static_cast<float>(a) * kUnitsToRadiansF;
            x -= std::sin(rad) * d;
            y += std::cos(rad) * d;
            if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0;
        } else {
            r.x = TruncToInt32(n.OffsetX - fx);
            r.y = TruncToInt32(n.OffsetY - fy);
            r.angle = n.AbsoluteAngle;
        }
        have[i] = r.Corners(quads[i]);
    }
    const size_t drawn = std::min(count, quads.size());
    for (size_t i = 0; i < drawn; ++i) {
        // 2. Skinned: the edge joint i shares with joint i + 1 is made common before joint i is drawn.
        if (DrawType == 1 && i + 1 < drawn && have[i] && have[i + 1]) {
            HN_QUAD& q = quads[i];
            HN_QUAD& next = quads[i + 1];
            if (chained) {
                Join(q[kBottomLeft], next[kTopLeft]);
                Join(q[kBottomRight], next[kTopRight]);
            } else {
                Join(q[kTopLeft], next[kBottomLeft]);
                Join(q[kTopRight], next[kBottomRight]);
            }
        }
        // 3. The quad, with the texture and drawing state the owner's own draw just set.
        if (have[i] && Joints[i].CurrentPattern > 0) device.DrawPrimitives(0, 2, quads[i]);
    }
}

void HnDrawJointChain(KT_DEVICE& device, HN_OBJECT& object, const HN_SPRITE_DRAW& req, float fx, float fy) {
    if (object.Has(MF_ENABLE_JOINTS) && object.pJoints != nullptr) object.pJoints->Draw(device, req, fx, fy);
}
