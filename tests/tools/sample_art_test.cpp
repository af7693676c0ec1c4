// The sample game's generated pictures: the bitmap font is real text rendered through FreeType (each glyph
// cell of a letter holds ink, the space none, and two different letters differ), and the art sheets hold
// figures on transparent ground. Every sheet is also written to $TESS_BUILD_DIR/screenshots/sample_art/ so
// a person can look at it.
#include "sample_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sample_font.h"

namespace {

std::filesystem::path ArtDir() {
    const char* build = std::getenv("TESS_BUILD_DIR");
    std::filesystem::path dir =
        std::filesystem::path(build != nullptr ? build : ".") / "screenshots" / "sample_art";
    std::filesystem::create_directories(dir);
    return dir;
}

// Opaque pixels in a rectangle of the canvas.
int Ink(const SampleCanvas& c, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += (c.Get(x, y) >> 24) > 128 ? 1 : 0;
    return n;
}

std::vector<uint32_t> Cell(const SampleGlyphSheet& s, char c) {
    const int i = c - 0x20;
    const int x0 = (i % SampleGlyphSheet::kColumns) * s.CellW,
              y0 = (i / SampleGlyphSheet::kColumns) * s.CellH;
    std::vector<uint32_t> out;
    for (int y = 0; y < s.CellH; ++y)
        for (int x = 0; x < s.CellW; ++x) out.push_back(s.Canvas.Get(x0 + x, y0 + y));
    return out;
}

}  // namespace

TEST(SampleFont, GlyphsAreRealLettersFromTheSystemFont) {
    const SampleGlyphSheet sheet =
        MakeGlyphSheet(16, Rgba(255, 255, 255), Rgba(200, 220, 255), Rgba(0, 0, 0, 220));
    ASSERT_TRUE(sheet.FromFont) << "DejaVu Sans Mono (fonts-dejavu-core) is not installed";
    EXPECT_GT(sheet.CellW, 6);
    EXPECT_GT(sheet.CellH, 12);
    EXPECT_EQ(sheet.Canvas.Width(), sheet.CellW * 16);
    EXPECT_EQ(sheet.Canvas.Height(), sheet.CellH * 6);
    auto inkOf = [&](char c) {
        const int i = c - 0x20;
        return Ink(sheet.Canvas, (i % 16) * sheet.CellW, (i / 16) * sheet.CellH, sheet.CellW, sheet.CellH);
    };
    EXPECT_EQ(inkOf(' '), 0);
    for (char c : std::string("AZaz09%")) EXPECT_GT(inkOf(c), 10) << c;
    EXPECT_GT(inkOf('M'), inkOf('.'));  // the shapes differ, unlike the dots of a stand-in sheet
    EXPECT_NE(Cell(sheet, 'O'), Cell(sheet, 'Q'));
    EXPECT_NE(Cell(sheet, 'E'), Cell(sheet, 'F'));
    std::string error;
    EXPECT_TRUE(sheet.Canvas.Image().SavePNG((ArtDir() / "font16.png").string(), &error)) << error;
}

TEST(SampleArt, SheetsHoldFiguresOnTransparentGround) {
    struct Sheet {
        const char* name;
        SampleCanvas canvas;
        int cell;  // cell width of the first row
    };
    std::vector<Sheet> sheets;
    sheets.push_back({"ship", PaintShipSheet(), 32});
    sheets.push_back({"enemies", PaintEnemySheet(), 32});
    sheets.push_back({"turret", PaintTurretSheet(), 32});
    sheets.push_back({"boss", PaintBossSheet(), 128});
    sheets.push_back({"bullets", PaintBulletSheet(), 16});
    sheets.push_back({"shots", PaintShotSheet(), 16});
    sheets.push_back({"explosion", PaintExplosionSheet(), 48});
    sheets.push_back({"items", PaintItemSheet(), 24});
    sheets.push_back({"clouds", PaintCloudTiles(), 64});
    for (const Sheet& s : sheets) {
        // Every cell of the first row has a figure, and the top-left corner is see-through.
        for (int x = 0; x + s.cell <= s.canvas.Width(); x += s.cell) {
            if (std::string(s.name) == "clouds" && x >= 192) break;  // the cloud sheet's last cell is empty
            EXPECT_GT(Ink(s.canvas, x, 0, s.cell, std::min(s.cell, s.canvas.Height())), 8)
                << s.name << " x " << x;
        }
        EXPECT_EQ(s.canvas.Get(0, 0) >> 24, 0u) << s.name;
        std::string error;
        EXPECT_TRUE(s.canvas.Image().SavePNG((ArtDir() / (std::string(s.name) + ".png")).string(), &error))
            << error;
    }
    // Tile sheets are opaque throughout.
    for (auto& [name, tiles] :
         {std::pair{"sea_tiles", PaintSeaTiles()}, std::pair{"fortress_tiles", PaintFortressTiles()}}) {
        EXPECT_EQ(Ink(tiles, 0, 0, tiles.Width(), tiles.Height()), tiles.Width() * tiles.Height()) << name;
        std::string error;
        EXPECT_TRUE(tiles.Image().SavePNG((ArtDir() / (std::string(name) + ".png")).string(), &error))
            << error;
    }
}

TEST(SampleArt, MapsHaveStructure) {
    const std::vector<uint32_t> sea = SeaMapTiles(12, 64);
    ASSERT_EQ(sea.size(), 12u * 64u);
    int land = 0, water = 0;
    for (uint32_t t : sea) (t >= SeaSand ? land : water) += 1;
    EXPECT_GT(land, 20) << "no islands";
    EXPECT_GT(water, land) << "an island map is mostly sea";
    const std::vector<uint32_t> fort = FortressMapTiles(12, 64);
    for (int y = 0; y < 64; ++y) {
        EXPECT_EQ(fort[static_cast<size_t>(y) * 12], FortWall) << y;
        EXPECT_EQ(fort[static_cast<size_t>(y) * 12 + 11], FortWall) << y;
        EXPECT_NE(fort[static_cast<size_t>(y) * 12 + 5], FortWall) << y;
    }
    EXPECT_EQ(SeaMapTiles(12, 64), sea);  // the same every build
}
