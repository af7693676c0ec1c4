/*
 * Reads and writes path records and measures their segments. Read builds each point from all-zero
 * values and then fills it from the POINT:n children. Write first recomputes the segment lengths
 * through UpdateLengths, so the stored LENGTH values match the current COMPMODE and TENSION.
 * SegmentLength sums chords taken from SegmentPoint on curved modes, and SegmentPoint uses Hermite
 * in spline mode.
 */
#include "project/kt_path.h"

#include <cmath>

#include "data/kt_node.h"
#include "project/kt_write_trace.h"

// The constructor defaults (SCLX 1, LENGTH 1, NEXTFRAME 60, CTRLLINK true, VECUSE 1, SCLUSE 1) are
// cleared, so a point read from the tree matches the 0 or false defaults used by the reads below.
KT_PATH_POINT KT_PATH_POINT::Zero() {
    KT_PATH_POINT p;
    p.SCLX = 0;
    p.LENGTH = 0;
    p.NEXTFRAME = 0;
    p.CTRLLINK = false;
    p.VECUSE = 0;
    p.SCLUSE = 0;
    return p;
}

KT_PATH::KT_PATH() : KT_MNG(KT_KIND_PATH, KT_KIND_PATH) {}

void KT_PATH::Read(KT_NODE& node) {
    // Emptied before the base read, so reading the record again replaces the points instead of
    // appending to them.
    Points.clear();
    KT_MNG::Read(node);
    COMPMODE = node.ReadInt("COMPMODE", 0);
    TENSION = node.ReadFloat("TENSION", 0.5f);
    const int32_t count = KtCappedCount(node.ReadInt("POINTNUM", 0), "KT_PATH POINTNUM");
    Points.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        KT_NODE& c = *node.FindIndexedChild("POINT", i);
        KT_PATH_POINT p = KT_PATH_POINT::Zero();
        p.POSX = c.ReadFloat("POSX", 0);
        p.POSY = c.ReadFloat("POSY", 0);
        p.SCLX = c.ReadFloat("SCLX", 0);
        p.LENGTH = c.ReadFloat("LENGTH", 0);
        p.ANG = c.ReadInt("ANG", 0);
        p.CTRLBX = c.ReadFloat("CTRLBX", 0);
        p.CTRLBY = c.ReadFloat("CTRLBY", 0);
        p.CTRLFX = c.ReadFloat("CTRLFX", 0);
        p.CTRLFY = c.ReadFloat("CTRLFY", 0);
        p.NEXTFRAME = c.ReadInt("NEXTFRAME", 0);
        p.STOPFRAME = c.ReadInt("STOPFRAME", 0);
        p.CTRLLINK = c.ReadBool("CTRLLINK", false);
        p.VECMODE = c.ReadInt("VECMODE", 0);
        p.VECUSE = c.ReadInt("VECUSE", 0);
        p.SCLUSE = c.ReadInt("SCLUSE", 0);
        Points.push_back(p);
    }
}

// For segment i, the neighbours clamp at the ends: p0 is point i-1, or point i itself when i is 0,
// and p3 is point i+2, or point i+1 at the end. With three points, segment 0 uses points (0,0,1,2)
// and segment 1 uses (0,1,2,2). The last point's LENGTH is left as it is, and fewer than two
// points changes nothing.
void KT_PATH::UpdateLengths() {
    const size_t n = Points.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const KT_PATH_POINT& p0 = Points[i == 0 ? 0 : i - 1];
        const KT_PATH_POINT& p3 = Points[i + 2 < n ? i + 2 : i + 1];
        Points[i].LENGTH = static_cast<float>(SegmentLength(p0, Points[i], Points[i + 1], p3));
    }
}

void KT_PATH::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "COMPMODE", COMPMODE);
    KtWriteFloat(node, "TENSION", TENSION);
    KtWriteInt(node, "POINTNUM", static_cast<int32_t>(Points.size()));
    // The recomputation also changes LENGTH in the points held in memory, not only in what is
    // written.
    UpdateLengths();
    for (size_t i = 0; i < Points.size(); ++i) {
        const KT_PATH_POINT& p = Points[i];
        KT_NODE& c = *node.CreateIndexedChild("POINT", static_cast<int32_t>(i));
        KtWriteFloat(c, "POSX", p.POSX);
        KtWriteFloat(c, "POSY", p.POSY);
        KtWriteFloat(c, "SCLX", p.SCLX);
        KtWriteFloat(c, "LENGTH", p.LENGTH);
        KtWriteInt(c, "ANG", p.ANG);
        KtWriteFloat(c, "CTRLBX", p.CTRLBX);
        KtWriteFloat(c, "CTRLBY", p.CTRLBY);
        KtWriteFloat(c, "CTRLFX", p.CTRLFX);
        KtWriteFloat(c, "CTRLFY", p.CTRLFY);
        KtWriteInt(c, "NEXTFRAME", p.NEXTFRAME);
        KtWriteInt(c, "STOPFRAME", p.STOPFRAME);
        KtWriteBool(c, "CTRLLINK", p.CTRLLINK);
        KtWriteInt(c, "VECMODE", p.VECMODE);
        KtWriteInt(c, "VECUSE", p.VECUSE);
        KtWriteInt(c, "SCLUSE", p.SCLUSE);
    }
}

// The result is p1 at t=0 and p2 at t=1. With p0=0, p1=0, p2=10, p3=10, tension 0.5 and t=0.5, the
// weights are 0.5, 0.5, 0.125 and -0.125, giving 5 + 0.625 - 0.625 = 5.
double KT_PATH::Hermite(double p0, double p1, double p2, double p3, double t, double tension) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (3 * t2 - 2 * t3) * p2 + (t3 - 2 * t2 + t) * tension * (p2 - p0) +
           (t3 - t2) * tension * (p3 - p1);
}

void KT_PATH::SegmentPoint(const KT_PATH_POINT& p0, const KT_PATH_POINT& p1, const KT_PATH_POINT& p2,
                           const KT_PATH_POINT& p3, double t, double& x, double& y) const {
    // The controls are p1 plus its forward handle and p2 plus its backward handle. p0 and p3 are
    // unused here, and the four weights a to d always sum to 1.
    if (COMPMODE == COMP_BEZIER) {
        const double u = 1.0 - t;
        const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
        const double c1x = double(p1.POSX) + double(p1.CTRLFX), c1y = double(p1.POSY) + double(p1.CTRLFY);
        const double c2x = double(p2.POSX) + double(p2.CTRLBX), c2y = double(p2.POSY) + double(p2.CTRLBY);
        x = a * p1.POSX + b * c1x + c * c2x + d * p2.POSX;
        y = a * p1.POSY + b * c1y + c * c2y + d * p2.POSY;
    } else if (COMPMODE == COMP_SPLINE) {
        x = Hermite(p0.POSX, p1.POSX, p2.POSX, p3.POSX, t, TENSION);
        y = Hermite(p0.POSY, p1.POSY, p2.POSY, p3.POSY, t, TENSION);
    } else {
        x = double(p1.POSX) + (double(p2.POSX) - double(p1.POSX)) * t;
        y = double(p1.POSY) + (double(p2.POSY) - double(p1.POSY)) * t;
    }
}

double KT_PATH::SegmentLength(const KT_PATH_POINT& p0, const KT_PATH_POINT& p1, const KT_PATH_POINT& p2,
                              const KT_PATH_POINT& p3) const {
    // Computed in float. From (0,0) to (3,4) this gives 5.
    if (COMPMODE == COMP_LINE) {
        const float dx = p2.POSX - p1.POSX, dy = p2.POSY - p1.POSY;
        return std::sqrt(dx * dx + dy * dy);
    }
    // An unknown mode measures 0 here, although SegmentPoint draws a line for it.
    if (COMPMODE != COMP_BEZIER && COMPMODE != COMP_SPLINE) return 0.0;
    // Starts from the point at t=0 and adds 100 chords. A chord sum is never longer than the curve
    // itself.
    double length = 0, px = 0, py = 0;
    SegmentPoint(p0, p1, p2, p3, 0.0, px, py);
    for (int32_t k = 1; k <= LENGTH_STEPS; ++k) {
        double x = 0, y = 0;
        SegmentPoint(p0, p1, p2, p3, double(k) / LENGTH_STEPS, x, y);
        length += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
        px = x;
        py = y;
    }
    return length;
}
