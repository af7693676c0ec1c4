/*
 * Paints the sample game's sprite and tile sheets onto SampleCanvas images and builds the two
 * stage maps as grids of tile numbers. Each figure-drawing helper paints a single sprite on its
 * own small canvas, traces the ink edge there, and then draws it into its cell on the sheet.
 * Bullets, shots, explosions and tiles are painted straight onto the sheet. All variation comes
 * from Hash of positions and fixed salts, with no random state, so every call returns identical
 * pixels and maps.
 */
#include "sample_art.h"

#include <algorithm>
#include <cmath>

#include "sample_font.h"

namespace {

// The value is rounded to float precision, enough for the angle steps of stars and explosion
// sparks.
constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = Rgba(16, 16, 28, 230);  // the dark edge around every figure

// A small integer hash, so tile variants and speckles are fixed by position alone.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt = 0) {
    // Mixes both coordinates and the salt into one word, then folds high bits down twice. Equal
    // inputs always give equal outputs. The salts differ between callers so each pattern draws its
    // own values from the same positions.
    uint32_t h = x * 374761393u + y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The ship pointing up, centred in a 32 x 32 canvas at (ox, oy); bank -1 left, 0 level, 1 right.
void PaintShip(SampleCanvas& c, float ox, float oy, int bank, bool longFlame) {
    // The sprite is built on its own 32 x 32 canvas, so Outline sees only the ship and Draw places
    // it at its cell.
    SampleCanvas s(32, 32);
    // The bank shifts the nose, flame and cockpit sideways. Example: bank -1 gives a lean of -2.5,
    // so the nose tip moves to 16 - 0.5 = 15.5 and the cockpit to 15.25.
    const float lean = static_cast<float>(bank) * 2.5f;
    // Engine flame under the hull.
    const float flame = longFlame ? 11.0f : 7.0f;
    // Two flame layers: an orange outer triangle, then a pale core reaching 60% as far. With the
    // long flame that is 24 + 11 = 35, past the 32-pixel canvas, so its tip is clipped.
    s.FillPolygon({{13, 24}, {19, 24}, {16 + lean * 0.3f, 24 + flame}}, Rgba(255, 170, 40, 230));
    s.FillPolygon({{14.5f, 24}, {17.5f, 24}, {16, 24 + flame * 0.6f}}, Rgba(255, 250, 200));
    // Wings, swept back, narrower on the side the ship banks to.
    const float left = bank < 0 ? 4.0f : 1.0f, right = bank > 0 ? 28.0f : 31.0f;
    s.FillPolygon({{16, 8}, {left, 22}, {left + 1, 26}, {12, 23}, {20, 23}, {right - 1, 26}, {right, 22}},
                  Rgba(70, 110, 200));
    s.FillPolygon({{16, 10}, {left + 3, 22}, {12, 21}, {20, 21}, {right - 3, 22}}, Rgba(120, 170, 250));
    // Hull.
    s.FillPolygon({{16 + lean * 0.2f, 1}, {20, 12}, {20, 25}, {12, 25}, {12, 12}}, Rgba(225, 230, 240));
    s.FillPolygon({{16 + lean * 0.2f, 3}, {18, 12}, {18, 24}, {16, 24}}, Rgba(180, 190, 210));
    // Cockpit.
    s.FillEllipse(16 + lean * 0.3f, 11, 2.2f, 3.6f, Rgba(40, 200, 255));
    s.FillEllipse(15.4f + lean * 0.3f, 10, 0.8f, 1.4f, Rgba(220, 250, 255));
    // Wing tips.
    s.FillCircle(left + 1.5f, 23.5f, 1.3f, Rgba(255, 80, 80));
    s.FillCircle(right - 1.5f, 23.5f, 1.3f, Rgba(255, 80, 80));
    // Outlining happens after all fills, so the edge follows the combined silhouette, flame
    // included.
    s.Outline(kInk);
    c.Draw(s, static_cast<int>(ox), static_cast<int>(oy));
}

void PaintSaucer(SampleCanvas& c, int ox, int oy, int frame) {
    SampleCanvas s(32, 32);
    s.FillEllipse(16, 18, 14, 6, Rgba(150, 30, 40));
    s.FillEllipse(16, 17, 13, 4.5f, Rgba(220, 60, 60));
    s.FillEllipse(16, 12, 7, 6, Rgba(120, 220, 255, 235));
    s.FillEllipse(14, 10, 2.5f, 2, Rgba(230, 250, 255));
    for (int i = 0; i < 5; ++i) {
        // Five lights at x = 6, 11, 16, 21, 26 alternate. Frame 0 lights 0, 2 and 4, and frame 1
        // lights 1 and 3, so the two frames blink against each other.
        const bool lit = (i + frame) % 2 == 0;
        s.FillCircle(6.0f + static_cast<float>(i) * 5.0f, 18.5f, 1.4f,
                     lit ? Rgba(255, 240, 120) : Rgba(120, 40, 40));
    }
    s.Outline(kInk);
    c.Draw(s, ox, oy);
}

void PaintDart(SampleCanvas& c, int ox, int oy, int frame) {
    SampleCanvas s(32, 32);
    // Pointing down: it dives at the player.
    const float flame = frame == 0 ? 5.0f : 8.0f;
    s.FillPolygon({{13, 6}, {19, 6}, {16, 6 - flame}}, Rgba(120, 255, 160, 220));
    s.FillPolygon({{16, 30}, {27, 6}, {20, 9}, {16, 4}, {12, 9}, {5, 6}}, Rgba(40, 150, 70));
    s.FillPolygon({{16, 26}, {22, 9}, {16, 7}, {10, 9}}, Rgba(90, 210, 110));
    s.FillEllipse(16, 17, 2.2f, 4, Rgba(255, 230, 80));
    s.Outline(kInk);
    c.Draw(s, ox, oy);
}

void PaintGunship(SampleCanvas& c, int ox, int oy, int frame) {
    SampleCanvas s(32, 32);
    s.FillRect(4, 8, 24, 14, Rgba(200, 120, 40));
    s.FillPolygon({{4, 8}, {28, 8}, {24, 2}, {8, 2}}, Rgba(240, 170, 70));
    s.FillPolygon({{4, 22}, {28, 22}, {22, 29}, {10, 29}}, Rgba(150, 80, 30));
    s.FillRect(14, 22, 4, 8, Rgba(90, 90, 100));
    s.FillCircle(16, 15, 4.5f, Rgba(60, 40, 30));
    // The gun muzzle is the only part that changes between the two frames.
    s.FillCircle(16, 15, 3, frame == 0 ? Rgba(255, 90, 60) : Rgba(255, 220, 120));
    s.FillRect(1, 11, 4, 8, Rgba(110, 110, 120));
    s.FillRect(27, 11, 4, 8, Rgba(110, 110, 120));
    s.Outline(kInk);
    c.Draw(s, ox, oy);
}

void PaintBulletBall(SampleCanvas& c, int ox, int oy, uint32_t rim, uint32_t core, float r) {
    // Centred in a 16 x 16 cell at (ox + 8, oy + 8). A glow 1.5 pixels wider than the ball fades
    // to clear, then the rim disc and a core at 55% of the radius go on top. Example: r = 5.5
    // gives glow 7, rim 5.5 and core about 3.0.
    c.FillGlow(static_cast<float>(ox) + 8.0f, static_cast<float>(oy) + 8.0f, r + 1.5f, rim, Rgba(0, 0, 0, 0));
    c.FillCircle(static_cast<float>(ox) + 8.0f, static_cast<float>(oy) + 8.0f, r, rim);
    c.FillCircle(static_cast<float>(ox) + 8.0f, static_cast<float>(oy) + 8.0f, r * 0.55f, core);
}

void PaintStar(SampleCanvas& c, float cx, float cy, float r0, float r1, int points, uint32_t colour) {
    std::vector<SampleCanvas::Point> pts;
    for (int i = 0; i < points * 2; ++i) {
        // The star has 2 × points corners, stepping pi / points each, starting at -pi/2 (straight
        // up with y growing down). Even corners use the outer radius r1, odd ones the inner radius
        // r0. For 5 points that is ten corners 36 degrees apart.
        const float a = kPi * static_cast<float>(i) / static_cast<float>(points) - kPi / 2;
        const float r = i % 2 == 0 ? r1 : r0;
        pts.emplace_back(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    c.FillPolygon(pts, colour);
}

void PaintItem(SampleCanvas& c, int ox, int oy, uint32_t body, uint32_t light, const char* letter) {
    SampleCanvas s(24, 24);
    s.FillEllipse(12, 12, 10, 10, body);
    s.FillEllipse(12, 9, 7, 5, light);
    // A faint dark disc over the whole body, after the highlight, tones down both layers evenly
    // before the letter is drawn.
    s.FillEllipse(12, 12, 10, 10, Rgba(0, 0, 0, 40));
    DrawSampleText(s, letter, 12, 3, 15, Rgba(255, 255, 255), Rgba(230, 230, 230), Rgba(20, 20, 30), true);
    s.Outline(kInk);
    c.Draw(s, ox, oy);
}

}  // namespace

SampleCanvas PaintShipSheet() {
    SampleCanvas c(192, 32);
    for (int flame = 0; flame < 2; ++flame)
        for (int bank = -1; bank <= 1; ++bank) {
            // Cells run level, left, right per flame length. Example: flame 1 with bank +1 gives
            // cell 3 + 2 = 5, drawn at x = 160.
            const int cell = flame * 3 + (bank == 0 ? 0 : bank < 0 ? 1 : 2);
            PaintShip(c, static_cast<float>(cell) * 32.0f, 0, bank, flame == 1);
        }
    return c;
}

SampleCanvas PaintEnemySheet() {
    SampleCanvas c(192, 32);
    for (int f = 0; f < 2; ++f) {
        // Each enemy takes two adjacent cells: saucer at 0 and 32, dart at 64 and 96, gunship at
        // 128 and 160. Frame f picks the variant.
        PaintSaucer(c, f * 32, 0, f);
        PaintDart(c, 64 + f * 32, 0, f);
        PaintGunship(c, 128 + f * 32, 0, f);
    }
    return c;
}

SampleCanvas PaintTurretSheet() {
    SampleCanvas c(64, 32);
    for (int f = 0; f < 2; ++f) {
        // A fresh cell canvas per frame keeps each outline to its own turret. Only the centre and
        // muzzle colours differ between frames.
        SampleCanvas s(32, 32);
        s.FillPolygon({{6, 4}, {26, 4}, {30, 16}, {26, 28}, {6, 28}, {2, 16}}, Rgba(90, 95, 110));
        s.FillCircle(16, 16, 9, Rgba(140, 150, 170));
        s.FillRect(13.5f, 16, 5, 15, Rgba(60, 60, 70));  // the barrel points down (angle 0)
        s.FillCircle(16, 16, 5, f == 0 ? Rgba(200, 60, 60) : Rgba(255, 200, 90));
        s.FillCircle(16, 30, 2.2f, f == 0 ? Rgba(80, 80, 90) : Rgba(255, 240, 160));
        s.Outline(kInk);
        c.Draw(s, f * 32, 0);
    }
    return c;
}

SampleCanvas PaintBossSheet() {
    // The sheet is 128 x 128. The hull takes the top 96 rows as one cell, and the two link cells
    // sit at y = 96, leaving the rest of that row empty.
    SampleCanvas c(128, 128);
    SampleCanvas s(128, 96);
    // Hull: a wide armoured wedge pointing down at the player.
    s.FillPolygon({{8, 20}, {40, 4}, {88, 4}, {120, 20}, {112, 60}, {76, 92}, {52, 92}, {16, 60}},
                  Rgba(90, 70, 120));
    s.FillPolygon({{20, 24}, {44, 12}, {84, 12}, {108, 24}, {100, 56}, {72, 82}, {56, 82}, {28, 56}},
                  Rgba(140, 110, 180));
    // Armour plates and vents.
    for (int i = 0; i < 4; ++i)
        s.FillRect(30.0f + static_cast<float>(i) * 18.0f, 20, 12, 5, Rgba(70, 55, 95));
    s.FillPolygon({{8, 20}, {22, 26}, {24, 52}, {16, 60}}, Rgba(70, 55, 100));
    s.FillPolygon({{120, 20}, {106, 26}, {104, 52}, {112, 60}}, Rgba(70, 55, 100));
    // The core.
    s.FillGlow(64, 50, 18, Rgba(255, 120, 220), Rgba(120, 30, 90));
    s.FillCircle(64, 50, 9, Rgba(255, 230, 250));
    // Side cannons.
    s.FillRect(18, 60, 8, 18, Rgba(60, 60, 70));
    s.FillRect(102, 60, 8, 18, Rgba(60, 60, 70));
    s.FillCircle(22, 78, 3, Rgba(255, 160, 60));
    s.FillCircle(106, 78, 3, Rgba(255, 160, 60));
    s.Outline(kInk);
    c.Draw(s, 0, 0);
    // Frame 1 only brightens the link's centre. The rods above and below stay the same so links
    // can join vertically.
    for (int f = 0; f < 2; ++f) {
        SampleCanvas link(32, 32);
        link.FillCircle(16, 16, 12, Rgba(80, 70, 100));
        link.FillCircle(16, 16, 9, Rgba(150, 130, 190));
        link.FillCircle(16, 16, 4, f == 0 ? Rgba(255, 120, 220) : Rgba(255, 240, 250));
        link.FillRect(14, 0, 4, 6, Rgba(60, 60, 70));
        link.FillRect(14, 26, 4, 6, Rgba(60, 60, 70));
        link.Outline(kInk);
        c.Draw(link, f * 32, 96);
    }
    return c;
}

SampleCanvas PaintBulletSheet() {
    SampleCanvas c(128, 16);
    PaintBulletBall(c, 0, 0, Rgba(255, 60, 60), Rgba(255, 230, 230), 5.5f);
    PaintBulletBall(c, 16, 0, Rgba(70, 130, 255), Rgba(230, 240, 255), 5.5f);
    // The rice grain occupies the third cell (x 32 to 47), centred at x = 40.
    c.FillEllipse(40, 8, 3, 6.5f, Rgba(255, 210, 40));  // rice: drawn along its flight (down)
    c.FillEllipse(40, 8, 1.4f, 4, Rgba(255, 255, 220));
    // The outer and inner star share a centre. The second, smaller and paler star forms the
    // highlight in the fourth cell.
    PaintStar(c, 56, 8, 3, 7, 5, Rgba(200, 100, 255));
    PaintStar(c, 56, 8, 1.5f, 3.5f, 5, Rgba(250, 230, 255));
    PaintBulletBall(c, 64, 0, Rgba(80, 240, 110), Rgba(230, 255, 230), 3.5f);
    PaintBulletBall(c, 80, 0, Rgba(255, 150, 40), Rgba(255, 250, 200), 6.5f);
    // The ring in the seventh cell spans radii 4 to 7 around (104, 8).
    c.FillRing(104, 8, 4, 7, Rgba(240, 240, 255));
    c.FillPolygon({{120, 14}, {114, 6}, {117, 2}, {120, 5}, {123, 2}, {126, 6}}, Rgba(255, 110, 190));
    return c;
}

SampleCanvas PaintShotSheet() {
    SampleCanvas c(48, 32);
    // A 48 x 32 sheet split into three 16-wide cells centred at x = 8, 24 and 40: needle, laser
    // band with bright core, and glow spark.
    c.FillEllipse(8, 16, 3, 13, Rgba(60, 220, 255, 200));
    c.FillEllipse(8, 16, 1.5f, 11, Rgba(230, 255, 255));
    c.FillRect(20, 0, 8, 32, Rgba(180, 80, 255, 170));
    c.FillRect(22.5f, 0, 3, 32, Rgba(250, 220, 255));
    c.FillGlow(40, 16, 8, Rgba(255, 255, 230), Rgba(255, 140, 40, 0));
    return c;
}

SampleCanvas PaintExplosionSheet() {
    SampleCanvas c(384, 48);
    for (int f = 0; f < 8; ++f) {
        // t runs from 0 to 1 over the eight frames. The radius grows as 6 + 16·sqrt(t), from 6 to
        // 22, fastest early on. Alpha drops linearly from 255 to 102.
        const float t = static_cast<float>(f) / 7.0f;
        const float cx = static_cast<float>(f * 48) + 24.0f, cy = 24;
        const float r = 6 + 16 * std::sqrt(t);
        const uint32_t fade = static_cast<uint32_t>(255 * (1.0f - t * 0.6f));
        c.FillGlow(cx, cy, r, Rgba(255, 255, 200, fade), Rgba(255, 80, 20, 0));
        // The first two frames are a plain fireball. From frame 2 a ring forms at 80 to 100% of
        // the radius.
        if (f >= 2) c.FillRing(cx, cy, r * 0.8f, r, Rgba(255, 160, 60, fade));
        for (int k = 0; k < 6; ++k) {
            // Six sparks 60 degrees apart. The whole set turns 0.3 radians per frame, and each
            // spark moves outward from 40% to 90% of the radius while shrinking from 4 to 1
            // pixels.
            const float a = static_cast<float>(k) * kPi / 3 + static_cast<float>(f) * 0.3f;
            const float d = r * (0.4f + 0.5f * t);
            c.FillCircle(cx + std::cos(a) * d, cy + std::sin(a) * d, 3.0f * (1.0f - t) + 1,
                         Rgba(255, 220, 120, fade));
        }
    }
    return c;
}

SampleCanvas PaintItemSheet() {
    SampleCanvas c(120, 40);
    PaintItem(c, 0, 0, Rgba(210, 40, 40), Rgba(255, 140, 140), "P");
    PaintItem(c, 24, 0, Rgba(40, 90, 220), Rgba(140, 180, 255), "S");
    PaintItem(c, 48, 0, Rgba(30, 150, 60), Rgba(130, 230, 140), "B");
    PaintItem(c, 72, 0, Rgba(210, 160, 20), Rgba(255, 230, 120), "O");
    PaintStar(c, 108, 12, 4.5f, 10.5f, 5, Rgba(255, 230, 60));
    PaintStar(c, 108, 12, 2, 5, 5, Rgba(255, 255, 220));
    for (int f = 0; f < 2; ++f) {
        // The orb frames sit under the first two item cells, centred at x = 8 and 24, y = 32.
        // Frame 1 has the larger core.
        c.FillGlow(8.0f + static_cast<float>(f * 16), 32, 7, Rgba(255, 255, 255), Rgba(80, 200, 255, 0));
        c.FillCircle(8.0f + static_cast<float>(f * 16), 32, f == 0 ? 3.0f : 4.0f, Rgba(120, 230, 255));
    }
    return c;
}

SampleCanvas PaintSeaTiles() {
    SampleCanvas c(256, 32);
    const uint32_t deep = Rgba(18, 60, 120), water = Rgba(30, 90, 160);
    for (int t = 0; t < 8; ++t) {
        const float x0 = static_cast<float>(t) * 32.0f;
        switch (t) {
            // The three open-water tiles share one gradient. Wave and foam add pale lines on top
            // of it.
            case SeaDeep:
            case SeaWave:
            case SeaFoam:
                c.FillGradientRect(x0, 0, 32, 32, water, deep);
                if (t == SeaWave) c.Line(x0 + 6, 14, x0 + 20, 12, 1.6f, Rgba(110, 170, 230));
                if (t == SeaFoam) {
                    c.Line(x0 + 4, 8, x0 + 14, 6, 1.4f, Rgba(170, 210, 250));
                    c.Line(x0 + 16, 24, x0 + 28, 22, 1.4f, Rgba(170, 210, 250));
                }
                break;
            case SeaShallow:
                c.FillGradientRect(x0, 0, 32, 32, Rgba(60, 160, 190), Rgba(40, 130, 180));
                break;
            case SeaSand:
                c.FillRect(x0, 0, 32, 32, Rgba(220, 200, 140));
                break;
            case SeaGrass:
            case SeaTree:
                c.FillRect(x0, 0, 32, 32, Rgba(70, 150, 60));
                if (t == SeaTree) {
                    c.FillCircle(x0 + 18, 19, 9, Rgba(20, 60, 25, 120));
                    c.FillCircle(x0 + 16, 16, 9, Rgba(30, 110, 40));
                    c.FillCircle(x0 + 14, 13, 4, Rgba(90, 180, 80));
                }
                break;
            // The rock sits on the grass colour, so it meets grass tiles without a seam.
            case SeaRock:
                c.FillRect(x0, 0, 32, 32, Rgba(70, 150, 60));
                c.FillPolygon({{x0 + 4, 26}, {x0 + 10, 8}, {x0 + 20, 4}, {x0 + 29, 16}, {x0 + 26, 28}},
                              Rgba(120, 115, 110));
                c.FillPolygon({{x0 + 10, 10}, {x0 + 20, 6}, {x0 + 24, 14}, {x0 + 14, 16}},
                              Rgba(170, 165, 160));
                break;
        }
        // Speckles give every tile some grain.
        for (int i = 0; i < 10; ++i) {
            const uint32_t h = Hash(static_cast<uint32_t>(t), static_cast<uint32_t>(i));
            c.Blend(static_cast<int>(x0) + static_cast<int>(h % 32), static_cast<int>((h >> 8) % 32),
                    Rgba(255, 255, 255), 0.12f);
        }
    }
    return c;
}

SampleCanvas PaintFortressTiles() {
    SampleCanvas c(256, 32);
    const uint32_t plate = Rgba(80, 86, 96), edge = Rgba(50, 54, 62), light = Rgba(120, 128, 140);
    for (int t = 0; t < 8; ++t) {
        const float x0 = static_cast<float>(t) * 32.0f;
        // Every fortress tile starts as a bevelled plate: light line at top and left, dark line at
        // bottom and right. FortPlate falls through to default and stays that way.
        c.FillRect(x0, 0, 32, 32, plate);
        c.FillRect(x0, 0, 32, 1, light);
        c.FillRect(x0, 0, 1, 32, light);
        c.FillRect(x0, 31, 32, 1, edge);
        c.FillRect(x0 + 31, 0, 1, 32, edge);
        switch (t) {
            case FortRivets:
                for (float p : {4.0f, 27.0f})
                    for (float q : {4.0f, 27.0f}) c.FillCircle(x0 + p, q, 1.6f, light);
                break;
            case FortGrating:
                c.FillRect(x0 + 3, 3, 26, 26, Rgba(30, 32, 38));
                for (int i = 0; i < 6; ++i)
                    c.FillRect(x0 + 3, 5.0f + static_cast<float>(i) * 4.5f, 26, 1.5f, Rgba(90, 96, 106));
                break;
            case FortPipe:
                c.FillGradientRect(x0, 10, 32, 12, Rgba(150, 110, 70), Rgba(90, 60, 35));
                c.FillRect(x0 + 14, 8, 4, 16, Rgba(60, 45, 30));
                break;
            case FortLight:
                c.FillRect(x0 + 8, 8, 16, 16, Rgba(30, 32, 38));
                c.FillGlow(x0 + 16, 16, 7, Rgba(255, 250, 200), Rgba(255, 160, 40));
                break;
            case FortWall:
                c.FillGradientRect(x0, 0, 32, 32, Rgba(110, 100, 90), Rgba(70, 62, 56));
                c.FillRect(x0, 15, 32, 2, Rgba(50, 44, 40));
                c.FillRect(x0 + 15, 0, 2, 15, Rgba(50, 44, 40));
                c.FillRect(x0 + 7, 17, 2, 15, Rgba(50, 44, 40));
                c.FillRect(x0 + 23, 17, 2, 15, Rgba(50, 44, 40));
                break;
            case FortHazard: {
                // Painted on a cell of its own so the slanted stripes stop at the cell's edges.
                SampleCanvas stripes(32, 32, Rgba(40, 40, 44));
                // Stripes start two steps left of the cell. A stripe with a negative i still rises
                // into the cell from its lower-left corner: i = -2 spans x -16 at the bottom to x
                // 4 to 8 at the top.
                for (int i = -2; i < 5; ++i) {
                    const auto fi = static_cast<float>(i);
                    stripes.FillPolygon(
                        {{fi * 8.0f, 32}, {fi * 8.0f + 4, 32}, {fi * 8.0f + 20, 0}, {fi * 8.0f + 16, 0}},
                        Rgba(230, 190, 40));
                }
                c.Draw(stripes, static_cast<int>(x0), 0);
                break;
            }
            case FortPit:
                c.FillGradientRect(x0 + 2, 2, 28, 28, Rgba(10, 10, 14), Rgba(30, 30, 40));
                break;
            default:
                break;
        }
    }
    return c;
}

SampleCanvas PaintCloudTiles() {
    SampleCanvas c(256, 64);
    // Only three clouds are painted. The fourth 64-wide cell, from x = 192, is left as the
    // canvas's initial pixels.
    for (int t = 0; t < 3; ++t) {
        const float x0 = static_cast<float>(t) * 64.0f;
        for (int i = 0; i < 7; ++i) {
            // Seven glow blobs per cloud. Hash bytes choose centre x from x0 + 16 to x0 + 47, y
            // from 20 to 43, and radius from 8 to 16.
            const uint32_t h = Hash(static_cast<uint32_t>(t), static_cast<uint32_t>(i), 7);
            const float cx = x0 + 16 + static_cast<float>(h % 32),
                        cy = static_cast<float>(20 + ((h >> 8) % 24)),
                        r = static_cast<float>(8 + ((h >> 16) % 9));
            c.FillGlow(cx, cy, r, Rgba(255, 255, 255, 150), Rgba(220, 230, 255, 0));
        }
    }
    return c;
}

SampleCanvas PaintSplash(int w, int h) {
    SampleCanvas c(w, h);
    c.FillGradientRect(0, 0, static_cast<float>(w), static_cast<float>(h), Rgba(10, 20, 60),
                       Rgba(40, 90, 150));
    for (int i = 0; i < 60; ++i) {
        // Sixty fixed star points over the gradient. The low bits pick x modulo w and bits from 10
        // up pick y modulo h.
        const uint32_t r = Hash(static_cast<uint32_t>(i), 3, 11);
        c.FillCircle(static_cast<float>(r % w), static_cast<float>((r >> 10) % h), 0.8f,
                     Rgba(255, 255, 255, 180));
    }
    DrawSampleText(c, "TESSAROON", static_cast<float>(w) / 2.0f, static_cast<float>(h) * 0.22f, 40,
                   Rgba(255, 240, 150), Rgba(255, 140, 40), Rgba(30, 10, 0), true);
    DrawSampleText(c, "a sample shooter", static_cast<float>(w) / 2.0f, static_cast<float>(h) * 0.62f, 16,
                   Rgba(220, 235, 255), Rgba(160, 190, 230), Rgba(10, 10, 30), true);
    return c;
}

std::vector<uint32_t> SeaMapTiles(int w, int h) {
    // Islands as circles of grass ringed by sand and shallow water; the rest is open sea with waves.
    struct Island {
        float x, y, r;
    };
    std::vector<Island> islands;
    // One island per 11 rows from row 6, with x picked by hash and a radius of 2 to 4 tiles. A map
    // with h of 6 or less gets no islands, so best stays at 1e9 and every tile is open sea.
    for (int y = 6; y < h; y += 11) {
        const uint32_t k = Hash(static_cast<uint32_t>(y), 5);
        islands.push_back({static_cast<float>(k % static_cast<uint32_t>(w)), static_cast<float>(y),
                           2.0f + static_cast<float>((k >> 8) % 3)});
    }
    std::vector<uint32_t> tiles(static_cast<size_t>(w) * h, SeaDeep);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // best is the signed distance from the tile centre to the nearest island edge:
            // negative inside an island, positive outside.
            float best = 1e9f;
            for (const Island& i : islands) {
                const float dx = static_cast<float>(x) + 0.5f - i.x, dy = static_cast<float>(y) + 0.5f - i.y;
                best = std::min(best, std::sqrt(dx * dx + dy * dy) - i.r);
            }
            const uint32_t v = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1);
            uint32_t t;
            // The bands run from inside to outside: land deeper than 1.2 tiles, then sand up to
            // the edge, then one tile of shallows, then open sea. Example: at distance -2 a tile
            // hash of 14 gives 14 % 7 == 0, a rock.
            if (best < -1.2f)
                t = v % 7 == 0 ? SeaRock : v % 3 == 0 ? SeaTree : SeaGrass;
            else if (best < 0.0f)
                t = SeaSand;
            else if (best < 1.0f)
                t = SeaShallow;
            else
                t = v % 5 == 0 ? SeaWave : v % 11 == 0 ? SeaFoam : SeaDeep;
            // Tiles are stored row by row, so index y·w + x.
            tiles[static_cast<size_t>(y) * w + x] = t;
        }
    return tiles;
}

std::vector<uint32_t> FortressMapTiles(int w, int h) {
    std::vector<uint32_t> tiles(static_cast<size_t>(w) * h, FortPlate);
    for (int y = 0; y < h; ++y) {
        // The walls narrow and widen along the fortress.
        const int wall = 1 + static_cast<int>((Hash(static_cast<uint32_t>(y / 6), 9) % 2));
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 2);
            // Rules are applied in order and a later match overwrites an earlier one. The wall
            // check comes last, so walls always win at the edges.
            uint32_t t = v % 4 == 0 ? FortRivets : FortPlate;
            if (y % 12 == 5) t = FortPipe;
            // The lights sit on the first column inside each wall. For example, with w = 16 and
            // wall = 1 they land at x = 1 and x = 14.
            if (y % 12 == 0 && (x == wall || x == w - 1 - wall)) t = FortLight;
            // Hazard stripes cover only the columns strictly between the two light columns.
            if (y % 24 == 18 && x > wall && x < w - 1 - wall) t = FortHazard;
            if (y % 16 == 9 && (x == w / 2 || x == w / 2 - 1)) t = FortGrating;
            if (y % 20 == 13 && (x == 3 || x == w - 4)) t = FortPit;
            // Columns below wall on the left and the last wall columns on the right always become
            // wall.
            if (x < wall || x >= w - wall) t = FortWall;
            tiles[static_cast<size_t>(y) * w + x] = t;
        }
    }
    return tiles;
}
