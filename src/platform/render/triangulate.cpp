/*
 * Splits a polygon outline into triangles by ear clipping. SignedArea's sign fixes the winding,
 * and every Cross is multiplied by it, so convex corners come out positive for either winding.
 * Triangulate keeps a ring of point indices, cuts off a corner whenever no other point lies in its
 * triangle, and removes that corner from the ring. When a full round finds no ear, it drops a
 * straight vertex or forces a clip, so each round shortens the ring.
 */
#include "platform/render/triangulate.h"

#include <cmath>

namespace plat {
namespace {

// Twice the signed area of abc, computed in double; for a(0,0), b(1,0), c(1,1) it gives 1*1 - 0*1
// = 1.
double Cross(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Inside or on the edges of triangle abc, whose orientation has the sign s.
bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c, double s) {
    // A point on an edge counts as inside, so a vertex touching a candidate ear stops it from
    // being clipped.
    return Cross(a, b, p) * s >= 0.0 && Cross(b, c, p) * s >= 0.0 && Cross(c, a, p) * s >= 0.0;
}

}  // namespace

// Shoelace sum over the closed outline: the square (0,0),(1,0),(1,1),(0,1) adds 0+1+1+0 = 2,
// giving an area of 1. No points give 0.
double SignedArea(std::span<const Vec2> points) {
    const size_t n = points.size();
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % n];
        sum += double(a.x) * b.y - double(b.x) * a.y;
    }
    return sum * 0.5;
}

std::vector<uint16_t> Triangulate(std::span<const Vec2> points) {
    std::vector<uint16_t> out;
    // Indices are emitted as uint16_t, so 65536 points (indices 0..65535) is the most that fits.
    if (points.size() < 3 || points.size() > 65536) return out;
    for (const Vec2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;
    }

    // The outline without repeated consecutive points.
    std::vector<uint32_t> ring;
    ring.reserve(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        if (!ring.empty() && points[ring.back()] == points[i]) continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && points[ring.front()] == points[ring.back()]) ring.pop_back();
    if (ring.size() < 3) return out;

    // Repeated consecutive points add nothing to the shoelace sum, so this equals the area of the
    // ring.
    const double area = SignedArea(points);
    if (area == 0.0) return out;
    const double s = area > 0.0 ? 1.0 : -1.0;

    // A ring of n vertices gives n - 2 triangles.
    out.reserve((ring.size() - 2) * 3);
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        out.push_back(uint16_t(a));
        out.push_back(uint16_t(b));
        out.push_back(uint16_t(c));
    };

    size_t i = 0;
    size_t misses = 0;  // vertices looked at since the last clip
    while (ring.size() > 3) {
        const size_t n = ring.size();
        // After an erase at the end, i can equal n, so it wraps here.
        i %= n;
        const uint32_t ip = ring[(i + n - 1) % n], ic = ring[i], in = ring[(i + 1) % n];
        const Vec2 &a = points[ip], &b = points[ic], &c = points[in];
        // A positive turn is a convex corner in the outline's own winding; collinear and reflex
        // corners are never ears.
        const double turn = Cross(a, b, c) * s;

        bool ear = false;
        if (turn > 0.0) {
            ear = true;
            for (size_t k = 0; k < n && ear; ++k) {
                const uint32_t q = ring[k];
                if (q == ip || q == ic || q == in) continue;
                const Vec2& p = points[q];
                // Copies of a corner elsewhere in the ring, where the outline touches itself, do
                // not block the ear.
                if (p == a || p == b || p == c) continue;
                if (InTriangle(p, a, b, c, s)) ear = false;
            }
        }

        if (ear) {
            emit(ip, ic, in);
            ring.erase(ring.begin() + std::ptrdiff_t(i));
            misses = 0;
            continue;
        }
        // The fallback runs only after n + 1 misses in a row, that is, once every vertex has been
        // tried.
        if (++misses <= n) {
            ++i;
            continue;
        }
        // A full round without an ear: the outline crosses itself or has
        // collinear runs. Drop a straight vertex when there is one (it adds no
        // area), else clip where we are, so the loop always ends.
        bool dropped = false;
        for (size_t k = 0; k < n; ++k) {
            const Vec2& pa = points[ring[(k + n - 1) % n]];
            const Vec2& pb = points[ring[k]];
            const Vec2& pc = points[ring[(k + 1) % n]];
            if (Cross(pa, pb, pc) == 0.0) {
                ring.erase(ring.begin() + std::ptrdiff_t(k));
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            // With no straight vertex left, the current corner is clipped even though it is not an
            // ear.
            emit(ip, ic, in);
            ring.erase(ring.begin() + std::ptrdiff_t(i));
        }
        misses = 0;
    }
    // The last three vertices are emitted only when they span some area.
    if (Cross(points[ring[0]], points[ring[1]], points[ring[2]]) != 0.0) emit(ring[0], ring[1], ring[2]);
    return out;
}

}  // namespace plat
