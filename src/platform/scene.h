#pragma once

#include <memory>

#include "platform/color.h"

namespace plat {

class RenderTexture;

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

// The scene: an offscreen render target of its own size that every frame draws
// into and that presentation copies into the window. Owned by System.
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

    // Internal to the platform layer.
    RenderTexture& Target();
    void Create(int width, int height);  // makes the render target (needs GL)
    void Destroy();                      // releases it while GL still lives

private:
    int width_ = 640;
    int height_ = 480;
    ScaleMode mode_ = ScaleMode::AspectFit;
    ColorF background_{0.0f, 0.0f, 0.0f, 1.0f};
    bool linearFilter_ = true;
    std::unique_ptr<RenderTexture> target_;
};

}  // namespace plat
