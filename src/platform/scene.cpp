/*
 * Maps positions between window and scene coordinates and owns the scene's render target.
 * ComputeSceneViewport gives the scale and offset; WindowToScene and SceneToWindow invert each
 * other for the same viewport. Create makes a render target filled with the background colour and
 * hands it to the current Renderer; Target makes one on first use.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/render_texture.h"
#include "platform/renderer.h"

namespace plat {

SceneViewport ComputeSceneViewport(int windowW, int windowH, int sceneW, int sceneH, ScaleMode mode) {
    const double ww = std::max(windowW, 1), wh = std::max(windowH, 1);
    const double sw = std::max(sceneW, 1), sh = std::max(sceneH, 1);
    SceneViewport vp;
    if (mode == ScaleMode::ResizeFill) {
        // The scene has the window's size and sits at its top-left corner 1:1.
        vp.w = sw;
        vp.h = sh;
        vp.scale = 1.0;
        return vp;
    }
    // Example: for a 1280x720 window and a 640x480 scene, scale = min(2, 1.5) = 1.5, so the scene
    // fills 960x720 at x 160, y 0.
    const double scale = std::min(ww / sw, wh / sh);
    vp.scale = scale;
    vp.w = sw * scale;
    vp.h = sh * scale;
    vp.x = (ww - vp.w) * 0.5;
    vp.y = (wh - vp.h) * 0.5;
    return vp;
}

ScenePoint WindowToScene(double wx, double wy, const SceneViewport& vp) {
    // A scale of 0 counts as 1, so the division cannot be by zero.
    const double s = vp.scale > 0.0 ? vp.scale : 1.0;
    return ScenePoint{(wx - vp.x) / s, (wy - vp.y) / s};
}

ScenePoint SceneToWindow(double sx, double sy, const SceneViewport& vp) {
    return ScenePoint{sx * vp.scale + vp.x, sy * vp.scale + vp.y};
}

Scene::Scene() = default;
Scene::~Scene() = default;

void Scene::Create(int width, int height) {
    width_ = std::clamp(width, 1, 8192);
    height_ = std::clamp(height, 1, 8192);
    // The old target is freed first, so two full-size targets are never alive at once.
    target_.reset();
    target_ = std::make_unique<RenderTexture>(width_, height_, background_);
    if (Renderer* r = Renderer::Current()) r->SetSceneTarget(target_.get());
}

void Scene::Destroy() {
    target_.reset();
}

void Scene::Resize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    // Only a changed size or a missing target recreates it, which also clears its content.
    if (target_ && width == width_ && height == height_) return;
    Create(width, height);
}

RenderTexture& Scene::Target() {
    // Made lazily at the stored size.
    if (!target_) Create(width_, height_);
    return *target_;
}

}  // namespace plat
