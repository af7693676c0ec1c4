// CMYK and YCCK JPEGs decode to RGB as ImageMagick reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/image/jpeg_test_util.h"
#include "platform/render/color.h"

namespace {

using plat::Image;
using plat::PackRGBA;

enum class InkFile { AdobeCmyk, PlainCmyk, AdobeYcck };

struct Inks {
    uint8_t c, m, y, k;
};

// A flat picture of four stored ink samples, written by the system libjpeg: with Adobe's marker (as
// Photoshop and ImageMagick write), without it, or as YCCK (which needs the marker).
std::vector<uint8_t> EncodeInkJpeg(InkFile kind, int w, int h, Inks inks) {
    return jpegtest::EncodeFlatJpeg(w, h, JCS_CMYK, {inks.c, inks.m, inks.y, inks.k}, 100,
                                    [kind](jpeg_compress_struct& info) {
                                        if (kind == InkFile::AdobeYcck) jpeg_set_colorspace(&info, JCS_YCCK);
                                        if (kind == InkFile::PlainCmyk) info.write_Adobe_marker = FALSE;
                                    });
}

TEST(ImageJpegTest, InkJpegsDecodeToRgbAsImageMagickReadsThem) {
    // The stored samples are inverted inks (255 is none), marker or not; each colour is its sample times
    // the black sample / 255. The expected colours are ImageMagick's for the same files.
    struct Colour {
        Inks stored;
        uint32_t rgba;
    };
    const Colour colours[] = {
        {{200, 100, 50, 220}, PackRGBA(173, 86, 43, 255)},
        {{30, 240, 128, 90}, PackRGBA(11, 85, 45, 255)},
        {{255, 255, 255, 255}, PackRGBA(255, 255, 255, 255)},
    };
    const std::pair<InkFile, const char*> kinds[] = {
        {InkFile::AdobeCmyk, "CMYK with Adobe's marker"},
        {InkFile::PlainCmyk, "CMYK without a marker"},
        {InkFile::AdobeYcck, "YCCK"},
    };
    for (const auto& [kind, name] : kinds) {
        for (const Colour& colour : colours) {
            SCOPED_TRACE(std::string(name) + ", expected rgba " + std::to_string(colour.rgba & 0xFF) + "," +
                         std::to_string(colour.rgba >> 8 & 0xFF) + "," +
                         std::to_string(colour.rgba >> 16 & 0xFF));
            const std::vector<uint8_t> jpeg = EncodeInkJpeg(kind, 13, 7, colour.stored);
            std::string error;
            const Image img = Image::DecodeMemory(jpeg.data(), jpeg.size(), &error);
            ASSERT_EQ(img.Width(), 13) << error;
            ASSERT_EQ(img.Height(), 7);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{12, 6}}) {
                const uint32_t p = img.GetPixel(x, y);
                for (int shift = 0; shift < 24; shift += 8)
                    EXPECT_NEAR(int(p >> shift & 0xFF), int(colour.rgba >> shift & 0xFF), 2)
                        << "channel " << shift / 8;
                EXPECT_EQ(p >> 24, 255u);
            }
        }
    }
}

}  // namespace
