#include "gui/core/qel_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace {

std::vector<uint8_t> Pixels(std::initializer_list<uint32_t> rgba) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : rgba)
        for (int c = 0; c < 4; ++c) bytes.push_back(static_cast<uint8_t>(v >> (8 * c)));
    return bytes;
}

}  // namespace

TEST(QelObject, ImageReportsItsOwnClassNameAndTagZero) {
    qel::IMAGE image;
    EXPECT_EQ(image.ClassName(), "IMAGE");
    EXPECT_EQ(image.Tag, 0);
    qel::OBJECT object;
    EXPECT_EQ(object.ClassName(), "OBJECT");
    EXPECT_EQ(qel::IMAGES().ClassName(), "IMAGES");
    EXPECT_EQ(image.Width, 16);
    EXPECT_EQ(image.Height, 16);
    EXPECT_EQ(image.ColorKey, 0u);
}

TEST(QelImage, ColorKeyTable) {
    // Key and pixel values are 32-bit with red in the low byte.
    struct CASE {
        uint32_t key, pixel;
        bool keyed;
    };
    const CASE cases[] = {
        {0xFFFF00FFu, 0xFFFF00FFu, true},   // opaque magenta
        {0xFFFF00FFu, 0xFEFF00FFu, false},  // magenta with alpha 254 stays
        {0xFFFF00FFu, 0xFFFF01FFu, false},  // one green step off stays: no tolerance
        {0u, 0x00000000u, false},           // key 0 keys nothing, not even transparent black
        {0u, 0xFFFF00FFu, false},          {0xFF000000u, 0xFF000000u, true},  // opaque black
    };
    for (const CASE& c : cases) {
        std::vector<uint8_t> bytes = Pixels({c.pixel, 0x12345678u});
        qel::IMAGE::ExecColorKey(bytes, c.key);
        uint32_t first, second;
        std::memcpy(&first, bytes.data(), 4);
        std::memcpy(&second, bytes.data() + 4, 4);
        EXPECT_EQ(first, c.keyed ? 0u : c.pixel) << std::hex << c.key << " " << c.pixel;
        EXPECT_EQ(second, 0x12345678u);
    }
    // The byte order is fixed: bytes R, G, B, A from the lowest address.
    std::vector<uint8_t> magenta = {255, 0, 255, 255, 255, 0, 255, 254};
    qel::IMAGE::ExecColorKey(magenta, 0xFFFF00FFu);
    EXPECT_EQ(magenta, (std::vector<uint8_t>{0, 0, 0, 0, 255, 0, 255, 254}));
    // A trailing partial pixel is left alone.
    std::vector<uint8_t> partial = {255, 0, 255};
    qel::IMAGE::ExecColorKey(partial, 0xFFFF00FFu);
    EXPECT_EQ(partial.size(), 3u);
}

TEST(QelImage, LoadWithoutTextureDecodesMemoryAndAppliesTheKey) {
    plat::Image source(4, 2, 0xFFFF00FFu);
    source.SetPixel(0, 0, 0xFF00FF00u);
    const std::vector<uint8_t> png = source.EncodePNG();
    qel::IMAGE image;
    image.SourceKind = qel::IMAGE::SOURCE_MEMORY;
    image.pMemory = png.data();
    image.MemorySize = static_cast<uint32_t>(png.size());
    image.ColorKey = 0xFFFF00FFu;
    image.LoadWithoutTexture();
    EXPECT_EQ(image.Width, 4);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.Texture(), nullptr);

    qel::IMAGE broken;
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    broken.SourceKind = qel::IMAGE::SOURCE_MEMORY;
    broken.pMemory = junk;
    broken.MemorySize = 5;
    broken.LoadWithoutTexture();
    EXPECT_EQ(broken.Width, 0);
    EXPECT_EQ(broken.Height, 0);
    EXPECT_FALSE(broken.LoadError.empty());  // the decoder's reason is kept for the owner's log line
    EXPECT_TRUE(image.LoadError.empty());
    broken.pMemory = png.data();  // a load that works forgets the old reason
    broken.MemorySize = static_cast<uint32_t>(png.size());
    broken.LoadWithoutTexture();
    EXPECT_TRUE(broken.LoadError.empty()) << broken.LoadError;

    qel::IMAGE missing;
    missing.SourceKind = qel::IMAGE::SOURCE_FILE;
    missing.Path = "/nonexistent/dir/picture.png";
    missing.LoadWithoutTexture();
    EXPECT_NE(missing.LoadError.find("/nonexistent/dir/picture.png"), std::string::npos) << missing.LoadError;

    qel::IMAGE none;  // source kind 0 loads nothing and keeps the defaults
    none.LoadWithoutTexture();
    EXPECT_EQ(none.Width, 16);
    EXPECT_TRUE(none.LoadError.empty());
}
