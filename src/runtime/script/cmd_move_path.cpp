// MOVE Path and MOVE Path spd: following a path record, by the points' frame counts or at a fixed speed.
#include <cmath>

#include "project/kt_path.h"
#include "project/kt_script.h"
#include "runtime/object/hn_object.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/hn_script_commands.h"

using namespace hn_move;

namespace {

// Clamps the index into 0..n-1, so the neighbours i - 1 and i + 2 at the path's ends reuse the end
// points.
const KT_PATH_POINT& Point(const KT_PATH& path, int32_t i) {
    const int32_t n = static_cast<int32_t>(path.Points.size());
    i = i < 0 ? 0 : i >= n ? n - 1 : i;
    return path.Points[static_cast<size_t>(i)];
}

// Cubic Hermite from b to c, with tangents (c - a) and (d - b) scaled by tension. At t = 0 it
// returns b and at t = 1 it returns c.
float Hermite(float a, float b, float c, float d, float t, float tension) {
    const float t2 = t * t, t3 = t2 * t;
    return (t3 - 2 * t2 + t) * (c - a) * tension + (2 * t3 - 3 * t2 + 1) * b + (3 * t2 - 2 * t3) * c +
           (d - b) * tension * (t3 - t2);
}

// The point of segment i (point i to point i + 1) at h, by the path's COMPMODE.
void SegmentPoint(const KT_PATH& path, int32_t i, float h, float& x, float& y) {
    const int32_t n = static_cast<int32_t>(path.Points.size());
    const KT_PATH_POINT& p1 = Point(path, i);
    const KT_PATH_POINT& p2 = Point(path, i + 1);
    switch (path.COMPMODE) {
        case KT_PATH::COMP_LINE:
            x = p1.POSX + (p2.POSX - p1.POSX) * h;
            y = p1.POSY + (p2.POSY - p1.POSY) * h;
            return;
        case KT_PATH::COMP_BEZIER: {
            // Bezier control points are offsets: forward from p1 and backward from p2.
            const float c1x = p1.POSX + p1.CTRLFX, c1y = p1.POSY + p1.CTRLFY;
            const float c2x = p2.POSX + p2.CTRLBX, c2y = p2.POSY + p2.CTRLBY;
            const float u = 1.0f - h;
            const float b0 = u * u * u, b1 = 3 * u * u * h, b2 = 3 * u * h * h, b3 = h * h * h;
            x = b0 * p1.POSX + b1 * c1x + b2 * c2x + b3 * p2.POSX;
            y = b0 * p1.POSY + b1 * c1y + b2 * c2y + b3 * p2.POSY;
            return;
        }
        case KT_PATH::COMP_SPLINE: {
            const KT_PATH_POINT& p0 = Point(path, i > 0 ? i - 1 : 0);
            const KT_PATH_POINT& p3 = Point(path, i + 2 < n ? i + 2 : i + 1);
            x = Hermite(p0.POSX, p1.POSX, p2.POSX, p3.POSX, h, path.TENSION);
            y = Hermite(p0.POSY, p1.POSY, p2.POSY, p3.POSY, h, path.TENSION);
            return;
        }
        default:
            x = y = 0;
            return;
    }
}

// Steps 3 to 6 of a path step: velocity toward the path point at h, the scale and the image angle.
// Returns the angle A of point i after VECMODE (the current angle of the next segment).
int32_t ApplyPathPoint(HN_OBJECT& o, HN_PATH_STATE& m, float h, bool fixedSpeed) {
    const KT_PATH& path = *m.pPath;
    const KT_PATH_POINT& pi = Point(path, m.Segment);
    const KT_PATH_POINT& p0 = Point(path, 0);
    float px, py;
    SegmentPoint(path, m.Segment, h, px, py);
    // The path is shifted so point 0 sits where the move started. With origin (100, 50), point 0
    // at (10, 10) and curve point (30, 10), the aim is (120, 50), and the velocity covers the gap
    // from the current position.
    o.Local.vx = px + m.OriginX - p0.POSX - o.Local.x;
    o.Local.vy = py + m.OriginY - p0.POSY - o.Local.y;
    // Scale is blended from CurScale to SCLX in 16.16 fixed point, so SCLX 1.5 at h = 1 gives
    // 98304.
    if (pi.SCLUSE == 1) o.Local.scale = TruncToInt32((m.CurScale * (1.0f - h) + pi.SCLX * h) * 65536.0f);
    int64_t a = Degrees(pi.ANG);
    const int64_t cur = m.CurAngle;
    // VECMODE 0 takes the nearer way round, 1 only increases the angle and 2 only decreases it.
    // Example for 0: cur 60000 and a 1000 gives a 66536.
    switch (pi.VECMODE) {
        case 0:
            while (a - cur > 32767) a -= 65536;
            while (a - cur < -32768) a += 65536;
            break;
        case 1:
            if (a < cur) a += 65536;
            break;
        case 2:
            if (a > cur) a -= 65536;
            break;
        default:
            break;
    }
    const int32_t v = TruncToInt32(static_cast<float>(cur) * (1.0f - h) + static_cast<float>(a) * h);
    switch (pi.VECUSE) {
        case 1:
            // At fixed speed, a near-still velocity has no usable direction, so the previous angle
            // is kept.
            if (!fixedSpeed || Length(o.Local.vx, o.Local.vy) > 0.0001f)
                o.Local.angle = Low16(static_cast<int64_t>(v) + VelocityDirection(o.Local.vx, o.Local.vy));
            break;
        case 2:
            o.Local.angle = Low16(v);
            break;
        case 3: {
            int64_t angle = v;
            // Without a ship, mode 3 uses v on its own.
            if (const HN_OBJECT* ship = o.FindRelated(RELATED_SHIP, 0); ship != nullptr)
                angle += DirectionTo(o.World.x, o.World.y, ship->World.x, ship->World.y);
            o.Local.angle = Low16(angle);
            break;
        }
        default:
            o.Local.angle = Low16(o.Local.angle);
            break;
    }
    // Returned unwrapped, possibly outside 0..65535, because it becomes the next segment's
    // CurAngle.
    return static_cast<int32_t>(a);
}

// Each segment takes NEXTFRAME steps, and is followed by an optional pause of STOPFRAME steps.
void StepPathFrames(HN_OBJECT& o, HN_PATH_STATE& m) {
    const int32_t n = static_cast<int32_t>(m.pPath->Points.size());
    if (m.Pausing != 0) {
        o.Local.vx = o.Local.vy = 0;
        // With STOPFRAME 3, two calls stand still. The third ends the pause and already moves
        // along the next segment in the same call.
        if (m.PauseCount-- > 1) return;
        m.Pausing = 0;
        ++m.Segment;
        m.Counter = 0;
    }
    // n points make n - 1 segments, so segment n - 1 means the path is done.
    if (m.Segment >= n - 1) {
        m.Active = 0;
        return;
    }
    const KT_PATH_POINT& pi = Point(*m.pPath, m.Segment);
    // Incremented first, so the first step of a segment is already under way. A NEXTFRAME of 0 or
    // below finishes the segment at once.
    ++m.Counter;
    const float h = RampProgress(m.Counter, pi.NEXTFRAME);
    const int32_t a = ApplyPathPoint(o, m, h, false);
    if (m.Counter >= pi.NEXTFRAME) {
        // The end scale and angle become the start values for the next segment.
        m.CurScale = pi.SCLX;
        m.CurAngle = a;
        if (pi.STOPFRAME > 0) {
            m.Pausing = 1;
            m.PauseCount = pi.STOPFRAME;
        } else {
            ++m.Segment;
            m.Counter = 0;
            if (m.Segment >= n - 1) m.Active = 0;
        }
    }
}

// The fraction of segment i covered by `distance` pixels; a LENGTH of 0 (or not a number) covers the
// segment at once.
float SegmentFraction(const KT_PATH_POINT& p, float distance) {
    // The negated test also catches NaN and negative lengths.
    if (!(p.LENGTH > 0)) return 1.0f;
    return distance / p.LENGTH;
}

// Moves PathSpeed pixels per step, measured with each segment's LENGTH.
void StepPathSpeed(HN_OBJECT& o, HN_PATH_STATE& m) {
    const int32_t n = static_cast<int32_t>(m.pPath->Points.size());
    if (m.Segment >= n - 1) {
        m.Active = 0;
        return;
    }
    // Example: Position 0.8, speed 4 and LENGTH 10 give 1.2.
    float pos = m.Position + SegmentFraction(Point(*m.pPath, m.Segment), m.PathSpeed);
    if (std::isnan(pos)) pos = 0;
    bool ended = false;
    // The overflow is carried over in pixels: 0.2 of a 10-pixel segment is 2 pixels, which makes
    // 0.1 of a 20-pixel next segment.
    while (pos >= 1.0f) {
        const float overflow = pos - 1.0f;
        const KT_PATH_POINT& from = Point(*m.pPath, m.Segment);
        // The current segment is the last one, so any overflow lands exactly on the final point.
        if (m.Segment + 1 >= n - 1) {
            pos = 1.0f;  // the last point: land on it
            ended = true;
            break;
        }
        ++m.Segment;
        const KT_PATH_POINT& to = Point(*m.pPath, m.Segment);
        pos = to.LENGTH > 0 && from.LENGTH > 0 ? overflow * from.LENGTH / to.LENGTH : 0.0f;
        if (!(pos >= 0)) pos = 0;  // NaN or a negative length
    }
    m.Position = pos;
    // The returned angle is dropped, so in this mode CurAngle and CurScale keep their start
    // values.
    ApplyPathPoint(o, m, pos, true);
    if (ended) {
        m.Segment = n - 1;
        m.Active = 0;
    }
}

}  // namespace

HN_SCRIPT_RESULT CmdMovePath(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, runner.Path.Active != 0);
    HN_OBJECT& o = *runner.pObject;
    HN_PATH_STATE& m = runner.Path;
    // The reset also drops any speed change that is in progress.
    m = HN_PATH_STATE{};
    const KT_REF* ref = cell.RefFor(0);
    const auto* path = ref != nullptr ? static_cast<const KT_PATH*>(ref->Get(KT_PATH::KIND)) : nullptr;
    // With no path or fewer than two points, the mover stays off.
    if (path == nullptr || path->Points.size() < 2) return SCRIPT_NEXT;
    m.Active = 1;
    m.pPath = path;
    m.OriginX = o.Local.x;
    m.OriginY = o.Local.y;
    // Mode 1 moves at a fixed speed. Any other value follows the points' frame counts.
    m.Mode = cell.PARAM[2];
    m.CurScale = path->Points[0].SCLX;
    m.CurAngle = Degrees(path->Points[0].ANG);
    // The fixed speed starts as the character's current local speed.
    m.PathSpeed = Length(o.Local.vx, o.Local.vy);
    return SCRIPT_NEXT;
}

void StepPath(HN_SCRIPT& runner) {
    HN_PATH_STATE& m = runner.Path;
    if (runner.pObject == nullptr || m.pPath == nullptr || m.pPath->Points.size() < 2) {
        m.Active = 0;
        return;
    }
    if (m.Mode != 1) {
        StepPathFrames(*runner.pObject, m);
        return;
    }
    StepPathSpeed(*runner.pObject, m);
    // The speed is changed after the path step, so a new speed first shows on the next step.
    if (m.SpdActive != 0) {
        ++m.SpdCounter;
        const float t = RampProgress(m.SpdCounter, m.SpdFrames);
        m.PathSpeed = m.SpdStart * (1.0f - t) + m.SpdTarget * t;
        if (m.SpdCounter >= m.SpdFrames) m.SpdActive = 0;
    }
}

HN_SCRIPT_RESULT CmdMovePathSpd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_PATH_STATE& m = runner.Path;
    // There is no character check: only runner.Path is touched, even when no path is running.
    if (task.Phase != PHASE_ENTER) return MoverResult(task, cell, m.SpdActive != 0);
    const auto& p = cell.PARAM;
    m.SpdStart = m.PathSpeed;
    // p[4] chooses between a percentage of the current speed and hundredths of a pixel. With p[1]
    // = 50 and a current speed of 4, that gives 2.0 or 0.5. p[0] makes it relative to the current
    // speed, and p[3] clamps it at zero.
    float target =
        p[4] != 0 ? static_cast<float>(p[1]) * m.SpdStart * 0.01f : static_cast<float>(p[1]) * 0.01f;
    if (p[0] != 0) target += m.SpdStart;
    if (p[3] != 0 && target < 0) target = 0;
    m.SpdTarget = target;
    m.SpdFrames = p[2];
    m.SpdCounter = 0;
    m.SpdActive = 1;
    return SCRIPT_NEXT;
}
