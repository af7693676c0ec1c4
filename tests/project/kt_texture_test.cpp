/*
 * Tests the texture record: what Read and Write keep or reset, how two acquisitions against a
 * mounted package share one load, one image and a reference count, and how an undecodable or
 * missing picture is still built without an image size. Acquire queues a load on the KT_PACK;
 * ServeAll in the helper serves it on the test's thread; IsReady then holds and Build asks the
 * headless factory for an image, whose count is checked. Release must match each counted Acquire,
 * and the last one drops the image. Failed decodes are checked through the captured log, one line
 * per shared image.
 */
#include "project/kt_texture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "data/kt_node.h"
#include "platform/image/image.h"
#include "project_test_util.h"
#include "support/headless_assets.h"
#include "support/log_capture.h"

namespace {

// Solid w by h picture in one fill colour, encoded as PNG bytes for a package entry or a record's
// embedded memory.
std::vector<uint8_t> Png(int w, int h, uint32_t fill = 0xFF336699u) {
    return plat::Image(w, h, fill).EncodePNG();
}

}  // namespace

// A constructed texture and one read from an empty node differ in COLORKEY: the constructor's
// value is 0xFF000000 while Read falls back to 0.
TEST(KtTexture, NewAndReadDefaults) {
    KT_TEXTURE fresh;
    EXPECT_EQ(fresh.COLORKEY, 0xFF000000u);
    EXPECT_EQ(fresh.RefCount, 0);
    KT_TEXTURE read;
    read.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(read.COLORKEY, 0u);  // read without the key: no colour key
    EXPECT_EQ(read.IMAGENAME, "");
    EXPECT_FALSE(read.BUILDIN);
    EXPECT_EQ(read.Memory(), nullptr);
}

// The source is first read from a hand-written node, then written and read back through the flat
// form, so both Read and Write are covered. InvSizeX is derived on read: SIZEX 32 gives 1/32.
TEST(KtTexture, RoundTripWithEmbeddedBytes) {
    KT_NODE staging;
    staging.Init();
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    staging.WriteFloat("SIZEX", 32);
    staging.WriteFloat("SIZEY", 16);
    staging.WriteString("IMAGENAME", "embedded.png");
    staging.WriteInt("COLORKEY", static_cast<int32_t>(0xFFFF00FFu));
    staging.WriteBool("BUILDIN", true);
    staging.WriteInt("MEMORYSIZE", 9);
    staging.WriteArray("MEMORY", bytes.data(), 9);
    KT_TEXTURE source;
    source.Read(staging);
    staging.Free();
    KT_TEXTURE copy;
    projecttest::RoundTrip(source, copy);
    EXPECT_EQ(copy.SIZEX, 32.0f);
    EXPECT_EQ(copy.SIZEY, 16.0f);
    EXPECT_EQ(copy.InvSizeX, 1.0f / 32.0f);
    EXPECT_EQ(copy.IMAGENAME, "embedded.png");
    EXPECT_EQ(copy.COLORKEY, 0xFFFF00FFu);
    EXPECT_TRUE(copy.BUILDIN);
    EXPECT_EQ(copy.MEMORYSIZE, 9);
    ASSERT_NE(copy.Memory(), nullptr);
    EXPECT_EQ(copy.Memory()->Bytes, bytes);
    std::vector<std::string> files;
    copy.CollectFiles(files);
    EXPECT_TRUE(files.empty());  // embedded images name no file
}

TEST(KtTexture, ShortMemoryKeepsOnlyTheStoredBytes) {
    KT_NODE node;
    node.Init();
    const uint8_t three[3] = {7, 8, 9};
    node.WriteBool("BUILDIN", true);
    // Read trusts the stored array over the declared size: MEMORYSIZE becomes 3, the byte count
    // actually found.
    node.WriteInt("MEMORYSIZE", 2000000000);  // far more than stored: nothing beyond the stored bytes
    node.WriteArray("MEMORY", three, 3);
    KT_TEXTURE t;
    t.Read(node);
    ASSERT_NE(t.Memory(), nullptr);
    EXPECT_EQ(t.Memory()->Bytes.size(), 3u);
    EXPECT_EQ(t.MEMORYSIZE, 3);
    node.Free();
}

// Write resets out-of-range sizes on the record itself as well as in the node; both a too-large
// 10000 and a fractional 0.5 become 0.
TEST(KtTexture, WriteZeroesSizesOutsideRange) {
    KT_TEXTURE t;
    t.SIZEX = 10000;
    t.SIZEY = 0.5f;
    KT_NODE node;
    node.Init();
    t.Write(node);
    EXPECT_EQ(t.SIZEX, 0.0f);
    EXPECT_EQ(t.SIZEY, 0.0f);
    EXPECT_EQ(node.ReadFloat("SIZEX", -1), 0.0f);
    node.Free();
}

// Two acquisitions make one pending request and RefCount 2; a second Build makes no second image.
TEST(KtTexture, TwoAcquiresMakeOneLoadAndTheLastReleaseFrees) {
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("img/a.png", Png(20, 10));
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;

    KT_TEXTURE t;
    t.IMAGENAME = "img/a.png";
    t.COLORKEY = 0xFFFF00FFu;
    t.Acquire(package.Pack);
    t.Acquire(package.Pack);
    EXPECT_EQ(package.Pack.PendingCount(), 1);
    EXPECT_EQ(t.RefCount, 2);
    EXPECT_FALSE(t.IsReady(package.Pack));
    package.ServeAll();
    EXPECT_TRUE(t.IsReady(package.Pack));
    EXPECT_EQ(t.RequestId, -1);
    t.Build(factory);
    t.Build(factory);
    EXPECT_EQ(factory.ImagesMade, 1);
    ASSERT_NE(t.Image(), nullptr);
    // The size now comes from the decoded picture, 20 by 10, and InvSizeX is 1/20 = 0.05.
    EXPECT_EQ(t.SIZEX, 20.0f);
    EXPECT_EQ(t.SIZEY, 10.0f);
    EXPECT_FLOAT_EQ(t.InvSizeX, 0.05f);
    EXPECT_EQ(t.Memory(), nullptr);  // loaded file bytes are gone after the build
    EXPECT_EQ(factory.ColorKeys[0], 0xFFFF00FFu);

    // The first release leaves one holder, so the image stays; the second frees it, and a third
    // must not drive RefCount below 0.
    t.Release();
    EXPECT_NE(t.Image(), nullptr);
    t.Release();
    EXPECT_EQ(t.Image(), nullptr);
    t.Release();  // nothing held: nothing happens
    EXPECT_EQ(t.RefCount, 0);

    // A new acquisition loads again.
    t.Acquire(package.Pack);
    EXPECT_EQ(package.Pack.PendingCount(), 1);
    package.ServeAll();
    EXPECT_TRUE(t.IsReady(package.Pack));
    t.Release();
}

// The colour key is reordered before it reaches the factory: the first and third bytes swap while
// alpha and the middle byte stay, so 0xFF112233 becomes 0xFF332211.
TEST(KtTexture, ColorKeyIsHandedOverInPixelOrder) {
    EXPECT_EQ(KT_TEXTURE::ToPixelOrder(0xFF112233u), 0xFF332211u);
    EXPECT_EQ(KT_TEXTURE::ToPixelOrder(0x80FF0000u), 0x800000FFu);
    EXPECT_EQ(KT_TEXTURE::ToPixelOrder(0u), 0u);
}

TEST(KtTexture, EmptyNameAndMissingFile) {
    PackageWriter writer;
    writer.Add("project", {0});
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;

    // With an empty IMAGENAME, Acquire takes no reference, so the later Release has nothing to
    // undo.
    KT_TEXTURE unnamed;
    unnamed.Acquire(package.Pack);
    EXPECT_EQ(unnamed.RefCount, 0);
    unnamed.Release();
    EXPECT_EQ(unnamed.RefCount, 0);

    // A name absent from the package queues nothing, counts as ready at once and builds to no
    // image.
    KT_TEXTURE missing;
    missing.IMAGENAME = "nowhere.png";
    missing.Acquire(package.Pack);
    EXPECT_EQ(missing.RequestId, -1);
    EXPECT_TRUE(missing.IsReady(package.Pack));
    missing.Build(factory);
    EXPECT_EQ(missing.Image(), nullptr);
    EXPECT_EQ(factory.ImagesMade, 0);
    missing.Release();
}

// A file whose bytes do not decode still yields an image object, but the sizes stay 0 and the
// inverse sizes are set to 0 rather than derived by dividing by zero.
TEST(KtTexture, UndecodableBytesKeepInverseSizesFinite) {
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("bad.png", {1, 2, 3, 4, 5});
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;
    KT_TEXTURE t;
    t.IMAGENAME = "bad.png";
    t.Acquire(package.Pack);
    package.ServeAll();
    ASSERT_TRUE(t.IsReady(package.Pack));
    t.Build(factory);
    ASSERT_NE(t.Image(), nullptr);  // an image is still made; it has no pixels
    EXPECT_EQ(t.SIZEX, 0.0f);
    EXPECT_EQ(t.InvSizeX, 0.0f);
    EXPECT_EQ(t.InvSizeY, 0.0f);
    t.Release();
}

// A game maker with a hundred pictures must be told which one is broken: the log names it as the game does,
// with the decoder's reason, once however many records share the decoded image. The picture stays empty.
TEST(KtTexture, PictureThatDoesNotDecodeIsLoggedUnderItsName) {
    const std::vector<uint8_t> png = Png(20, 10);
    const std::vector<uint8_t> cutPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    std::vector<uint8_t> dds = {'D', 'D', 'S', ' ', 124, 0, 0, 0};
    dds.resize(128, 0);
    std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    tiff.resize(64, 0);
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        bool embedded;
        const char* line;  // how the one log line starts; null: no line
        bool formatNote;   // the line says the name's format is never decoded
    };
    // Each case gives the bytes, whether they are embedded, the start of the expected log line,
    // and whether the line must carry the DDS or TIFF note; the last two cases are valid PNGs and
    // expect no line.
    const Case cases[] = {
        {"img/cut.png", cutPng, false, "image: img/cut.png: ", false},
        {"img/sky.dds", dds, false, "image: img/sky.dds: ", true},
        {"img/map.TIFF", tiff, false, "image: img/map.TIFF: ", true},
        {"inside.png", cutPng, true, "image: inside.png (embedded): ", false},
        {"img/good.png", png, false, nullptr, false},
        {"img/png_named.dds", png, false, nullptr, false},  // the bytes decide, not the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageWriter writer;
        writer.Add("project", {0});
        KT_TEXTURE first, second;
        if (c.embedded) {
            KT_NODE node;
            node.Init();
            node.WriteString("IMAGENAME", c.name);
            node.WriteBool("BUILDIN", true);
            node.WriteInt("MEMORYSIZE", static_cast<int32_t>(c.bytes.size()));
            node.WriteArray("MEMORY", c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
            first.Read(node);
            node.Free();
        } else {
            // A second name for the same stored bytes: its texture shares the image, and the line.
            writer.Add(c.name, c.bytes);
            // AddSame stores a second name for the same bytes, so the second texture shares the
            // first one's decoded image.
            ASSERT_TRUE(writer.AddSame("copy/" + c.name, c.name));
            first.IMAGENAME = c.name;
            second.IMAGENAME = "copy/" + c.name;
        }
        projecttest::MountedPackage package(writer);
        testsupport::HeadlessAssetFactory factory;
        first.Acquire(package.Pack);
        second.Acquire(package.Pack);
        package.ServeAll();
        {
            // The capture covers only the builds, so lines logged while mounting or acquiring are
            // not counted.
            const testsupport::LogCapture log;
            for (KT_TEXTURE* t : {&first, &second}) {
                ASSERT_TRUE(t->IsReady(package.Pack));
                t->Build(factory);
            }
            if (c.line == nullptr) {
                EXPECT_TRUE(log.lines.empty()) << log.lines[0];
                EXPECT_EQ(first.SIZEX, 20.0f);
            } else {
                ASSERT_EQ(log.lines.size(), 1u);
                EXPECT_TRUE(log.lines[0].starts_with(c.line)) << log.lines[0];
                EXPECT_GT(log.lines[0].size(), std::strlen(c.line));  // a reason follows
                EXPECT_EQ(log.Has("DDS or TIFF"), c.formatNote) << log.lines[0];
                ASSERT_NE(first.Image(), nullptr);  // the fallback as before: an empty picture
                EXPECT_EQ(first.SIZEX, 0.0f);
            }
        }
        // One image per case: the aliased name reuses the first one, and in the embedded case the
        // second texture has no name and builds nothing.
        EXPECT_EQ(factory.ImagesMade, 1);
        first.Release();
        second.Release();
    }
}

// An embedded picture needs no package entry, so an unmounted pack is enough and the texture is
// ready straight after Acquire. Each round rebuilds it from the kept bytes after the last release
// dropped the image, so the factory makes two images.
TEST(KtTexture, EmbeddedImageCanBeBuiltAgainAfterItsLastRelease) {
    const std::vector<uint8_t> png = Png(8, 4);
    KT_NODE node;
    node.Init();
    node.WriteString("IMAGENAME", "inside.png");
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", static_cast<int32_t>(png.size()));
    node.WriteArray("MEMORY", png.data(), static_cast<int32_t>(png.size()));
    KT_TEXTURE t;
    t.Read(node);
    node.Free();
    KT_PACK unmounted;
    testsupport::HeadlessAssetFactory factory;
    for (int round = 0; round < 2; ++round) {
        t.Acquire(unmounted);
        EXPECT_TRUE(t.IsReady(unmounted));
        t.Build(factory);
        ASSERT_NE(t.Image(), nullptr) << round;
        EXPECT_EQ(t.SIZEX, 8.0f);
        t.Release();
        EXPECT_EQ(t.Image(), nullptr);
    }
    EXPECT_EQ(factory.ImagesMade, 2);
}
