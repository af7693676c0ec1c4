// Texture banks for drawing tests and benchmarks: an image of one colour embedded in the record and
// built into a GL texture, and a draw backend that counts the device's calls before the renderer
// merges them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "data/kt_node.h"
#include "device/kt_device.h"
#include "platform/image/image.h"
#include "project/kt_asset_factory.h"
#include "project/kt_texture.h"

namespace testsupport {

// Makes `texture` an embedded w x h image of one colour (0xAABBGGRR) and builds it.
inline void BuildEmbeddedBank(KT_TEXTURE& texture, int w, int h, uint32_t color = 0xFFFFFFFFu) {
    const std::vector<uint8_t> png = plat::Image(w, h, color).EncodePNG();
    KT_NODE node;
    node.Init();
    node.WriteString("IMAGENAME", "bank.png");
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", static_cast<int32_t>(png.size()));
    node.WriteArray("MEMORY", png.data(), static_cast<int32_t>(png.size()));
    texture.Read(node);
    node.Free();
    texture.Build(DefaultAssetFactory());
}

// Counts the device's draw calls and passes everything on to the platform renderer.
class CountingDrawBackend final : public KT_DRAW_BACKEND {
public:
    plat::BlendState GetBlend() const override { return PlatformDrawBackend().GetBlend(); }
    void SetBlend(const plat::BlendState& b) override { PlatformDrawBackend().SetBlend(b); }
    plat::SamplerState GetSampler0() const override { return PlatformDrawBackend().GetSampler0(); }
    void SetSampler0(const plat::SamplerState& s) override { PlatformDrawBackend().SetSampler0(s); }
    void DrawTriangles(std::span<const plat::Vertex2D> v, std::span<const uint16_t> i,
                       const plat::Texture* t) override {
        ++calls;
        PlatformDrawBackend().DrawTriangles(v, i, t);
    }
    bool CopyRenderTexture(const plat::RenderTexture& source, int x, int y) override {
        const bool copied = PlatformDrawBackend().CopyRenderTexture(source, x, y);
        calls += copied ? 1 : 0;
        return copied;
    }
    unsigned long long calls = 0;
};

}  // namespace testsupport
