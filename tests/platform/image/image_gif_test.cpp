// GIF first images on their logical screens: the screen outside the image is transparent whatever the
// background index says, an image past the screen is clipped, and damaged or claiming files give a reason.
// The files are written with giflib's encoder, then changed byte by byte where a test needs a broken one.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "support/file_bytes.h"

namespace gif_fixture {

using plat::PackRGBA;

struct GifFields {
    int screenW = 4;
    int screenH = 4;
    int background = 0;
    int transparent = -1;  // from a graphic control block; -1: none
    int left = 1;
    int top = 1;
    int width = 2;
    int height = 2;
    bool interlace = false;
    std::vector<uint8_t> lines = {};  // width x height indexes, in the order stored
    int fill = -1;                    // 0 to 3: every pixel this index, `lines` unused
    size_t commentBytes = 0;          // a comment before the image, to make the file that long
};

// The global colour table of every test file: index 0 red, 1 green, 2 blue, 3 yellow.
const GifColorType kGifTable[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
const uint32_t kGifColours[4] = {PackRGBA(255, 0, 0, 255), PackRGBA(0, 255, 0, 255), PackRGBA(0, 0, 255, 255),
                                 PackRGBA(255, 255, 0, 255)};

int GifAppend(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

std::vector<uint8_t> BuildGif(const GifFields& s) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifAppend, &error);
    EXPECT_NE(gif, nullptr) << error;
    if (gif == nullptr) return out;
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(4, kGifTable);
    EGifPutScreenDesc(gif, s.screenW, s.screenH, 2, s.background, map);
    if (s.commentBytes > 0) EGifPutComment(gif, std::string(s.commentBytes, 'c').c_str());
    if (s.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = s.transparent;
        GifByteType block[4];
        const size_t n = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), block);
    }
    EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlace, nullptr);
    std::vector<uint8_t> lines =
        s.fill >= 0 ? std::vector<uint8_t>(size_t(s.width), uint8_t(s.fill)) : s.lines;
    lines.resize(size_t(s.width) * size_t(s.fill >= 0 ? 1 : s.height), 0);
    for (int y = 0; y < s.height; ++y)
        EGifPutLine(gif, lines.data() + (s.fill >= 0 ? 0 : size_t(y) * size_t(s.width)), s.width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A GIF whose first image has the given sides and LZW data (code size 2, cut into sub-blocks), on a screen
// of its own size, with the 4-colour table: what a file claiming a size holds, whatever its data.
std::vector<uint8_t> GifWithImageData(int width, int height, const std::vector<uint8_t>& lzw) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&out](int v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    put16(width), put16(height);
    out.insert(out.end(), {0xF1, 0, 0});
    for (const GifColorType& c : kGifTable) out.insert(out.end(), {c.Red, c.Green, c.Blue});
    out.push_back(',');
    put16(0), put16(0), put16(width), put16(height);
    out.insert(out.end(), {0, 2});
    for (size_t at = 0; at < lzw.size(); at += 255) {
        const size_t n = std::min<size_t>(255, lzw.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), lzw.begin() + ptrdiff_t(at), lzw.begin() + ptrdiff_t(at + n));
    }
    out.insert(out.end(), {0, ';'});
    return out;
}

// The file with a comment of `bytes` bytes between its image and its trailer.
std::vector<uint8_t> WithCommentAtTheEnd(std::vector<uint8_t> gif, size_t bytes) {
    gif.pop_back();
    gif.insert(gif.end(), {'!', 0xFE});
    for (size_t left = bytes; left > 0;) {
        const size_t n = std::min<size_t>(255, left);
        gif.push_back(uint8_t(n));
        gif.insert(gif.end(), n, 'c');
        left -= n;
    }
    gif.insert(gif.end(), {0, ';'});
    return gif;
}

// Where each sub-block of the first image's data starts in a file built by BuildGif without a comment or
// a transparent index, and where its terminator lies (the last entry).
std::vector<size_t> GifSubBlockStarts(const std::vector<uint8_t>& gif) {
    std::vector<size_t> starts;
    size_t at = 6 + 7 + 12 + 10 + 1;  // header, screen, table, descriptor, code size
    while (at < gif.size() && gif[at] != 0) {
        starts.push_back(at);
        at += 1 + gif[at];
    }
    starts.push_back(at);
    return starts;
}

plat::Image DecodeGif(const std::vector<uint8_t>& bytes, std::string& error) {
    return plat::Image::DecodeMemory(bytes.data(), bytes.size(), &error);
}

}  // namespace gif_fixture

namespace {

using namespace gif_fixture;

TEST(ImageGifTest, FfmpegSpriteKeepsItsMarginsTransparentAndItsColours) {
    // ffmpeg's palettegen/paletteuse output: a 33x31 image at (16,10) on a 64x48 screen, background index
    // 255 (00ff00) being the transparent colour of the global table; the image's own table has 4 colours
    // with index 3 transparent. Pillow draws a red disc with a 9x9 yellow square at (28,20).
    const std::vector<uint8_t> bytes =
        testsupport::ReadBytes((std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" /
                                "image" / "gif-sprite-ffmpeg-palette.gif")
                                   .string());
    ASSERT_EQ(bytes.size(), 965u);
    std::string error;
    const plat::Image img = DecodeGif(bytes, error);
    ASSERT_EQ(img.Width(), 64) << error;
    ASSERT_EQ(img.Height(), 48);
    const uint32_t red = PackRGBA(200, 40, 40, 255), yellow = PackRGBA(250, 250, 80, 255);
    int reds = 0, yellows = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = img.GetPixel(x, y);
            const bool inImage = x >= 16 && x < 49 && y >= 10 && y < 41;
            const bool inSquare = x >= 28 && x <= 36 && y >= 20 && y <= 28;
            if (!inImage) {
                ASSERT_EQ(p, 0u) << x << "," << y;
            }
            if (inSquare) {
                ASSERT_EQ(p, yellow) << x << "," << y;
            }
            ASSERT_TRUE(p == 0 || p == red || p == yellow) << x << "," << y << ": " << std::hex << p;
            reds += p == red;
            yellows += p == yellow;
        }
    // Pillow's counts, and the disc's edges on the image's borders.
    EXPECT_EQ(reds, 722);
    EXPECT_EQ(yellows, 81);
    EXPECT_EQ(img.GetPixel(16, 25), red);
    EXPECT_EQ(img.GetPixel(48, 25), red);
    EXPECT_EQ(img.GetPixel(32, 10), red);
    EXPECT_EQ(img.GetPixel(16, 10), 0u);
}

TEST(ImageGifTest, ScreenOutsideTheImageIsTransparentWhateverTheBackgroundIndex) {
    // A 2x2 image at (1,1) on a 4x4 screen: red, green / blue, yellow.
    struct Case {
        const char* name;
        int background;
        int transparent;
    };
    const Case cases[] = {
        {"background index 0, no transparency", 0, -1},
        {"background index 2 (blue), no transparency", 2, -1},
        {"background index = transparent index", 3, 3},
        {"background index 1, transparent index 3", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes =
            BuildGif({.background = c.background, .transparent = c.transparent, .lines = {0, 1, 2, 3}});
        std::string error;
        const plat::Image img = DecodeGif(bytes, error);
        ASSERT_EQ(img.Width(), 4) << error;
        ASSERT_EQ(img.Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool inImage = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                const int index = inImage ? (y - 1) * 2 + (x - 1) : -1;
                const uint32_t want = !inImage || index == c.transparent ? 0u : kGifColours[index];
                EXPECT_EQ(img.GetPixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(ImageGifTest, ImagePastTheScreenIsClippedAndInterlacedRowsFindTheirPlace) {
    // A 3x3 image at (2,1) on a 4x3 screen: its right column and bottom row fall outside.
    std::string error;
    const plat::Image clipped = DecodeGif(BuildGif({.screenW = 4,
                                                    .screenH = 3,
                                                    .left = 2,
                                                    .top = 1,
                                                    .width = 3,
                                                    .height = 3,
                                                    .lines = {0, 1, 2, 3, 0, 1, 2, 3, 0}}),
                                          error);
    ASSERT_EQ(clipped.Width(), 4) << error;
    ASSERT_EQ(clipped.Height(), 3);
    const uint32_t want[3][4] = {
        {0, 0, 0, 0}, {0, 0, kGifColours[0], kGifColours[1]}, {0, 0, kGifColours[3], kGifColours[0]}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(clipped.GetPixel(x, y), want[y][x]) << x << "," << y;

    // An interlaced 1x10 image stores rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9; row r has index r
    // % 4.
    const int stored[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    GifFields fields{
        .screenW = 1, .screenH = 10, .left = 0, .top = 0, .width = 1, .height = 10, .interlace = true};
    for (int row : stored) fields.lines.push_back(uint8_t(row % 4));
    const plat::Image interlaced = DecodeGif(BuildGif(fields), error);
    ASSERT_EQ(interlaced.Height(), 10) << error;
    for (int y = 0; y < 10; ++y) EXPECT_EQ(interlaced.GetPixel(0, y), kGifColours[y % 4]) << y;
}

TEST(ImageGifTest, DamagedOrClaimingFilesGiveAReasonBeforeThePictureTakesMemory) {
    const std::vector<uint8_t> good = BuildGif({.lines = {0, 1, 2, 3}});
    auto withScreen = [](std::vector<uint8_t> b, int w, int h) {
        b[6] = uint8_t(w), b[7] = uint8_t(w >> 8), b[8] = uint8_t(h), b[9] = uint8_t(h >> 8);
        return b;
    };
    // Where the image descriptor starts: after the header, screen and 4-colour table, at the ','.
    const size_t imageAt = 6 + 7 + 12;
    ASSERT_EQ(good[imageAt], ',');
    std::vector<uint8_t> codeSize13 = good;
    codeSize13[imageAt + 10] = 13;
    std::vector<uint8_t> cutInData = good;
    cutInData.resize(imageAt + 12);
    // The image's own sides changed to 8192 x 8192 on the 4 x 4 screen, in a file of 16 KB.
    GifFields big{.lines = {0, 1, 2, 3}, .commentBytes = 16 * 1024};
    std::vector<uint8_t> bigImage = BuildGif(big);
    const size_t bigImageAt = bigImage.size() - (good.size() - imageAt);
    ASSERT_EQ(bigImage[bigImageAt], ',');
    bigImage[bigImageAt + 5] = 0, bigImage[bigImageAt + 6] = 0x20, bigImage[bigImageAt + 7] = 0,
                          bigImage[bigImageAt + 8] = 0x20;
    std::vector<uint8_t> hugeImageSmallScreen = good;
    hugeImageSmallScreen[imageAt + 5] = 0xFF, hugeImageSmallScreen[imageAt + 6] = 0xFF;
    hugeImageSmallScreen[imageAt + 7] = 0xFF, hugeImageSmallScreen[imageAt + 8] = 0xFF;
    std::vector<uint8_t> noImage(good.begin(), good.begin() + imageAt);
    noImage.push_back(';');
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    const Case cases[] = {
        {"signature alone", {'G', 'I', 'F', '8', '9', 'a'}, "cut short"},
        {"cut inside the colour table", std::vector<uint8_t>(good.begin(), good.begin() + 17), "cut short"},
        {"cut inside the image data", cutInData, "cut short"},
        {"LZW code size 13", codeSize13, "code size 13"},
        {"no image", noImage, "no image"},
        // 8192 x 8192 is 64 Mi pixels; 16 KB of LZW data holds at most 2731 pixels a byte (44.7 Mi).
        {"16 KB screen claiming 8192 x 8192", withScreen(BuildGif(big), 8192, 8192), "bytes can hold"},
        {"16 KB image claiming 8192 x 8192 on a 4 x 4 screen", bigImage, "bytes can hold"},
        {"65535 x 65535 image on a 4 x 4 screen", hugeImageSmallScreen, "bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeGif(c.bytes, error);
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ImageGifTest, ScreenAndImageAreBoundByTheImageDataNotByCommentsOrJunk) {
    // 8192 x 8192 is 64 Mi pixels: 24,572 bytes of LZW data could hold them at most, and the screen's
    // colours and the image's indexes would take 320 MiB, over the 256 MiB a decode may take. 4096 x 8192
    // fits that, and the 13 KB of junk that claims it is refused at its first code.
    const GifFields onePixel{.screenW = 8192, .screenH = 8192, .left = 0, .top = 0, .width = 1, .height = 1};
    GifFields commentFirst = onePixel;
    commentFirst.commentBytes = 25 * 1024;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    const Case cases[] = {
        {"1 pixel on an 8192 x 8192 screen, a 25 KB comment before it", BuildGif(commentFirst),
         "bytes can hold"},
        {"1 pixel on an 8192 x 8192 screen, a 25 KB comment after it",
         WithCommentAtTheEnd(BuildGif(onePixel), 25 * 1024), "bytes can hold"},
        {"26 KB of junk claiming 8192 x 8192",
         GifWithImageData(8192, 8192, std::vector<uint8_t>(26 * 1024, 0xFF)), "more than the limit"},
        {"13 KB of junk claiming 4096 x 8192",
         GifWithImageData(4096, 8192, std::vector<uint8_t>(13 * 1024, 0xFF)), "undecodable GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeGif(c.bytes, error);
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ImageGifTest, FirstImageASpriteOnAGameScreenShowsWhateverItsDataHolds) {
    // Animation tools write a first image of a small sprite on the whole screen, later frames drawing the
    // rest: a screen up to 4096x4096 pixels is allowed whatever the image data holds, and the sprite
    // shows where the descriptor places it. A larger screen is bounded by the data again.
    struct Case {
        const char* name;
        int screenW, screenH, left, top;
        const char* why;  // nullptr: shows
    };
    const Case cases[] = {
        {"2x2 sprite at (600,300) on 1280x720", 1280, 720, 600, 300, nullptr},
        {"2x2 sprite in the far corner of 4096x4096", 4096, 4096, 4094, 4094, nullptr},
        {"2x2 sprite on 16384x1024, as many pixels", 16384, 1024, 5, 5, nullptr},
        {"2x2 sprite on 4097x4096", 4097, 4096, 0, 0, "bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeGif(BuildGif({.screenW = c.screenW,
                                                    .screenH = c.screenH,
                                                    .left = c.left,
                                                    .top = c.top,
                                                    .lines = {0, 1, 2, 3}}),
                                          error);
        if (c.why != nullptr) {
            EXPECT_TRUE(img.IsEmpty());
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(img.Width(), c.screenW) << error;
        ASSERT_EQ(img.Height(), c.screenH);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(img.GetPixel(c.left + i % 2, c.top + i / 2), kGifColours[i]) << i;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.left - 1, c.top},
                                   std::pair{c.left + 2, c.top + 1}, std::pair{c.screenW - 1, c.screenH - 1}})
            if (x < c.left || y < c.top || x >= c.left + 2 || y >= c.top + 2) {
                EXPECT_EQ(img.GetPixel(x, y), 0u) << x << "," << y;
            }
    }
}

TEST(ImageGifTest, FlatPictureOf4096SquareDecodesFromItsFewKilobytes) {
    // giflib's encoder, like ImageMagick's, restarts its dictionary when it is full: about 1,450 pixels a
    // byte for one colour.
    const std::vector<uint8_t> bytes = BuildGif(
        {.screenW = 4096, .screenH = 4096, .left = 0, .top = 0, .width = 4096, .height = 4096, .fill = 2});
    EXPECT_LT(bytes.size(), 12u * 1024);
    std::string error;
    const plat::Image img = DecodeGif(bytes, error);
    ASSERT_EQ(img.Width(), 4096) << error;
    ASSERT_EQ(img.Height(), 4096);
    for (const int at : {0, 4095, 2048})
        for (const int y : {0, 2047, 4095}) EXPECT_EQ(img.GetPixel(at, y), kGifColours[2]) << at << "," << y;
}

TEST(ImageGifTest, FileEndingInsideItsImageShowsWhenEveryPixelIsThere) {
    // ImageMagick's interlaced 67 x 45 picture without its last 2 bytes (block terminator and trailer):
    // the same picture as with them.
    std::vector<uint8_t> real =
        testsupport::ReadBytes((std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" /
                                "image" / "gif-without-terminator-and-trailer.gif")
                                   .string());
    ASSERT_EQ(real.size(), 4002u);
    std::string error;
    const plat::Image cut = DecodeGif(real, error);
    ASSERT_EQ(cut.Width(), 67) << error;
    ASSERT_EQ(cut.Height(), 45);
    real.insert(real.end(), {0, ';'});
    const plat::Image whole = DecodeGif(real, error);
    ASSERT_EQ(whole.Width(), 67) << error;
    EXPECT_EQ(std::memcmp(cut.Pixels(), whole.Pixels(), cut.PixelCount() * 4), 0);

    // A 64 x 64 interlaced picture of many sub-blocks, cut at the end and inside its data.
    GifFields fields{
        .screenW = 64, .screenH = 64, .left = 0, .top = 0, .width = 64, .height = 64, .interlace = true};
    for (uint32_t i = 0, v = 1; i < 64 * 64; ++i)
        fields.lines.push_back(uint8_t((v = v * 1103515245u + 12345u) >> 29 & 3));
    const std::vector<uint8_t> gif = BuildGif(fields);
    const std::vector<size_t> blocks = GifSubBlockStarts(gif);
    ASSERT_GT(blocks.size(), 4u);
    ASSERT_EQ(blocks.back(), gif.size() - 2);
    const plat::Image full = DecodeGif(gif, error);
    ASSERT_EQ(full.Width(), 64) << error;
    struct Case {
        const char* name;
        size_t keep;      // bytes of the file kept
        const char* why;  // nullptr: the whole picture shows
    };
    const Case cases[] = {
        {"without the trailer", gif.size() - 1, nullptr},
        {"without the block terminator and the trailer", gif.size() - 2, nullptr},
        {"without the last sub-block", blocks[blocks.size() - 2], "cut short"},
        {"inside the last sub-block but one", blocks[blocks.size() - 2] - 10, "cut short"},
        {"after half the data", blocks[blocks.size() / 2], "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Image img =
            DecodeGif(std::vector<uint8_t>(gif.begin(), gif.begin() + ptrdiff_t(c.keep)), error);
        if (c.why == nullptr) {
            ASSERT_EQ(img.Width(), 64) << error;
            EXPECT_EQ(std::memcmp(img.Pixels(), full.Pixels(), full.PixelCount() * 4), 0);
        } else {
            EXPECT_TRUE(img.IsEmpty());
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
}

TEST(ImageGifTest, ScreenSideOfZeroTakesTheImagesFarEdge) {
    // A 2x2 image (red, green / blue, yellow); the screen around it stays transparent.
    struct Case {
        const char* name;
        int screenW, screenH, left, top;
        int wantW, wantH;
    };
    const Case cases[] = {
        {"0 x 0 screen, image at (0,0)", 0, 0, 0, 0, 2, 2},
        {"0 x 0 screen, image at (1,1)", 0, 0, 1, 1, 3, 3},
        {"4 x 0 screen, image at (1,1)", 4, 0, 1, 1, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeGif(BuildGif({.screenW = c.screenW,
                                                    .screenH = c.screenH,
                                                    .left = c.left,
                                                    .top = c.top,
                                                    .lines = {0, 1, 2, 3}}),
                                          error);
        ASSERT_EQ(img.Width(), c.wantW) << error;
        ASSERT_EQ(img.Height(), c.wantH);
        for (int y = 0; y < c.wantH; ++y)
            for (int x = 0; x < c.wantW; ++x) {
                const int ix = x - c.left, iy = y - c.top;
                const bool inImage = ix >= 0 && ix < 2 && iy >= 0 && iy < 2;
                EXPECT_EQ(img.GetPixel(x, y), inImage ? kGifColours[iy * 2 + ix] : 0u) << x << "," << y;
            }
    }
}

}  // namespace
