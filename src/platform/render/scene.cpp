#include "platform/render/scene.h"

#include <algorithm>
#include <optional>

#include "platform/render/mat3x2.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"
#include "platform/render/vertex2d.h"

namespace plat {
namespace {

// Colour from the source, alpha left as the destination has it.
constexpr BlendState ColourOnly() {
    BlendState s;
    s.srcColor = BlendFactor::One;
    s.dstColor = BlendFactor::Zero;
    s.srcAlpha = BlendFactor::Zero;
    s.dstAlpha = BlendFactor::One;
    return s;
}

// Colour left, alpha from the source.
constexpr BlendState AlphaOnly() {
    BlendState s;
    s.srcColor = BlendFactor::Zero;
    s.dstColor = BlendFactor::One;
    s.srcAlpha = BlendFactor::One;
    s.dstAlpha = BlendFactor::Zero;
    return s;
}

// The renderer's drawing state, put back when the scope ends.
class KeepState {
public:
    explicit KeepState(Renderer& r)
        : r_(r),
          target_(r.GetRenderTarget()),
          blend_(r.GetBlend()),
          sampler_(r.GetSampler(0)),
          scissor_(r.GetScissor()),
          local_(r.GetLocalTransform()),
          camera_(r.GetCameraTransform()),
          add_(r.GetAddColor()) {}
    ~KeepState() {
        r_.SetRenderTarget(target_);
        r_.SetBlend(blend_);
        r_.SetSampler(0, sampler_);
        if (scissor_)
            r_.SetScissor(*scissor_);
        else
            r_.ClearScissor();
        r_.SetTransform(local_, camera_);
        r_.SetAddColor(add_);
    }
    KeepState(const KeepState&) = delete;
    KeepState& operator=(const KeepState&) = delete;

private:
    Renderer& r_;
    RenderTexture* target_;
    BlendState blend_;
    SamplerState sampler_;
    std::optional<ScissorRect> scissor_;
    Mat3x2 local_, camera_;
    uint32_t add_;
};

// The texture over (x, y, w, h) as the game's frame chain has always drawn it: a strip of two triangles
// from the top-left corner down, then across.
void QueueCopy(Renderer& r, const SceneCopy& c) {
    const float x = float(c.x), y = float(c.y), w = float(c.w), h = float(c.h);
    const Vertex2D v[4] = {{x, y, 0, 0, 0xFFFFFFFFu, 0},
                           {x, y + h, 0, 1, 0xFFFFFFFFu, 0},
                           {x + w, y, 1, 0, 0xFFFFFFFFu, 0},
                           {x + w, y + h, 1, 1, 0xFFFFFFFFu, 0}};
    const uint16_t idx[6] = {0, 1, 2, 1, 2, 3};
    r.DrawTriangles(v, 4, idx, 6, c.texture);
}

// The copy replacing all four channels, then the whole scene made opaque again (under the renderer's
// current scissor, transformless).
void DrawCopyThenOpaque(Renderer& r, const SceneCopy& c, int sceneW, int sceneH) {
    r.SetRenderTarget(nullptr);
    r.SetTransform(Mat3x2::Identity(), Mat3x2::Identity());
    r.SetSampler(0, c.sampler);
    r.SetBlend(BlendState::Opaque());
    QueueCopy(r, c);
    r.SetBlend(AlphaOnly());
    DrawRect(r, RectF(0, 0, float(sceneW), float(sceneH)), ColorF(1, 1, 1, 1));
}

bool IsOpaque(const ColorF& c) {
    return ColorF::ToByte(c.a) == 255;
}

}  // namespace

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
    const double scale = std::min(ww / sw, wh / sh);
    vp.scale = scale;
    vp.w = sw * scale;
    vp.h = sh * scale;
    vp.x = (ww - vp.w) * 0.5;
    vp.y = (wh - vp.h) * 0.5;
    return vp;
}

ScenePoint WindowToScene(double wx, double wy, const SceneViewport& vp) {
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
    DropHeldBack();
    target_.reset();
    target_ = std::make_unique<RenderTexture>(width_, height_, background_);
    if (Renderer* r = Renderer::Current()) r->SetSceneTarget(target_.get());
}

void Scene::Destroy() {
    DropHeldBack();
    target_.reset();
}

void Scene::Resize(int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    if (target_ && width == width_ && height == height_) return;
    Create(width, height);
}

RenderTexture& Scene::Target() {
    if (!target_) Create(width_, height_);
    MakeHeldBack();
    return *target_;
}

RenderTexture& Scene::TargetAsIs() {
    if (!target_) Create(width_, height_);
    return *target_;
}

void Scene::BeginFrame() {
    RenderTexture& target = TargetAsIs();
    DropHeldBack();
    frameBackground_ = background_;
    Renderer* r = Renderer::Current();
    if (r == nullptr) {
        target.Clear(frameBackground_);
        return;
    }
    held_ = true;
    r->WatchTextures(target.GLName(), 0, [this](uint32_t) { MakeHeldBack(); });
}

void Scene::CopyTexture(const Texture& texture, int x, int y, int w, int h, const SamplerState& sampler) {
    Renderer* r = Renderer::Current();
    if (r == nullptr) return;
    const SceneCopy copy{&texture, x, y, w, h, sampler};
    const std::optional<ScissorRect> scissor = r->GetScissor();
    const bool wholeScissor =
        !scissor || (scissor->x <= 0 && scissor->y <= 0 && scissor->x + scissor->w >= width_ &&
                     scissor->y + scissor->h >= height_);
    if (held_ && copy_.texture == nullptr && !texture.IsEmpty() && r->GetRenderTarget() == nullptr &&
        wholeScissor && r->GetAddColor() == 0) {
        copy_ = copy;
        const uint32_t copied = texture.GLName();
        r->WatchTextures(TargetAsIs().GLName(), copied,
                         [this, copied](uint32_t touched) { MakeHeldBack(touched == copied); });
        return;
    }
    KeepState keep(*r);
    DrawCopyThenOpaque(*r, copy, width_, height_);
}

void Scene::MakeHeldBack(bool beforeCopiedChanges) {
    if (!held_) return;
    const SceneCopy copy = copy_;
    DropHeldBack();
    RenderTexture& target = TargetAsIs();
    target.Clear(frameBackground_);
    Renderer* r = Renderer::Current();
    if (copy.texture == nullptr || r == nullptr) return;
    KeepState keep(*r);
    r->ClearScissor();
    r->SetAddColor(0);
    if (IsOpaque(frameBackground_)) {
        // The scene is opaque already: the copy's colour alone gives the picture the copy and the
        // alpha pass below give.
        r->SetRenderTarget(nullptr);
        r->SetTransform(Mat3x2::Identity(), Mat3x2::Identity());
        r->SetSampler(0, copy.sampler);
        r->SetBlend(ColourOnly());
        QueueCopy(*r, copy);
    } else {
        DrawCopyThenOpaque(*r, copy, width_, height_);
    }
    r->Flush();
    // The copied texture is about to change (nothing in the program's own frame does that): llvmpipe
    // has been seen to drop the scene's drawing that samples it when the texture is cleared before that
    // drawing has run, so it runs now.
    if (beforeCopiedChanges) r->Finish();
}

void Scene::DropHeldBack() {
    if (held_)
        if (Renderer* r = Renderer::Current()) r->WatchTextures(0, 0, nullptr);
    held_ = false;
    copy_ = SceneCopy{};
}

}  // namespace plat
