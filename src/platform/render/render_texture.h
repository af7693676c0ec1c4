#pragma once

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/texture.h"

namespace plat {

// A texture that can be drawn into (Renderer::SetRenderTarget) and drawn as a
// texture. Its pixels are stored top row first, like any texture.
class RenderTexture : public Texture {
public:
    RenderTexture() = default;
    // Sizes are clamped to 1..8192; the texture starts cleared to the colour.
    RenderTexture(int width, int height, const ColorF& clear = ColorF(0, 0, 0, 0));
    ~RenderTexture() override;

    RenderTexture(RenderTexture&& other) noexcept;
    RenderTexture& operator=(RenderTexture&& other) noexcept;

    // Clears the whole texture (no scissor); drawing queued for it is flushed first.
    void Clear(const ColorF& color);

    // Reads the pixels back (top row first); empty on failure.
    Image ReadPixels() const;

    // Internal to the platform layer: the GL framebuffer name.
    uint32_t GLFramebuffer() const { return fbo_; }

private:
    void ReleaseFramebuffer();
    uint32_t fbo_ = 0;
};

}  // namespace plat
