// qel::IMAGE with a real texture: the colour key reaches the texture and cells draw centred or stretched.
#include <gtest/gtest.h>

#include "gui/core/qel_image.h"
#include "platform/image/image.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"

namespace {

class QelImageGl : public tess::test::GlFixture {};

}  // namespace

TEST_F(QelImageGl, LoadKeysThenDrawsCells) {
    // Left half red, right half opaque magenta (the key).
    plat::Image source(48, 24, 0xFFFF00FFu);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) source.SetPixel(x, y, 0xFF0000FFu);
    const std::vector<uint8_t> png = source.EncodePNG();
    qel::IMAGE image;
    image.SourceKind = qel::IMAGE::SOURCE_MEMORY;
    image.pMemory = png.data();
    image.MemorySize = static_cast<uint32_t>(png.size());
    image.ColorKey = 0xFFFF00FFu;
    image.Cells = {{0, 0, 24, 24}, {24, 0, 24, 24}};
    image.Load();
    ASSERT_NE(image.Texture(), nullptr);
    EXPECT_EQ(image.Width, 48);
    EXPECT_EQ(image.Height, 24);

    Renderer().Clear(plat::ColorF(0, 0, 0, 1));
    image.DrawCell(100, 100, 0, 0);   // 24 x 24 centred at (100, 100)
    image.DrawCell(200, 100, 1, 0);   // the keyed cell: transparent, the background stays
    image.DrawCell(300, 100, 0, 48);  // stretched to 48 x 48
    image.DrawCell(400, 100, 2, 0);   // no such cell: nothing
    const plat::Image shot = Read();
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(100, 100), 0xFF0000FFu));
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(89, 89), 0xFF0000FFu));
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(86, 100), 0xFF000000u));
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(200, 100), 0xFF000000u));
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(278, 100), 0xFF0000FFu));
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(274, 100), 0xFF000000u));
    EXPECT_TRUE(tess::test::ColorNear(shot.GetPixel(400, 100), 0xFF000000u));

    image.Release();
    EXPECT_EQ(image.Texture(), nullptr);
}
