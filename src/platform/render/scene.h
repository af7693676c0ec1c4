#pragma once

#include <memory>

#include "platform/render/color.h"
#include "platform/render/renderer.h"

namespace plat {

class RenderTexture;
class Texture;

enum class ScaleMode {
    // The scene keeps its size and is fitted into the window keeping its aspect
    // ratio, centred (landscape games).
    AspectFit,
    // The scene follows the window's client size and is shown 1:1 (portrait games).
    ResizeFill,
};

// Where the scene lands in the window, in window coordinates.
struct SceneViewport {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    double scale = 1.0;  // window units per scene pixel
};

struct ScenePoint {
    double x = 0.0, y = 0.0;
};

// Pure mapping functions (sizes below 1 count as 1).
SceneViewport ComputeSceneViewport(int windowW, int windowH, int sceneW, int sceneH, ScaleMode mode);
// A window position to scene coordinates (not clamped: outside the scene gives
// coordinates outside 0..size).
ScenePoint WindowToScene(double wx, double wy, const SceneViewport& vp);
ScenePoint SceneToWindow(double sx, double sy, const SceneViewport& vp);

// A texture put into the scene and held back (see Scene::CopyTexture).
struct SceneCopy {
    const Texture* texture = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // scene pixels
    SamplerState sampler;
};

// The scene: an offscreen render target of its own size that every frame draws
// into and that presentation copies into the window. Owned by System.
//
// A frame's clear and its first copy of a texture over the scene are held back:
// a frame that draws nothing else into the scene is presented straight from the
// copied texture, without the passes through the scene. Whoever draws into,
// clears, reads back or samples the scene (or changes the copied texture) first
// gets them made, so every reader sees the same pixels either way.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Sizes are clamped to 1..8192; the scene content is cleared to the
    // background colour.
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    void SetScaleMode(ScaleMode mode) { mode_ = mode; }
    ScaleMode GetScaleMode() const { return mode_; }

    // The colour every frame starts from (default opaque black).
    void SetBackground(const ColorF& color) { background_ = color; }
    const ColorF& GetBackground() const { return background_; }

    // Filtering when the scene is scaled into the window (default linear).
    void SetTextureFilterLinear(bool linear) { linearFilter_ = linear; }
    bool IsTextureFilterLinear() const { return linearFilter_; }

    // Puts the texture into the scene stretched over (x, y, w, h) in scene pixels,
    // sampled as `sampler` says, replacing the colour there; the scene keeps its
    // opaque alpha whatever alpha the texture holds. Uses the renderer's current
    // scissor. The texture must stay alive and unchanged until the frame is
    // presented, or be changed or destroyed only through the platform layer
    // (which makes the held-back copy first).
    void CopyTexture(const Texture& texture, int x, int y, int w, int h, const SamplerState& sampler);

    // The render target with this frame's picture (what is held back is made first).
    RenderTexture& Target();

    // Internal to the platform layer.
    void Create(int width, int height);  // makes the render target (needs GL)
    void Destroy();                      // releases it while GL still lives
    // A new frame: the clear to the background is held back.
    void BeginFrame();
    // True while the frame's picture is the background and at most HeldCopy(),
    // neither of them made in the render target yet.
    bool IsHeldBack() const { return held_; }
    const SceneCopy* HeldCopy() const { return held_ && copy_.texture != nullptr ? &copy_ : nullptr; }
    // The background the held-back clear uses (as it was when the frame began).
    const ColorF& FrameBackground() const { return frameBackground_; }
    // Makes what is held back in the render target (and waits for it to be drawn when the copied
    // texture is about to change).
    void MakeHeldBack(bool beforeCopiedChanges = false);
    // The render target as it is (nothing held back is made).
    RenderTexture& TargetAsIs();

private:
    void DropHeldBack();

    int width_ = 640;
    int height_ = 480;
    ScaleMode mode_ = ScaleMode::AspectFit;
    ColorF background_{0.0f, 0.0f, 0.0f, 1.0f};
    bool linearFilter_ = true;
    std::unique_ptr<RenderTexture> target_;
    bool held_ = false;
    ColorF frameBackground_{0.0f, 0.0f, 0.0f, 1.0f};
    SceneCopy copy_;
};

}  // namespace plat
