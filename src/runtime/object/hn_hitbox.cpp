/*
 * Rebuilds a hit area's boxes each step from pattern rectangles and tests two areas for overlap.
 * Build and BuildSquare refill Boxes and Bounds together, since Overlaps rejects on Bounds before
 * pairing every box of each area.
 */
#include "runtime/object/hn_hitbox.h"

#include <algorithm>
#include <cmath>

#include "runtime/world/hn_numbers.h"

void HN_HITBOX::Clear() {
    Boxes.Count = 0;
    // Negative size: overlapping it would need an x above 100000 minus a width yet below -100000.
    Bounds = HN_BOX{100000.0f, 100000.0f, -200000.0f, -200000.0f};
}

void HN_HITBOX::Build(const KT_HITLIST& rects, float x, float y, int32_t scale, int32_t angle) {
    Boxes.Count = 0;
    float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    const bool plain = scale == 65536 && angle == 0;
    const float a = UnitsToRadians(static_cast<float>(angle));
    const float s = static_cast<float>(scale) / 65536.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    for (int32_t i = 0; i < rects.Count(); ++i) {
        const KT_HITRECT& r = rects[i];
        HN_BOX b;
        if (plain) {
            b = HN_BOX{x + r.x, y + r.y, r.w, r.h};
        } else {
            const float cx = r.x + r.w / 2.0f, cy = r.y + r.h / 2.0f;
            // The centre turns and scales about the origin: rectangle (0, 0, 10, 20) turned a
            // quarter gives centre (-10, 5) and box (x - 15, y - 5, 10, 20).
            const float rx = s * (cx * ca - cy * sa), ry = s * (cx * sa + cy * ca);
            b.w = r.w * s;
            b.h = r.h * s;
            b.x = x + rx - b.w / 2.0f;
            b.y = y + ry - b.h / 2.0f;
        }
        Boxes.Push(b);
        minX = std::min(minX, b.x);
        minY = std::min(minY, b.y);
        maxX = std::max(maxX, b.x + b.w);
        maxY = std::max(maxY, b.y + b.h);
    }
    // With no rectangles this gives the same bounds as Clear.
    Bounds = HN_BOX{minX, minY, maxX - minX, maxY - minY};
}

void HN_HITBOX::BuildSquare(float r, float x, float y) {
    Boxes.Count = 0;
    Boxes.Push(HN_BOX{x - r, y - r, 2 * r, 2 * r});
    Bounds = Boxes[0];
}

namespace {
bool Open(const HN_BOX& a, const HN_BOX& b) {
    // Strict tests: a box at x 0 with width 10 and a box at x 10 only touch.
    return a.x > b.x - a.w && a.x < b.x + b.w && a.y > b.y - a.h && a.y < b.y + b.h;
}
}  // namespace

bool HN_HITBOX::Overlaps(const HN_HITBOX& a, const HN_HITBOX& b) {
    if (!Open(a.Bounds, b.Bounds)) return false;
    for (const HN_BOX& i : a.Boxes)
        for (const HN_BOX& j : b.Boxes)
            if (Open(i, j)) return true;
    return false;
}
