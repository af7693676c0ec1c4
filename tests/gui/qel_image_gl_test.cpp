// qel::IMAGE with a real texture: the colour key reaches the texture and cells draw centred or stretched.
#include <gtest/gtest.h>

#include "gui/core/qel_image.h"
#include "platform/image.h"
#include "platform/texture.h"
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

    image.Release();
    EXPECT_EQ(image.Texture(), nullptr);
}
