// CMYK and YCCK JPEGs decode to RGB as ImageMagick reads them; a file is decoded only as far as its scan
// data can fill the picture, and one whose data ends before its last block is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/image.h"
#include "platform/image/jpeg_layout.h"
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

// Where the marker 0xFF `code` first stands at or after `from`, or 0. Coded data stuffs every 0xFF it holds
// with 0x00, so a plain search finds only markers.
size_t JpegMarkerAt(const std::vector<uint8_t>& jpeg, uint8_t code, size_t from = 2) {
    for (size_t at = from; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == code) return at;
    return 0;
}

size_t JpegLastMarkerAt(const std::vector<uint8_t>& jpeg, uint8_t code) {
    size_t last = 0;
    for (size_t at = JpegMarkerAt(jpeg, code); at != 0; at = JpegMarkerAt(jpeg, code, at + 2)) last = at;
    return last;
}

// The file with the size in its frame header (baseline or progressive) replaced.
std::vector<uint8_t> JpegClaiming(std::vector<uint8_t> jpeg, int w, int h) {
    size_t sof = JpegMarkerAt(jpeg, 0xC0);
    if (sof == 0) sof = JpegMarkerAt(jpeg, 0xC2);
    EXPECT_NE(sof, 0u);
    jpeg[sof + 5] = uint8_t(h >> 8), jpeg[sof + 6] = uint8_t(h);
    jpeg[sof + 7] = uint8_t(w >> 8), jpeg[sof + 8] = uint8_t(w);
    return jpeg;
}

std::vector<uint8_t> JpegPrefix(const std::vector<uint8_t>& jpeg, size_t size) {
    return std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(size));
}

uint8_t JpegDetail(int x, int y, int c) {
    return uint8_t((x * 37 + y * 11 + c * 80) ^ (x * y));
}

void ProgressiveScans(jpeg_compress_struct& info) {
    jpeg_simple_progression(&info);
}

std::vector<uint8_t> JpegOfDetail(int w, int h, bool progressive) {
    return jpegtest::EncodeJpeg(
        w, h, JCS_RGB, 3, JpegDetail, 90,
        progressive ? ProgressiveScans : std::function<void(jpeg_compress_struct&)>{});
}

struct JpegRefusal {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
};

void ExpectJpegRefused(const JpegRefusal& c) {
    SCOPED_TRACE(c.name);
    std::string error;
    const Image img = Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
}

TEST(ImageJpegTest, FilesClaimingMoreBlocksThanTheirScanDataHoldAreRefused) {
    const std::vector<uint8_t> baseline = JpegOfDetail(16, 16, false),
                               progressive = JpegOfDetail(16, 16, true);
    auto zeroPadded = [](std::vector<uint8_t> jpeg) {
        jpeg.resize(17000, 0);
        return jpeg;
    };
    // Zeros in place of the coded data of a one-scan grey file: they decode as valid codes until they run
    // out.
    const std::vector<uint8_t> grey = jpegtest::EncodeFlatJpeg(16, 16, JCS_GRAYSCALE, {100}, 75);
    auto zeroScan = [&grey](size_t size) {
        std::vector<uint8_t> jpeg = JpegPrefix(grey, grey.size() - 2);  // the end marker follows the zeros
        jpeg.resize(size - 2, 0);
        jpeg.insert(jpeg.end(), {0xFF, 0xD9});
        return jpeg;
    };
    const std::vector<uint8_t> real = JpegOfDetail(67, 45, true);
    const size_t firstScan = JpegMarkerAt(real, 0xDA);
    ASSERT_NE(firstScan, 0u);
    const JpegRefusal cases[] = {
        {"progressive 16x16 claiming 8192x8192, zeros after it",
         zeroPadded(JpegClaiming(progressive, 8192, 8192)), "can hold"},
        {"baseline 16x16 claiming 8192x8192, zeros after it", zeroPadded(JpegClaiming(baseline, 8192, 8192)),
         "can hold"},
        {"progressive 16x16 claiming 2880x2880", JpegClaiming(progressive, 2880, 2880), "can hold"},
        {"grey 16x16 claiming 8192x8192, zeros as its scan data", JpegClaiming(zeroScan(17000), 8192, 8192),
         "can hold"},
        // Within the bound (15,625 blocks for about 2,000 bytes), so it is decoded until its zeros run out.
        {"grey 16x16 claiming 1000x1000, zeros as its scan data", JpegClaiming(zeroScan(2300), 1000, 1000),
         "cut short"},
        {"the headers of a real progressive file, no scan data",
         JpegPrefix(real, firstScan + 2 + (size_t(real[firstScan + 2]) << 8 | real[firstScan + 3])),
         "the 0 bytes of JPEG scan 1"},
    };
    for (const JpegRefusal& c : cases) ExpectJpegRefused(c);
}

TEST(ImageJpegTest, FlatPicturesDecodeAtAnySizeTheirScansHold) {
    // A flat picture spends about a bit a block on its DC values: libjpeg's progressive scan with
    // optimised tables spends exactly one, the least any file can. The bits a block do not depend on the
    // size: 1024x1024 stands for the 4096x4096 pictures that programs write the same way.
    auto optimised = [](jpeg_compress_struct& info) { info.optimize_coding = TRUE; };
    auto progressiveOptimised = [](jpeg_compress_struct& info) {
        jpeg_simple_progression(&info);
        info.optimize_coding = TRUE;
    };
    constexpr int kSide = 1024;
    const std::pair<const char*, jpegtest::JpegSettings> kinds[] = {
        {"baseline", {}},
        {"baseline, optimised tables", optimised},
        {"progressive", ProgressiveScans},
        {"progressive, optimised tables", progressiveOptimised},
    };
    for (const auto& [name, configure] : kinds) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> jpeg =
            jpegtest::EncodeFlatJpeg(kSide, kSide, JCS_GRAYSCALE, {128}, 92, configure);
        std::string error;
        const Image img = Image::DecodeMemory(jpeg.data(), jpeg.size(), &error);
        ASSERT_EQ(img.Width(), kSide) << error;
        ASSERT_EQ(img.Height(), kSide);
        EXPECT_EQ(img.GetPixel(0, 0), PackRGBA(128, 128, 128, 255));
        EXPECT_EQ(img.GetPixel(kSide - 1, kSide - 1), PackRGBA(128, 128, 128, 255));
    }
}

TEST(ImageJpegTest, DataEndingBeforeTheLastBlockIsRefusedButAMissingEndMarkerIsNot) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<uint8_t> whole = JpegOfDetail(67, 45, progressive);
        std::string error;
        const Image full = Image::DecodeMemory(whole.data(), whole.size(), &error);
        ASSERT_EQ(full.Width(), 67) << error;

        // Every scan whole, only the end marker missing: the same picture.
        const std::vector<uint8_t> noEnd = JpegPrefix(whole, whole.size() - 2);
        const Image shown = Image::DecodeMemory(noEnd.data(), noEnd.size(), &error);
        ASSERT_EQ(shown.Width(), 67) << error;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 67; ++x)
                ASSERT_EQ(shown.GetPixel(x, y), full.GetPixel(x, y)) << x << "," << y;

        std::vector<JpegRefusal> cases = {
            {"cut in the middle", JpegPrefix(whole, whole.size() / 2), "cut short"},
            {"cut three bytes into the end of the last scan", JpegPrefix(whole, whole.size() - 5),
             "cut short"},
        };
        // The last scan refines the coefficients the earlier ones left coarse: without it the picture is
        // not complete, though every scan the file holds is whole.
        if (progressive)
            cases.push_back({"cut before its last scan", JpegPrefix(whole, JpegLastMarkerAt(whole, 0xDA)),
                             "before the picture is complete"});
        for (const JpegRefusal& c : cases) ExpectJpegRefused(c);
    }
}

// The file with `copies` copies of the scan that starts at `scanAt` (its header and coded data, up to the
// next marker) inserted at `insertAt`.
std::vector<uint8_t> JpegWithScanCopies(const std::vector<uint8_t>& jpeg, size_t scanAt, size_t insertAt,
                                        int copies) {
    size_t end = JpegMarkerAt(jpeg, 0xDA, scanAt + 2);
    const size_t endMarker = JpegMarkerAt(jpeg, 0xD9, scanAt + 2);
    if (end == 0 || (endMarker != 0 && endMarker < end)) end = endMarker;
    EXPECT_NE(end, 0u);
    const std::vector<uint8_t> scan(jpeg.begin() + std::ptrdiff_t(scanAt),
                                    jpeg.begin() + std::ptrdiff_t(end));
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(insertAt));
    for (int i = 0; i < copies; ++i) out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(insertAt), jpeg.end());
    return out;
}

TEST(ImageJpegTest, ScansThatDoNotTakeTheirCoefficientsFurtherAreRefusedBeforeDecoding) {
    // libjpeg's progression for a colour picture: DC scans first at bit 1, then AC scans, each refined to
    // bit 0 by a later scan. libjpeg only warns of a scan that does not take its coefficients a step
    // further, and decodes every coefficient it covers again.
    const std::vector<uint8_t> real = JpegOfDetail(67, 45, true);
    const size_t firstScan = JpegMarkerAt(real, 0xDA), lastScan = JpegLastMarkerAt(real, 0xDA);
    const size_t secondScan = JpegMarkerAt(real, 0xDA, firstScan + 2), end = real.size() - 2;
    ASSERT_NE(firstScan, 0u);
    ASSERT_NE(secondScan, 0u);
    const JpegRefusal cases[] = {
        {"its last refinement scan twice", JpegWithScanCopies(real, lastScan, end, 1),
         "again, which earlier scans left exact"},
        {"its first DC scan again after it, coefficients at bit 1 coded anew",
         JpegWithScanCopies(real, firstScan, secondScan, 1), "earlier scans left it at bit 1"},
        {"its last scan repeated to 501 scans", JpegWithScanCopies(real, lastScan, end, 491),
         "501 scans, more than 500"},
    };
    for (const JpegRefusal& c : cases) ExpectJpegRefused(c);
}

// A progressive scan script for libjpeg's compressor, built a band at a time.
struct JpegScanScript {
    std::vector<jpeg_scan_info> scans;

    // Coefficients first..last of `components` (several: one interleaved scan) sent at bit `low`, then
    // refined a bit at a time down to bit 0.
    JpegScanScript& Band(const std::vector<int>& components, int first, int last, int low) {
        auto add = [&](int high, int bit) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = int(components.size());
            for (size_t i = 0; i < components.size(); ++i) scan.component_index[i] = components[i];
            scan.Ss = first, scan.Se = last, scan.Ah = high, scan.Al = bit;
            scans.push_back(scan);
        };
        add(0, low);
        for (int bit = low; bit > 0; --bit) add(bit, bit - 1);
        return *this;
    }
    // The coefficients 1..63 of `component` in one band.
    JpegScanScript& Ac(int component, int low) { return Band({component}, 1, 63, low); }

    // Compressor settings that write this script (which must outlive the compression).
    jpegtest::JpegSettings Settings() const {
        return [this](jpeg_compress_struct& info) {
            info.scan_info = scans.data();
            info.num_scans = int(scans.size());
        };
    }
};

TEST(ImageJpegTest, ScansCoverTheirComponentsBlocksOrEveryBlockOfTheirMcus) {
    // 40x24 at 4:2:0: luma 5x3 blocks, stored as 6x4 (whole 2x2 MCUs); each chroma 3x2. An interleaved
    // scan covers every block of its MCUs; a scan of one component covers its 15 blocks, not the 24.
    const std::vector<uint8_t> jpeg = JpegOfDetail(40, 24, true);
    const plat::JpegLayout layout = plat::JpegLayout::Read(jpeg);
    ASSERT_EQ(layout.Scans().size(), 10u);
    EXPECT_EQ(layout.StoredBlockCount(), 24u + 6 + 6);
    // libjpeg's colour progression: DC of all three interleaved, luma and chroma AC bands, DC refined, AC
    // refined.
    const uint64_t expected[] = {36, 15, 6, 6, 15, 15, 36, 6, 6, 15};
    for (size_t s = 0; s < 10; ++s) EXPECT_EQ(layout.ScanBlockCount(layout.Scans()[s]), expected[s]) << s;
}

TEST(ImageJpegTest, ValidProgressionsAskingMoreThanSixteenTimesThePicturesBlocksAreRefusedBeforeDecoding) {
    // Grey 64x48: each scan covers the picture's 48 blocks once; 16 scans are the most it may have. At
    // 4:2:0, 40x24 stores 36 blocks: each interleaved DC scan covers 36, each component's 11 AC scans 27 in
    // all, so DC sent at bit 6 (7 scans) makes 549 blocks, at bit 7 585, past 16 x 36.
    JpegScanScript grey16, grey17, colour549, colour585, hundreds;
    grey16.Band({0}, 0, 0, 4).Ac(0, 10);
    grey17.Band({0}, 0, 0, 5).Ac(0, 10);
    colour549.Band({0, 1, 2}, 0, 0, 6).Ac(0, 10).Ac(1, 10).Ac(2, 10);
    colour585.Band({0, 1, 2}, 0, 0, 7).Ac(0, 10).Ac(1, 10).Ac(2, 10);
    // As a valid progression can ask: coefficients 1..45 each sent at bit 10 and refined bit by bit, 497
    // scans of which libjpeg warns of none.
    hundreds.Band({0}, 0, 0, 0);
    for (int k = 1; k <= 45; ++k) hundreds.Band({0}, k, k, 10);
    hundreds.Band({0}, 46, 63, 0);
    ASSERT_EQ(grey16.scans.size(), 16u);
    ASSERT_EQ(hundreds.scans.size(), 497u);

    auto grey = [](int w, int h, const jpegtest::JpegSettings& settings) {
        return jpegtest::EncodeJpeg(
            w, h, JCS_GRAYSCALE, 1, [](int x, int y, int) { return JpegDetail(x, y, 0); }, 90, settings);
    };
    auto colour = [](int w, int h, const jpegtest::JpegSettings& settings) {
        return jpegtest::EncodeJpeg(w, h, JCS_RGB, 3, JpegDetail, 90, settings);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
        std::vector<uint8_t> baseline;  // the same picture in one sequential scan, when it decodes
        const char* refusal;            // what the reason says, when it is refused
    };
    const Case cases[] = {
        {"grey, 16 times", grey(64, 48, grey16.Settings()), grey(64, 48, {}), nullptr},
        {"grey, 17 times", grey(64, 48, grey17.Settings()), {}, "17.0 times the blocks of the 64x48 image"},
        {"4:2:0, 15.25 times", colour(40, 24, colour549.Settings()), colour(40, 24, {}), nullptr},
        {"4:2:0, 16.25 times",
         colour(40, 24, colour585.Settings()),
         {},
         "16.2 times the blocks of the 40x24"},
        {"grey, 497 scans",
         grey(64, 48, hundreds.Settings()),
         {},
         "JPEG refused: its 497 scans ask too much decoding work, 497.0 times the blocks of the 64x48 image, "
         "more than the 16 times a picture may ask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker walk decides, before libjpeg decodes a block.
        std::string walkError;
        const bool fits = plat::JpegLayout::Read(c.jpeg).ScanWorkFits(walkError);
        std::string error;
        const Image img = Image::DecodeMemory(c.jpeg.data(), c.jpeg.size(), &error);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(fits);
            EXPECT_TRUE(img.IsEmpty());
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            continue;
        }
        EXPECT_TRUE(fits) << walkError;
        // Every coefficient ends at full precision, so the picture is the sequential one's to the bit.
        const Image same = Image::DecodeMemory(c.baseline.data(), c.baseline.size(), &error);
        ASSERT_FALSE(img.IsEmpty()) << error;
        ASSERT_EQ(img.Width(), same.Width());
        ASSERT_EQ(img.Height(), same.Height());
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                ASSERT_EQ(img.GetPixel(x, y), same.GetPixel(x, y)) << x << "," << y;
    }
}

TEST(ImageJpegTest, PicturesWhoseCoefficientsAndPixelsPassTheCapAreRefusedBeforeTakingThem) {
    // A flat grey 16x16 progressive file claiming 8192x5600, its DC scan padded with zero bytes to a bit a
    // block: 175 MB of pixels and 88 MB of coefficients, more than the 256 MB cap together (libjpeg would
    // ask for a backing store once the pixels were taken).
    std::vector<uint8_t> jpeg =
        JpegClaiming(jpegtest::EncodeFlatJpeg(16, 16, JCS_GRAYSCALE, {90}, 75, ProgressiveScans), 8192, 5600);
    const size_t firstScan = JpegMarkerAt(jpeg, 0xDA);
    const size_t data = firstScan + 2 + (size_t(jpeg[firstScan + 2]) << 8 | jpeg[firstScan + 3]);
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(data), 8192 / 8 * 5600 / 8 / 8 + 1, 0);
    ExpectJpegRefused({"progressive, claiming 8192x5600", jpeg,
                       "JPEG image 8192x5600 takes 263 MB to decode (175 MB of pixels, 88 MB of progressive "
                       "coefficients), more than the 256 MB a picture may take"});
}

TEST(ImageJpegTest, ArithmeticCodedFilesDecodeUnlessTheySpendLessThanABitABlock) {
    auto arithmetic = [](jpeg_compress_struct& info) { info.arith_code = TRUE; };
    const std::vector<uint8_t> detail = jpegtest::EncodeJpeg(67, 45, JCS_RGB, 3, JpegDetail, 90, arithmetic);
    const std::vector<uint8_t> huffman = JpegOfDetail(67, 45, false);
    std::string error;
    const Image img = Image::DecodeMemory(detail.data(), detail.size(), &error);
    const Image same = Image::DecodeMemory(huffman.data(), huffman.size(), &error);
    ASSERT_EQ(img.Width(), 67) << error;
    ASSERT_EQ(same.Width(), 67) << error;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 67; ++x) ASSERT_EQ(img.GetPixel(x, y), same.GetPixel(x, y)) << x << "," << y;

    // A flat 1024x1024 picture arithmetic-coded in a few hundred bytes: 16,384 blocks. With a comment
    // that makes the file long enough, its scan is still too short.
    const std::vector<uint8_t> flat =
        jpegtest::EncodeFlatJpeg(1024, 1024, JCS_GRAYSCALE, {128}, 92, arithmetic);
    ASSERT_LT(flat.size(), 16384u / 8);
    std::vector<uint8_t> commented = flat;
    commented.insert(commented.begin() + 2, {0xFF, 0xFE, 0x10, 0x00});
    commented.insert(commented.begin() + 6, 0x1000 - 2, 'c');
    const JpegRefusal cases[] = {
        {"flat 1024x1024, arithmetic-coded", flat, "arithmetic-coded JPEG refused: its 1024x1024 image"},
        {"the same after a 4 KB comment", commented, "arithmetic-coded JPEG refused: its scan 1"},
    };
    for (const JpegRefusal& c : cases) ExpectJpegRefused(c);
}

}  // namespace
