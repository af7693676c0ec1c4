#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/mat3x2.h"
#include "platform/render/vertex2d.h"

namespace plat {

class Texture;
class RenderTexture;

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestColor,
    InvDestColor,
    DestAlpha,
    InvDestAlpha,
};

enum class BlendOp : uint8_t { Add, Subtract, RevSubtract, Min, Max };

// Blending with separate colour and alpha factors. With blending off the
// source replaces the destination in all four channels.
struct BlendState {
    bool enable = true;
    BlendFactor srcColor = BlendFactor::SrcAlpha;
    BlendFactor dstColor = BlendFactor::InvSrcAlpha;
    BlendOp opColor = BlendOp::Add;
    BlendFactor srcAlpha = BlendFactor::Zero;
    BlendFactor dstAlpha = BlendFactor::One;
    BlendOp opAlpha = BlendOp::Add;

    // The default of 2D drawing: alpha blending of colour, destination alpha kept.
    static constexpr BlendState Default2D() { return BlendState{}; }
    // The device's kinds: colour factors as named, alpha factors those of Default2D.
    static constexpr BlendState Alpha() { return Default2D(); }
    static constexpr BlendState Additive() { return WithColor(true, BlendFactor::One, BlendFactor::One); }
    // dst * (1 - src): nothing is subtracted.
    static constexpr BlendState Darken() {
        return WithColor(true, BlendFactor::Zero, BlendFactor::InvSrcColor);
    }
    static constexpr BlendState Opaque() { return WithColor(false, BlendFactor::One, BlendFactor::Zero); }

    static constexpr BlendState WithColor(bool enable, BlendFactor src, BlendFactor dst) {
        BlendState s;
        s.enable = enable;
        s.srcColor = src;
        s.dstColor = dst;
        return s;
    }
    constexpr bool operator==(const BlendState&) const = default;
};

enum class TextureFilter : uint8_t { Nearest, Linear };
enum class TextureAddress : uint8_t { Clamp, Repeat, Mirror };

struct SamplerState {
    TextureFilter filter = TextureFilter::Linear;
    TextureAddress addressU = TextureAddress::Clamp;
    TextureAddress addressV = TextureAddress::Clamp;

    constexpr bool operator==(const SamplerState&) const = default;
};

// A rectangle in pixels of the current render target (top-left origin).
struct ScissorRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const ScissorRect&) const = default;
};

// The batched 2D renderer on the GL context of the System. One exists per
// context; System creates it. All calls on the program thread.
//
// Draws are queued and go to GL in one call as long as nothing that GL needs
// changes: the texture, blend state, sampler of slot 0, scissor or render
// target. Those changes flush the queue. Transforms and the added colour are
// applied to vertices as they are queued and never flush.
class Renderer {
public:
    static constexpr int kSamplerSlots = 8;
    // 16-bit indices: one draw and one batch hold at most this many vertices.
    static constexpr size_t kMaxBatchVertices = 65536;

    // Needs a current GL 3.3 core context (System makes one).
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer of the running System, or null.
    static Renderer* Current();

    // Queues an indexed triangle list. tex null (or an empty texture) draws with
    // white texels. Each index must be below n and m a multiple of 3; a draw that
    // breaks either, or has more than kMaxBatchVertices vertices, draws nothing.
    // Vertices pass through local then camera transform; the added colour is
    // added (saturating) to each vertex's addColor.
    void DrawTriangles(const Vertex2D* v, size_t n, const uint16_t* idx, size_t m, const Texture* tex);

    void SetBlend(const BlendState& state);
    const BlendState& GetBlend() const { return blend_; }

    // Slots outside 0..kSamplerSlots-1 are ignored. Only slot 0 is sampled by
    // 2D drawing; the others are kept for callers that read them back.
    void SetSampler(int slot, const SamplerState& state);
    SamplerState GetSampler(int slot) const;

    // Drawing outside the rectangle is discarded; negative sizes count as 0.
    void SetScissor(const ScissorRect& rect);
    void ClearScissor();
    std::optional<ScissorRect> GetScissor() const { return scissor_; }

    void SetTransform(const Mat3x2& local, const Mat3x2& camera);
    void SetLocalTransform(const Mat3x2& local);
    void SetCameraTransform(const Mat3x2& camera);
    const Mat3x2& GetLocalTransform() const { return local_; }
    const Mat3x2& GetCameraTransform() const { return camera_; }

    // RGBA8 colour (red in the low byte) added to every vertex drawn until it is
    // set again; 0 adds nothing.
    void SetAddColor(uint32_t rgba);
    uint32_t GetAddColor() const { return addColor_; }

    // Directs drawing into a render texture; null = the scene. The target must
    // outlive its use (set another target before destroying it).
    void SetRenderTarget(RenderTexture* target);
    RenderTexture* GetRenderTarget() const { return target_; }
    // The current target's size in pixels (the scene when none is set).
    int TargetWidth() const;
    int TargetHeight() const;

    // Clears the whole current target (the scissor does not apply).
    void Clear(const ColorF& color);
    // Reads back the current target (flushes first); empty without a target.
    Image ReadPixels();

    // Sends queued drawing to GL.
    void Flush();
    // Flushes and waits until GL has finished every drawing (benchmarks, tests).
    void Finish();

    // The GL renderer and version strings, for logs and benchmark output.
    std::string DeviceName() const;

    // GL draw calls issued since construction or the last reset.
    uint64_t DrawCallCount() const { return drawCalls_; }
    void ResetDrawCallCount() { drawCalls_ = 0; }

    // Puts every state back to its default (Default2D blend, linear clamp
    // samplers, no scissor, identity transforms, no added colour, the scene).
    void ResetState();

    // Internal to the platform layer.
    void SetSceneTarget(RenderTexture* scene);  // the default target
    void OnTargetDestroyed(const RenderTexture* target);
    void FlushIfUsing(uint32_t glName);  // before a texture changes or dies
    // Sends the queued drawing, then sets every pixel of a framebuffer to the colour (no scissor).
    void FillFramebuffer(uint32_t fbo, int width, int height, const ColorF& color);
    // Draws a texture over the viewport of the bound framebuffer without
    // blending (presentation of the scene into the window); not counted as a draw call.
    // The caller's scissor test and colour mask apply; a watch (below) is not run.
    void BlitToBoundFramebuffer(const Texture& tex, int vpX, int vpY, int vpW, int vpH, bool linear,
                                bool flipY);
    // Copies a render texture into the current target, its top-left corner at (x, y) and one texel to a
    // pixel, exactly as drawing it as a quad of its own size with white vertices would give, but as a
    // block copy instead of a shaded pass (several times cheaper on a software rasterizer). The scissor
    // applies. Returns false, having done nothing, when such a quad would not be a plain copy: blending
    // on, a transform or an added colour set, no target, or the source is the target.
    bool CopyRenderTexture(const RenderTexture& source, int x, int y);
    // Runs `use` once (with the name touched), before anything draws into, clears, reads back,
    // samples, changes or destroys the texture a or b (GL names; 0 matches nothing). A later call
    // replaces the watch; `use` may draw through the renderer. The scene holds its frame's copy back
    // with it.
    void WatchTextures(uint32_t a, uint32_t b, std::function<void(uint32_t)> use);
    void TouchTexture(uint32_t glName) {
        if (glName != 0 && (glName == watchA_ || glName == watchB_)) RunWatch(glName);
    }

private:
    struct Gl;
    void ApplyBlend();
    void ApplyScissor();
    void RunWatch(uint32_t glName);
    // A draw into the current target that samples the texture `sampled` (0 for none) is about to happen.
    void TouchDrawnWith(uint32_t sampled);
    uint32_t TargetName() const;

    std::unique_ptr<Gl> gl_;
    BlendState blend_ = BlendState::Default2D();
    SamplerState samplers_[kSamplerSlots];
    std::optional<ScissorRect> scissor_;
    Mat3x2 local_, camera_, combined_;
    bool identity_ = true;
    uint32_t addColor_ = 0;
    RenderTexture* target_ = nullptr;
    RenderTexture* scene_ = nullptr;
    uint32_t batchTex_ = 0;  // GL name of the queued draws' texture
    uint64_t drawCalls_ = 0;
    uint32_t watchA_ = 0, watchB_ = 0;
    std::function<void(uint32_t)> watch_;
};

}  // namespace plat
