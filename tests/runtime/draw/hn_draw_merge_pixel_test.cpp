// Merging the quads of many characters into one GL call must not change a single pixel: the field pass
// of ordinary characters (one device call each, merged by the renderer) against the same characters with
// every device call sent to GL on its own.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "data/kt_node.h"
#include "device/kt_draw_backend.h"
#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "project/kt_asset_factory.h"
#include "runtime/runtime_test_util.h"
#include "runtime/step/hn_draw_pass.h"
#include "support/gl_fixture.h"

namespace {

using tess::test::RuntimeFixture;

// Hands everything to the platform renderer and ends each device call with its own GL draw.
class OneCallEachBackend final : public KT_DRAW_BACKEND {
public:
    plat::BlendState GetBlend() const override { return PlatformDrawBackend().GetBlend(); }
    void SetBlend(const plat::BlendState& b) override { PlatformDrawBackend().SetBlend(b); }
    plat::SamplerState GetSampler0() const override { return PlatformDrawBackend().GetSampler0(); }
    void SetSampler0(const plat::SamplerState& s) override { PlatformDrawBackend().SetSampler0(s); }
    void DrawTriangles(std::span<const plat::Vertex2D> v, std::span<const uint16_t> i,
                       const plat::Texture* t) override {
        PlatformDrawBackend().DrawTriangles(v, i, t);
        if (plat::Renderer* r = plat::Renderer::Current()) r->Flush();
    }
};

// A bank image whose texels all differ, so that every corner's texture coordinates show in the pixels.
void BuildGradientBank(KT_TEXTURE& texture, int w, int h) {
    plat::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y,
                           plat::PackRGBA(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x ^ y) * 37),
                                          uint8_t(96 + (x * y) % 160)));
    const std::vector<uint8_t> png = image.EncodePNG();
    KT_NODE node;
    node.Init();
    node.WriteString("IMAGENAME", "gradient.png");
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", static_cast<int32_t>(png.size()));
    node.WriteArray("MEMORY", png.data(), static_cast<int32_t>(png.size()));
    texture.Read(node);
    node.Free();
    texture.Build(DefaultAssetFactory());
}

class DrawMerge : public tess::test::GlFixture {};

TEST_F(DrawMerge, OrdinaryCharactersInFewCallsMatchOneCallPerCharacter) {
    constexpr int kCharacters = 240;
    RuntimeFixture fx(kCharacters + 8, 4);
    BuildGradientBank(fx.sprite->Banks[0], 32, 32);
    // Three patterns cut from different corners of the bank, with off-centre centre points.
    for (size_t k = 0; k < fx.sprite->Patterns.size(); ++k) {
        KT_SPRITE_PTN& p = fx.sprite->Patterns[k];
        const auto fk = static_cast<float>(k);
        p.RW = 12.0f + 3.0f * fk;
        p.RH = 18.0f - 2.0f * fk;
        p.CX = 3.0f + fk;
        p.CY = 9.0f - fk;
        p.U = 0.25f * fk;
        p.V = 0.5f - 0.25f * fk;
        p.UW = 0.4f;
        p.VH = 0.45f;
    }
    HN_WORLD& world = *fx.world;
    world.Stage = fx.stage;
    const KT_OBJECT* templates[3] = {fx.Template(0u, 1), fx.Template(0u, 2), fx.Template(0u, 3)};

    // Four runs of characters, each with one blend kind and filter, so the merged pass needs few calls.
    struct Look {
        int32_t blend, filter, address;
    };
    const Look looks[4] = {{1, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 0, 0}};
    std::vector<HN_OBJECT*> objects;
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < kCharacters; ++i) {
        HN_OBJECT* o = fx.Spawn(templates[i % 3], float(next() % 110) - 7.0f, float(next() % 110) - 7.0f);
        ASSERT_NE(o, nullptr);
        o->World.angle = int32_t(next() % 65536);
        o->World.scale = int32_t(30000 + next() % 120000);
        o->World.color = {float(next() % 256) / 255.0f, float(next() % 256) / 255.0f,
                          float(next() % 256) / 255.0f, 0.25f + float(next() % 192) / 255.0f};
        if (i % 4 == 0) o->World.add = {float(next() % 64) / 255.0f, 0.1f, float(next() % 64) / 255.0f, 0};
        const Look& look = looks[i * 4 / kCharacters];
        o->Blend = look.blend;
        o->TexFilter = look.filter;
        o->TexAddress = look.address;
        o->Z = 1000.0f;
        objects.push_back(o);
    }

    plat::RenderTexture target(96, 96, plat::ColorF(0, 0, 0, 1));
    auto drawField = [&](KT_DRAW_BACKEND* backend, uint64_t* calls) {
        fx.device->SetDrawBackend(backend);
        Renderer().SetRenderTarget(&target);
        Renderer().Clear(plat::ColorF(0.2f, 0.3f, 0.4f, 1.0f));
        Renderer().ResetDrawCallCount();
        world.FieldList.assign(objects.begin(), objects.end());
        HnDrawField(world, *fx.device);
        plat::Image image = Read();
        *calls = Renderer().DrawCallCount();
        Renderer().SetRenderTarget(nullptr);
        return image;
    };
    uint64_t mergedCalls = 0, separateCalls = 0;
    const plat::Image merged = drawField(nullptr, &mergedCalls);
    OneCallEachBackend oneEach;
    const plat::Image separate = drawField(&oneEach, &separateCalls);
    fx.device->SetDrawBackend(nullptr);

    EXPECT_LE(mergedCalls, 4u);
    EXPECT_EQ(separateCalls, static_cast<uint64_t>(kCharacters));
    const uint32_t background = plat::ColorF(0.2f, 0.3f, 0.4f, 1.0f).ToRGBA8();
    int differing = 0, touched = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const uint32_t a = merged.GetPixel(x, y), b = separate.GetPixel(x, y);
            if (a != b && differing++ == 0) ADD_FAILURE() << "first difference at " << x << "," << y;
            if (b != background) ++touched;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(touched, 96 * 96 / 2);  // the characters cover most of the target

    world.FieldList.clear();
    world.Stage = nullptr;
    fx.sprite->Banks[0].Clear();
}

}  // namespace
