/*
 * Draws the visible part of a tile map. From the scroll position it finds the first tile row and
 * column on screen, walks enough tiles to cover the play area plus a margin, and emits one quad
 * for each present tile that has a bank image. With wrap on, the position and tile numbers repeat
 * around the map; without it, tiles outside the map are skipped. TileQueue collects the quads as
 * triangle lists per texture and draws what is left when it goes out of scope.
 */
#include "runtime/draw/hn_tile_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "device/kt_device.h"
#include "project/kt_scroll.h"

namespace {

// Scroll positions beyond this many pixels are held here: far past any map, and small enough that
// tile numbers and screen positions stay exact 64-bit integers and finite floats.
constexpr double kMaxScroll = 1e12;

// Non-negative remainder.
int64_t Mod(int64_t a, int64_t m) {
    int64_t r = a % m;
    // Mod(-1, 10) gives 9, where % alone gives -1.
    return r < 0 ? r + m : r;
}

// A negative position moved up by whole periods until it is no longer negative.
double WrapUp(double v, double period) {
    // fmod keeps the sign of v, so WrapUp(-70, 256) first gets -70 and returns 186.
    const double r = std::fmod(v, period);
    return r < 0 ? r + period : r;
}

class TileQueue {
public:
    explicit TileQueue(KT_DEVICE& device) : device_(device) {
        vertices_.reserve(HN_TILE_DRAW::kQueueVertices);
    }
    // Flushing in the destructor draws the last queued tiles when Draw returns.
    ~TileQueue() { Flush(); }

    // Makes `image` the texture, drawing what was queued with the previous one first.
    void Use(const qel::IMAGE* image) {
        if (image == current_) return;
        Flush();
        current_ = image;
        device_.pTexture = KT_DEVICE_TEXTURE(image);
    }
    void Quad(const KT_VERTEX& tl, const KT_VERTEX& bl, const KT_VERTEX& tr, const KT_VERTEX& br) {
        // Each tile becomes two triangles, (tl, bl, tr) and (tr, bl, br).
        vertices_.insert(vertices_.end(), {tl, bl, tr, tr, bl, br});
        if (static_cast<int32_t>(vertices_.size()) >= HN_TILE_DRAW::kQueueFlush) Flush();
    }
    void Flush() {
        if (!vertices_.empty()) {
            device_.DrawPrimitives(1, static_cast<int32_t>(vertices_.size() / 3), vertices_);
        }
        vertices_.clear();
    }

private:
    KT_DEVICE& device_;
    const qel::IMAGE* current_ = nullptr;
    std::vector<KT_VERTEX> vertices_;
};

}  // namespace

void HN_TILE_DRAW::Draw(KT_DEVICE& device, int32_t playW, int32_t playH) const {
    if (pScroll == nullptr) return;
    const KT_SCROLL& map = *pScroll;
    if (!map.IsDrawable()) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const int64_t tw = map.TIPSIZEX, th = map.TIPSIZEY;
    const int64_t sizeX = map.SIZEX, sizeY = map.SIZEY;
    if (sizeX <= 0 || sizeY <= 0) return;  // nothing to show (and nothing to wrap around)

    double sx = std::clamp(static_cast<double>(x), -kMaxScroll, kMaxScroll);
    double sy = std::clamp(static_cast<double>(y), -kMaxScroll, kMaxScroll);
    if (wrap) {
        // Equal to adding the map's width (height) until the position is no longer negative.
        const double periodX = static_cast<double>(tw * sizeX);
        const double periodY = static_cast<double>(th * sizeY);
        if (sx < 0) sx = WrapUp(sx, periodX);
        if (sy < 0) sy = WrapUp(sy, periodY);
        sx = static_cast<float>(sx);
        sy = static_cast<float>(sy);
    }

    device.SetFilter(filter);
    device.SetBlendMode(blend);
    device.SetAddress(address);
    // With blend kind 0 the alpha byte is forced to 255, so those tiles are drawn fully opaque
    // whatever color holds.
    const uint32_t drawn = blend == 0 ? (color | 0xFF000000u) : color;
    const float zv = z / 65535.0f;

    const int64_t w = std::clamp<int64_t>(playW, 0, kMaxPlaySide);
    const int64_t h = std::clamp<int64_t>(playH, 0, kMaxPlaySide);
    // With wrap, sy is not negative here; 70 with 32-pixel tiles gives row 2, whose top sits 6
    // pixels above the screen edge.
    const int64_t row0 = static_cast<int64_t>(std::trunc(sy)) / th;
    const int64_t col0 = static_cast<int64_t>(std::trunc(sx)) / tw;
    // The two extra rows and columns cover the part-tiles at both edges; a play area 240 high with
    // 32-pixel tiles walks 9 rows.
    const int64_t rowEnd = row0 + h / th + 2;
    const int64_t colEnd = col0 + w / tw + 2;

    TileQueue queue(device);
    for (int64_t r = row0; r < rowEnd; ++r) {
        if (!wrap && (r < 0 || r >= sizeY)) continue;
        // Mod folds wrapped tile numbers back into the map, so row 12 of a 10-row map reads row 2.
        // Without wrap, r is already inside the map.
        const int32_t row = static_cast<int32_t>(Mod(r, sizeY));
        for (int64_t k = col0; k < colEnd; ++k) {
            if (!wrap && (k < 0 || k >= sizeX)) continue;
            const int32_t column = static_cast<int32_t>(Mod(k, sizeX));
            const int64_t index = map.TileIndex(column, row);
            if (index < 0 || static_cast<size_t>(index) >= map.TIPDATA.size()) continue;
            const KT_SCROLL_TIP tip{map.TIPDATA[static_cast<size_t>(index)]};
            if (!tip.Present()) continue;
            const KT_TEXTURE* bank = map.Banks[static_cast<size_t>(tip.Bank())].get();
            const qel::IMAGE* image = bank != nullptr ? bank->Image() : nullptr;
            if (image == nullptr) continue;
            queue.Use(image);

            // The screen position uses the unfolded tile number, so tiles keep moving across the
            // screen past the map's end while their contents repeat.
            const float px = static_cast<float>(static_cast<double>(tw * k) - sx);
            const float py = static_cast<float>(static_cast<double>(th * r) - sy);
            const float fw = static_cast<float>(tw), fh = static_cast<float>(th);
            // Texture left edge is the tip's column times the tile width, in bank units: column 3
            // of 32-pixel tiles with InvSizeX 1/256 gives 0.375.
            const float uL = fw * static_cast<float>(tip.Column()) * bank->InvSizeX;
            const float vT = static_cast<float>(tip.Row()) * fh * bank->InvSizeY;
            const float uR = uL + fw * bank->InvSizeX;
            const float vB = vT + fh * bank->InvSizeY;
            auto corner = [&](float vx, float vy, float u, float v) {
                KT_VERTEX o;
                o.x = vx;
                o.y = vy;
                o.z = zv;
                o.rhw = 1.0f;
                o.diffuse = drawn;
                o.specular = addColor;
                o.u = u;
                o.v = v;
                return o;
            };
            queue.Quad(corner(px, py, uL, vT), corner(px, py + fh, uL, vB), corner(px + fw, py, uR, vT),
                       corner(px + fw, py + fh, uR, vB));
        }
    }
}
