// The sample game's first stage drawn headless through the real frame path (GameStep into the play-field
// render target), read back and compared with the picture its scroll map should give at the main
// controller's position. The picture is also written to $TESS_BUILD_DIR/screenshots/stage1.png so a
// person can look at it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "platform/image/image.h"
#include "platform/render/render_texture.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "sample_game_records.h"
#include "support/gl_fixture.h"
#include "support/wait_until.h"

namespace {

// A file of the mounted package, decoded as an image (empty when it is missing or does not decode).
plat::Image LoadImage(KT_PACK& pack, const std::string& name) {
    KT_PACK_DATA data;
    const int32_t id = pack.Load(name, &data);
    testsupport::WaitUntil([&] { return pack.IsDone(id); });
    if (!pack.IsDone(id) || data == nullptr || data->Failed || data->Bytes.empty()) return {};
    return plat::Image::DecodeMemory(data->Bytes.data(), data->Bytes.size());
}

int64_t Mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

int64_t FloorDiv(int64_t a, int64_t m) {
    return (a - Mod(a, m)) / m;
}

// The field picture one tile layer gives at scroll position (sx, sy), over a black field: each pixel the
// texel of the tile under it (wrapped map, every tile from bank `sheet`).
plat::Image ExpectedField(const KT_SCROLL& map, const plat::Image& sheet, int32_t sx, int32_t sy, int w,
                          int h) {
    plat::Image out(w, h, 0xFF000000u);
    const int64_t tw = map.TIPSIZEX, th = map.TIPSIZEY;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int64_t mx = int64_t(sx) + x, my = int64_t(sy) + y;
            const auto column = static_cast<int32_t>(Mod(FloorDiv(mx, tw), map.SIZEX));
            const auto row = static_cast<int32_t>(Mod(FloorDiv(my, th), map.SIZEY));
            const KT_SCROLL_TIP tip = map.TileAt(column, row);
            if (!tip.Present()) continue;
            const int u = static_cast<int>(tip.Column() * tw + Mod(mx, tw));
            const int v = static_cast<int>(tip.Row() * th + Mod(my, th));
            out.SetPixel(x, y, sheet.GetPixel(u, v) | 0xFF000000u);
        }
    return out;
}

struct Comparison {
    int64_t mismatched = 0;
    int64_t total = 0;
    std::string firstMismatch;
};

Comparison Compare(const plat::Image& actual, const plat::Image& expected) {
    Comparison c;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            ++c.total;
            const uint32_t a = actual.GetPixel(x, y), e = expected.GetPixel(x, y);
            if (tess::test::ColorNear(a, e, 2)) continue;
            if (c.mismatched++ == 0)
                c.firstMismatch = "(" + std::to_string(x) + "," + std::to_string(y) + ") drawn " +
                                  tess::test::ColorText(a) + " expected " + tess::test::ColorText(e);
        }
    return c;
}

class SampleStageScreenshot : public tess::test::SampleGameGlTest {};

}  // namespace

TEST_F(SampleStageScreenshot, FirstStageShowsItsScrollingSea) {
    KT_STAGE* stage = StartGameStage(0);
    ASSERT_NE(stage, nullptr);
    HN_WORLD* w = Game().w;
    KT_PROJECT& project = *Game().project;
    KT_DEVICE& device = *Game().device;
    std::string error;
    ASSERT_TRUE(device.pRenderTarget);
    ASSERT_NE(w->MainLayer, nullptr);
    const HN_SCROLL* sea = w->MainLayer->pScroll;
    ASSERT_NE(sea, nullptr);
    ASSERT_NE(sea->Map, nullptr);
    const KT_SCROLL& map = *sea->Map;
    ASSERT_TRUE(w->MainLayer->WRAPAROUND);
    EXPECT_EQ(w->MainLayer->DRAWFUNC, 0);  // opaque: the texels land as they are
    // The sea alone: the clouds drifting over it are another layer, hidden here.
    for (const auto& layer : stage->Layers)
        if (layer.get() != w->MainLayer && layer->pScroll != nullptr) layer->pScroll->Visible = 0;
    const plat::Image sheet = LoadImage(Game().pack, map.Banks[0]->IMAGENAME);
    ASSERT_FALSE(sheet.IsEmpty()) << map.Banks[0]->IMAGENAME;
    const float startY = sea->Y;

    // One second of game time, before the first enemy comes in: the sea alone.
    constexpr int kSteps = 60;
    for (int i = 0; i < kSteps; ++i) GameStep(w, device, true);
    ASSERT_EQ(w->FrameCount, kSteps);
    EXPECT_FLOAT_EQ(sea->Y, startY - kSteps * sea->SpeedY);
    const plat::Image shot = device.pRenderTarget->ReadPixels();
    ASSERT_EQ(shot.Width(), project.PLAYW);
    ASSERT_EQ(shot.Height(), project.PLAYH);

    const std::filesystem::path out = ScreenshotDir();
    EXPECT_TRUE(shot.SavePNG((out / "stage1.png").string(), &error)) << error;

    // Not blank: no black left, and the sea's colours (water, waves, islands) show.
    std::set<uint32_t> colours;
    int64_t black = 0;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
            const uint32_t p = shot.GetPixel(x, y);
            colours.insert(p);
            if ((p & 0xFFFFFFu) == 0) ++black;
        }
    EXPECT_EQ(black, 0);
    EXPECT_GE(colours.size(), 2u);

    // A few points by hand, then the whole field against the map at the controller's position.
    const auto sx = static_cast<int32_t>(sea->X), sy = static_cast<int32_t>(sea->Y);
    const plat::Image expected = ExpectedField(map, sheet, sx, sy, shot.Width(), shot.Height());
    std::set<uint32_t> sampledColours;
    for (int y = 5; y < shot.Height(); y += 73)
        for (int x = 3; x < shot.Width(); x += 61) {
            EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(x, y), expected.GetPixel(x, y), 2))
                << "(" << x << "," << y << ") drawn " << tess::test::ColorText(shot.GetPixel(x, y))
                << " expected " << tess::test::ColorText(expected.GetPixel(x, y));
            sampledColours.insert(expected.GetPixel(x, y));
        }
    EXPECT_GE(sampledColours.size(), 2u);  // the points tell water from waves and islands
    const Comparison first = Compare(shot, expected);
    EXPECT_EQ(first.mismatched, 0) << "of " << first.total << "; first " << first.firstMismatch;

    // Ten steps later the sea has moved on by ten pixels and still matches.
    for (int i = 0; i < 10; ++i) GameStep(w, device, true);
    const plat::Image later = device.pRenderTarget->ReadPixels();
    const Comparison moved =
        Compare(later, ExpectedField(map, sheet, static_cast<int32_t>(sea->X), static_cast<int32_t>(sea->Y),
                                     later.Width(), later.Height()));
    EXPECT_EQ(moved.mismatched, 0) << "of " << moved.total << "; first " << moved.firstMismatch;
    EXPECT_GT(Compare(later, shot).mismatched, 0);  // the picture did change
}
