// Device drawing on the headless GL context: what lands in a render target.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "device/kt_device.h"
#include "platform/audio/audio_device.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/window/system.h"

namespace {

// One pixel's channels as plain ints, so differences can be checked with EXPECT_NEAR.
struct Rgba {
    int r, g, b, a;
};

// Red comes from the low byte and alpha from the high byte, matching PackRGBA. For example,
// 0xFF0000FF gives r 255, g 0, b 0, a 255.
Rgba Unpack(uint32_t p) {
    return Rgba{static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>((p >> 16) & 0xFF), static_cast<int>(p >> 24)};
}

// Each channel may be off by 2 to allow for rounding in blending. For example, half of 255 may
// land on 127 or 128.
void ExpectNear(uint32_t pixel, Rgba want, const char* what) {
    Rgba got = Unpack(pixel);
    EXPECT_NEAR(got.r, want.r, 2) << what;
    EXPECT_NEAR(got.g, want.g, 2) << what;
    EXPECT_NEAR(got.b, want.b, 2) << what;
    EXPECT_NEAR(got.a, want.a, 2) << what;
}

// A strip of four vertices covering (0, 0, w, h) in the PresentGame layout.
std::vector<KT_VERTEX> Rect(float w, float h, uint32_t diffuse, uint32_t specular = 0) {
    // Each row is x, y, u, v, in the order top-left, bottom-left, top-right, bottom-right. Strip
    // triangles (0,1,2) and (1,2,3) then cover the whole rectangle, and uv spans 0 to 1 across it.
    std::vector<KT_VERTEX> v(4);
    const float c[4][4] = {{0, 0, 0, 0}, {0, h, 0, 1}, {w, 0, 1, 0}, {w, h, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = c[i][0];
        v[i].y = c[i][1];
        v[i].u = c[i][2];
        v[i].v = c[i][3];
        v[i].diffuse = diffuse;
        v[i].specular = specular;
    }
    return v;
}

// Each test gets a headless system and an 8x8 render target cleared to 50% grey, bound as the
// renderer's target.
class DeviceGl : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SystemOptions o;
        o.headless = true;
        std::string error;
        system = plat::System::Create(o, &error);
        // A failed ASSERT in SetUp ends the test, which is why TearDown checks system before
        // calling renderer().
        ASSERT_NE(system, nullptr) << error;
        dev = std::make_unique<KT_DEVICE>();
        target = std::make_unique<plat::RenderTexture>(8, 8, plat::ColorF(0.5f, 0.5f, 0.5f, 1.0f));
        renderer().SetRenderTarget(target.get());
    }
    // Teardown unbinds the target while the system still exists, releases the target, shuts the
    // device down and only then destroys the system.
    void TearDown() override {
        if (system) renderer().SetRenderTarget(nullptr);
        target.reset();
        if (dev) dev->Shutdown();
        dev.reset();
        system.reset();
    }
    plat::Renderer& renderer() { return system->GetRenderer(); }
    uint32_t Pixel(int x, int y) {
        // Flushing first means every queued draw has reached the target before it is read back.
        renderer().Flush();
        plat::Image image = target->ReadPixels();
        return image.GetPixel(x, y);
    }

    std::unique_ptr<plat::System> system;
    std::unique_ptr<KT_DEVICE> dev;
    std::unique_ptr<plat::RenderTexture> target;
};

// The source is red at alpha 128 over grey 128. Kind 1 gives red 255·0.5 + 128·0.5 ≈ 192 and green
// 128·0.5 = 64. Kind 2 gives red min(255, 255 + 128) = 255 and green 128. Kind 3 gives red 128·(1
// − 1) = 0 and green 128·(1 − 0) = 128.
TEST_F(DeviceGl, EachBlendKind) {
    struct Case {
        int32_t kind;
        Rgba want;
    } cases[] = {
        {1, {192, 64, 64, 255}},    // alpha: half red over grey, destination alpha kept
        {2, {255, 128, 128, 255}},  // additive
        {3, {0, 128, 128, 255}},    // darkening: grey times one minus red
        {0, {255, 0, 0, 128}},      // opaque: the source replaces all four channels
        {7, {255, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        // The target is cleared on each pass so one kind's result does not feed into the next.
        target->Clear(plat::ColorF(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f));
        dev->SetBlendMode(c.kind);
        dev->DrawPrimitives(0, 2, Rect(8, 8, 0x80FF0000));
        ExpectNear(Pixel(4, 4), c.want, ("kind " + std::to_string(c.kind)).c_str());
    }
}

TEST_F(DeviceGl, SpecularIsAddedAndAnAlphaZeroQuadIsSkipped) {
    dev->SetBlendMode(0);
    // Only the top four rows are drawn, in black plus specular 0x20, so row 1 reads 32 in each
    // colour channel.
    dev->DrawPrimitives(0, 2, Rect(8, 4, 0xFF000000, 0xFF202020));
    ExpectNear(Pixel(4, 1), {32, 32, 32, 255}, "added specular");

    auto v = Rect(8, 8, 0xFFFFFFFF);
    v[0].diffuse = 0x00FFFFFF;  // first corner transparent: the whole quad is skipped
    // Because this quad is skipped, row 6 still shows the grey left from SetUp.
    dev->DrawPrimitives(0, 2, v);
    ExpectNear(Pixel(4, 6), {128, 128, 128, 255}, "skipped quad");
}

// A 2x2 texture stretched over the 8x8 target gives each texel a 4x4 corner. Samples at 1 and 6
// sit inside those corners, away from the edges where texels meet.
TEST_F(DeviceGl, TexturedStripMapsTheTextureCorners) {
    const uint32_t pixels[4] = {plat::PackRGBA(255, 0, 0, 255), plat::PackRGBA(0, 255, 0, 255),
                                plat::PackRGBA(0, 0, 255, 255), plat::PackRGBA(255, 255, 255, 255)};
    plat::Texture texture(2, 2, pixels);
    dev->SetFilter(0);
    dev->SetBlendMode(0);
    dev->SetAddress(0);
    dev->pTexture = &texture;
    dev->DrawPrimitives(0, 2, Rect(8, 8, 0xFFFFFFFF));
    ExpectNear(Pixel(1, 1), {255, 0, 0, 255}, "top left");
    ExpectNear(Pixel(6, 1), {0, 255, 0, 255}, "top right");
    ExpectNear(Pixel(1, 6), {0, 0, 255, 255}, "bottom left");
    ExpectNear(Pixel(6, 6), {255, 255, 255, 255}, "bottom right");
}

TEST_F(DeviceGl, AFullBatchAndTheQuadAfterItAllReachTheTarget) {
    // On a 32x16 black target, quad q is a 1x1 square at (q % 32, q / 32), so quad 256 lands at
    // (0, 8). The squares never overlap, so 257 lit pixels means both the full batch and the quad
    // after it were drawn.
    target = std::make_unique<plat::RenderTexture>(32, 16, plat::ColorF(0, 0, 0, 1));
    renderer().SetRenderTarget(target.get());
    const uint32_t white[1] = {0xFFFFFFFFu};
    // A single white texel, so each quad's colour comes from its vertices.
    plat::Texture texture(1, 1, white);
    dev->SetBlendMode(0);
    dev->pTexture = &texture;
    dev->BeginBatch();
    for (int q = 0; q < 257; ++q) {
        if (!dev->BatchIsOpen()) dev->OpenBatch();
        const float x = static_cast<float>(q % 32), y = static_cast<float>(q / 32);
        KT_VERTEX quad[6];
        // Six corners make two triangles that share the diagonal from (x+1, y) to (x, y+1).
        const float corners[6][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
        for (int k = 0; k < 6; ++k) {
            quad[k].x = corners[k][0];
            quad[k].y = corners[k][1];
            quad[k].diffuse = 0xFFFFFFFF;
        }
        dev->AppendBatchQuad(quad);
    }
    dev->EndBatch();
    renderer().Flush();
    plat::Image image = target->ReadPixels();
    int lit = 0;
    for (int y = 0; y < 16; ++y) {
        // A pixel counts as lit when its red byte is above 128.
        for (int x = 0; x < 32; ++x) lit += (image.GetPixel(x, y) & 0xFF) > 128 ? 1 : 0;
    }
    EXPECT_EQ(lit, 257);
}

// Shutdown releases each object and nulls its pointer, so the second call finds nothing left to
// release.
TEST_F(DeviceGl, ShutdownTwiceReleasesEachObjectOnce) {
    dev->pRenderTarget = CreateGameRenderTexture(64, 48);
    dev->pRenderTargetPrev = CreateGameRenderTexture(64, 48);
    dev->pGameScreen = CreateGameRenderTexture(64, 48);
    dev->pDirectSound = plat::OpenAudioDevice();
    dev->bInputEnabled = 1;
    ASSERT_NE(dev->pGameScreen, nullptr);
    // A new game screen starts opaque black.
    EXPECT_EQ(dev->pGameScreen->ReadPixels().GetPixel(3, 3), plat::PackRGBA(0, 0, 0, 255));
    dev->Shutdown();
    dev->Shutdown();
    EXPECT_EQ(dev->pRenderTarget, nullptr);
    EXPECT_EQ(dev->pRenderTargetPrev, nullptr);
    EXPECT_EQ(dev->pGameScreen, nullptr);
    EXPECT_EQ(dev->pDirectSound, nullptr);
    EXPECT_EQ(dev->bInputEnabled, 0);
    // A width of 0 or a height of 8193 makes CreateGameRenderTexture return null.
    EXPECT_EQ(CreateGameRenderTexture(0, 10), nullptr);
    EXPECT_EQ(CreateGameRenderTexture(10, 8193), nullptr);
}

}  // namespace
