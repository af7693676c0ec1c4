// Where the device's drawing goes. The platform backend hands it to the current renderer; tests record
// it. Every primitive the device draws becomes indexed triangles: textured vertices as they are, flat
// quads and lines with no texture (the renderer then samples plain white).
#pragma once

#include <cstdint>
#include <span>

#include "platform/render/renderer.h"
#include "platform/render/vertex2d.h"

class KT_DRAW_BACKEND {
public:
    virtual ~KT_DRAW_BACKEND() = default;
    virtual plat::BlendState GetBlend() const = 0;
    virtual void SetBlend(const plat::BlendState& blend) = 0;
    virtual plat::SamplerState GetSampler0() const = 0;
    virtual void SetSampler0(const plat::SamplerState& sampler) = 0;
    // One draw call. texture null draws untextured (white texels).
    virtual void DrawTriangles(std::span<const plat::Vertex2D> vertices, std::span<const uint16_t> indices,
                               const plat::Texture* texture) = 0;
    // A render texture copied 1:1 with its top-left corner at (x, y), as an opaque quad of white
    // vertices would draw it. False when the backend cannot, having drawn nothing: the caller draws the
    // quad.
    virtual bool CopyRenderTexture(const plat::RenderTexture& /*source*/, int /*x*/, int /*y*/) {
        return false;
    }
};

// The backend over plat::Renderer::Current(); does nothing while no renderer exists.
KT_DRAW_BACKEND& PlatformDrawBackend();
