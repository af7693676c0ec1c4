// The path record (kind 14): a movement path of points with positions, Bezier handles, scale, angle and
// timing, joined by straight lines, cubic Bezier curves or a cardinal spline. The script's MOVE Path
// commands move characters along it; the record only holds the data. No files, references or assets.
#pragma once

#include <cstdint>
#include <vector>

#include "project/kt_mng.h"

struct KT_PATH_POINT {
    float POSX = 0, POSY = 0;      // pixels
    float SCLX = 1.0f;             // scale at the point
    float LENGTH = 1.0f;           // length of the segment to the next point; the writer recomputes it
    int32_t ANG = 0;               // angle at the point
    int32_t NEXTFRAME = 60;        // frames to the next point
    int32_t STOPFRAME = 0;         // frames to pause at the point
    float CTRLBX = 0, CTRLBY = 0;  // backward handle, relative to the point (curve arriving here)
    float CTRLFX = 0, CTRLFY = 0;  // forward handle, relative to the point (curve leaving here)
    bool CTRLLINK = true;          // handles linked (editing aid)
    int32_t VECMODE = 0;           // turning sense: 0 nearer way, 1 clockwise, 2 anticlockwise
    int32_t VECUSE = 1;            // 0 not rotated, 1 direction of motion, 2 fixed, 3 towards the player
    int32_t SCLUSE = 1;            // 1: the point's scale applies

    // A point read from the tree starts from all zero (not from the constructor values).
    static KT_PATH_POINT Zero();
    bool operator==(const KT_PATH_POINT&) const = default;
};

class KT_PATH : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_PATH;
    // Joining of consecutive points.
    static constexpr int32_t COMP_LINE = 0;
    static constexpr int32_t COMP_BEZIER = 1;
    static constexpr int32_t COMP_SPLINE = 2;
    // Chords summed for the length of a curved segment.
    static constexpr int32_t LENGTH_STEPS = 100;

    // COMPMODE 1, TENSION 0.5, no points.
    KT_PATH();

    // COMPMODE (missing 0), TENSION (missing 0.5), POINTNUM children POINT:n into all-zero points.
    void Read(KT_NODE& node) override;
    // Recomputes LENGTH of every point but the last (kept in the points too), then writes.
    void Write(KT_NODE& node) override;

    // Length of the segment p1 -> p2 with neighbours p0 and p3 under this path's COMPMODE and TENSION:
    // line: the distance (single precision); Bezier and spline: the sum of 100 chords (double precision);
    // any other COMPMODE: 0.
    double SegmentLength(const KT_PATH_POINT& p0, const KT_PATH_POINT& p1, const KT_PATH_POINT& p2,
                         const KT_PATH_POINT& p3) const;
    // Cardinal spline of one coordinate: (2t^3 - 3t^2 + 1) p1 + (3t^2 - 2t^3) p2
    // + (t^3 - 2t^2 + t) tension (p2 - p0) + (t^3 - t^2) tension (p3 - p1).
    static double Hermite(double p0, double p1, double p2, double p3, double t, double tension);
    // The point of segment p1 -> p2 at t in 0..1 under this path's COMPMODE (line for unknown modes).
    void SegmentPoint(const KT_PATH_POINT& p0, const KT_PATH_POINT& p1, const KT_PATH_POINT& p2,
                      const KT_PATH_POINT& p3, double t, double& x, double& y) const;
    // Recomputes LENGTH of every point except the last, as the writer does.
    void UpdateLengths();

    int32_t COMPMODE = COMP_BEZIER;
    float TENSION = 0.5f;
    std::vector<KT_PATH_POINT> Points;
};
