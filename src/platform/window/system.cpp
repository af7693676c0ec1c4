#include "platform/window/system.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/input/input.h"
#include "platform/input/input_sdl.h"
#include "platform/render/gl_context.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/system/log.h"

namespace plat {
namespace {

System* g_system = nullptr;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
constexpr uint64_t kFrameNs = 16'666'667;  // 1/60 s

uint64_t NowNs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

int ClampSide(int v) {
    return std::clamp(v, 1, 8192);
}

}  // namespace

struct System::Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool subsystemsUp = false;

    ~Sdl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // The video subsystem stays up for the rest of the process: quitting it
        // unloads the GL driver, which a later System would only load again
        // (and leak checkers could no longer name the driver's own allocations).
        // Audio and game controllers belong to others and are never touched.
        (void)subsystemsUp;
    }
};

System::System() = default;

std::unique_ptr<System> System::Create(const SystemOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<System> {
        if (error) *error = why;
        return nullptr;
    };
    if (g_system != nullptr) return fail("a System already exists");

    std::unique_ptr<System> sys(new System());
    sys->headless_ = options.headless;
    sys->sdl_ = std::make_unique<Sdl>();
    if (options.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Long input-method compositions arrive whole (SDL_TEXTEDITING_EXT) instead of cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(kSubsystems) != 0) return fail(std::string("SDL video: ") + SDL_GetError());
    sys->sdl_->subsystemsUp = true;
    // Keep the GL driver loaded for the whole process: SDL unloads it with the
    // last GL window otherwise, and a later System would load it again while
    // the driver's own allocations lose their names for leak checkers.
    static bool glLibraryPinned = false;
    if (!glLibraryPinned && SDL_GL_LoadLibrary(nullptr) == 0) glLibraryPinned = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    const int w = ClampSide(options.width), h = ClampSide(options.height);
    sys->title_ = options.title;
    sys->sdl_->window = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sys->sdl_->window) return fail(std::string("SDL window: ") + SDL_GetError());
    sys->sdl_->context = SDL_GL_CreateContext(sys->sdl_->window);
    if (!sys->sdl_->context) return fail(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
    if (SDL_GL_MakeCurrent(sys->sdl_->window, sys->sdl_->context) != 0)
        return fail(std::string("OpenGL context: ") + SDL_GetError());
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is not available");

    BeginGlContext();
    try {
        sys->renderer_ = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
        EndGlContext();
        return fail(e.what());
    }
    sys->scene_.Create(w, h);
    g_system = sys.get();
    sys->BeginFrame();
    return sys;
}

System::~System() {
    if (g_system == this) g_system = nullptr;
    if (sdl_ && sdl_->context) {
        SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
        scene_.Destroy();
        renderer_.reset();
        EndGlContext();
    }
    sdl_.reset();
}

System* System::Current() {
    return g_system;
}

bool System::Update() {
    // A minimised window shows nothing: no copy, no swap and no wait for the display (the caller's own
    // pacing keeps the frame rate). A screenshot asked for meanwhile waits for the next shown frame.
    if (!IsMinimized()) {
        ComposeFrame();
        // The first frame shows the window at once.
        if (!shown_) ShowFrame();
    } else {
        ShowFrame();
    }
    PumpEvents();
    FollowWindowSize();
    BeginFrame();
    return !IsClosing();
}

void System::BeginFrame() {
    renderer_->SetRenderTarget(nullptr);
    renderer_->SetSceneTarget(&scene_.TargetAsIs());
    scene_.BeginFrame();
    const SceneViewport vp = CurrentViewport();
    SystemInput().SetSceneMapping(vp.scale, vp.scale, vp.x, vp.y);
}

SceneViewport System::CurrentViewport() const {
    return ComputeSceneViewport(ClientWidth(), ClientHeight(), scene_.Width(), scene_.Height(),
                                scene_.GetScaleMode());
}

ScenePoint System::MapWindowToScene(double wx, double wy) const {
    return WindowToScene(wx, wy, CurrentViewport());
}

void System::Present() {
    ComposeFrame();
    ShowFrame();
}

void System::ComposeFrame() {
    ShowFrame();  // a frame drawn earlier goes first
    renderer_->Flush();
    if (!screenshotPath_.empty()) SaveScreenshot();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &dw, &dh);
    ComposeWindow(dw, dh);
    // Sent to the rasterizer now: it draws the window while the program goes on.
    glFlush();
    framePending_ = true;
    ++frames_;
}

void System::ShowFrame() {
    if (!framePending_) return;
    framePending_ = false;
    SDL_Window* win = sdl_->window;
    const int interval = vsync_ ? 1 : 0;
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);  // not every driver can; pacing below covers "off"
        swapInterval_ = interval;
    }
    if (!vsync_ && pacing_ && lastPresentNs_ != 0) {
        const uint64_t due = lastPresentNs_ + kFrameNs;
        ++pacedPresents_;
        for (uint64_t now = NowNs(); now < due; now = NowNs()) {
            if (due - now > 2'000'000)
                std::this_thread::sleep_for(std::chrono::nanoseconds(due - now - 1'500'000));
            else
                std::this_thread::yield();
        }
    }
    if (!shown_) {
        SDL_ShowWindow(win);
        shown_ = true;
    }
    SDL_GL_SwapWindow(win);
    lastPresentNs_ = NowNs();
}

void System::ComposeWindow(int dw, int dh) {
    const int ww = ClientWidth(), wh = ClientHeight();
    const double px = ww > 0 ? double(dw) / ww : 1.0, py = wh > 0 ? double(dh) / wh : 1.0;
    const SceneViewport vp = CurrentViewport();
    // Window rows run bottom first in GL: place and flip the scene accordingly.
    const int x = int(vp.x * px + 0.5), w = int(vp.w * px + 0.5);
    const int y = int(vp.y * py + 0.5), h = int(vp.h * py + 0.5);
    const bool scaled = w != scene_.Width() || h != scene_.Height();
    const HeldBackWay way = HeldBackPresentation(scaled);
    // Made before the window is bound: making it draws into the scene.
    RenderTexture* scene = way == HeldBackWay::None ? &scene_.Target() : nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, dw, dh);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scene != nullptr)
        renderer_->BlitToBoundFramebuffer(*scene, x, dh - (y + h), w, h,
                                          scaled && scene_.IsTextureFilterLinear(), true);
    else
        PresentHeldBack(way, x, dh - (y + h), w, h, scaled);
}

System::HeldBackWay System::HeldBackPresentation(bool scaled) const {
    if (!directPresent_ || !scene_.IsHeldBack()) return HeldBackWay::None;
    const SceneCopy* copy = scene_.HeldCopy();
    if (copy == nullptr) return HeldBackWay::Background;
    // The ways through the scene that this reproduces pixel for pixel: the background alone; a copy at
    // the texture's own size over the whole scene (the scene then holds the texture's very texels,
    // which are blitted the same way); a copy enlarged by a whole factor when the scene is shown 1:1
    // (its texels land in the window as they would in the scene). Other scales sample at points where
    // the two ways round differently, and go through the scene, as do a copy sampled with wrapping and
    // one over a scene that is not opaque.
    if (copy->sampler.addressU != TextureAddress::Clamp || copy->sampler.addressV != TextureAddress::Clamp)
        return HeldBackWay::None;
    if (ColorF::ToByte(scene_.FrameBackground().a) != 255) return HeldBackWay::None;
    const int sw = scene_.Width(), sh = scene_.Height();
    const int tw = copy->texture->Width(), th = copy->texture->Height();
    if (copy->x == 0 && copy->y == 0 && copy->w == sw && copy->h == sh && tw == sw && th == sh)
        return HeldBackWay::WholeScene;
    const bool wholeFactor = tw > 0 && th > 0 && copy->w >= tw && copy->w % tw == 0 && copy->h >= th &&
                             copy->h % th == 0 && copy->w / tw == copy->h / th;
    return wholeFactor && !scaled ? HeldBackWay::InPlace : HeldBackWay::None;
}

void System::PresentHeldBack(HeldBackWay way, int vx, int vy, int vw, int vh, bool scaled) {
    const SceneCopy* copy = scene_.HeldCopy();
    if (way != HeldBackWay::WholeScene) {
        // The background where no copy covers the scene, in the scene's place only.
        const uint32_t c = scene_.FrameBackground().ToRGBA8();
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        glClearColor(float(c & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f,
                     float((c >> 16) & 0xFFu) / 255.0f, float(c >> 24) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (copy != nullptr && way != HeldBackWay::Background) {
        // The scene's alpha is opaque; the texture's own alpha never shows.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        if (way == HeldBackWay::WholeScene)
            renderer_->BlitToBoundFramebuffer(*copy->texture, vx, vy, vw, vh,
                                              scaled && scene_.IsTextureFilterLinear(), true);
        else
            renderer_->BlitToBoundFramebuffer(*copy->texture, vx + copy->x,
                                              vy + (scene_.Height() - (copy->y + copy->h)), copy->w, copy->h,
                                              copy->sampler.filter == TextureFilter::Linear, true);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glDisable(GL_SCISSOR_TEST);
}

Image System::ReadWindowPixels() {
    ShowFrame();
    renderer_->Flush();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &dw, &dh);
    ComposeWindow(dw, dh);
    Image image(dw, dh);
    if (image.IsEmpty()) return image;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels());
    image.FlipVertical();  // GL rows run bottom first
    return image;
}

void System::PumpEvents() {
    BeginInputFrame();
    SDL_Event e;
    const Uint32 ourWindow = SDL_GetWindowID(sdl_->window);
    if (hangup_.TakeRequest()) closeRequested_ = true;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == ourWindow) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    break;
                default:
                    break;
            }
        }
        FeedInputEvent(e);
        if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
    }
}

void System::FollowWindowSize() {
    if (scene_.GetScaleMode() == ScaleMode::ResizeFill) scene_.Resize(ClientWidth(), ClientHeight());
}

void System::SaveScreenshot() {
    const std::string path = std::move(screenshotPath_);
    screenshotPath_.clear();
    const Image image = scene_.Target().ReadPixels();
    std::string why;
    if (!image.SavePNG(path, &why)) LogLine("screenshot " + path + " not saved (" + why + ")");
}

void System::SimulateCloseButton() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(sdl_->window);
    SDL_PushEvent(&e);
}

void System::SimulateMinimize(bool minimized) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    e.window.windowID = SDL_GetWindowID(sdl_->window);
    SDL_PushEvent(&e);
}

ClientArea System::UsableClientArea() const {
    // Offscreen drivers invent a display; there is no desktop to fit.
    if (headless_) return {};
    int display = SDL_GetWindowDisplayIndex(sdl_->window);
    if (display < 0) display = 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return {};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (style_ != WindowStyle::Sizable ||
        SDL_GetWindowBordersSize(sdl_->window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    ClientArea area;
    area.width = std::max(1, usable.w - std::max(0, left) - std::max(0, right));
    area.height = std::max(1, usable.h - std::max(0, top) - std::max(0, bottom));
    return area;
}

void System::RequestScreenshot(const std::string& path) {
    screenshotPath_ = path;
}

void System::SetTitle(const std::string& utf8) {
    title_ = utf8;
    SDL_SetWindowTitle(sdl_->window, title_.c_str());
}

void System::SetStyle(WindowStyle style) {
    style_ = style;
    const bool sizable = style == WindowStyle::Sizable;
    SDL_SetWindowBordered(sdl_->window, sizable ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(sdl_->window, sizable ? SDL_TRUE : SDL_FALSE);
}

void System::Resize(int width, int height, bool centre) {
    width = ClampSide(width);
    height = ClampSide(height);
    SDL_SetWindowSize(sdl_->window, width, height);
    if (centre) SDL_SetWindowPosition(sdl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    scene_.Resize(width, height);
    renderer_->SetSceneTarget(&scene_.Target());
}

int System::ClientWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    return std::max(w, 1);
}

int System::ClientHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl_->window, &w, &h);
    return std::max(h, 1);
}

void System::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(sdl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogLine(std::string("full screen switch failed: ") + SDL_GetError());
    // Our own state follows the request, so a driver without full screen
    // (offscreen) still toggles consistently.
    fullscreen_ = on;
}

void System::SetCursorVisible(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool System::IsCursorOverClient() const {
    return SDL_GetMouseFocus() == sdl_->window;
}

int System::WindowDpi() const {
    if (!shown_) return 96;
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(sdl_->window, &dw, &dh);
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    if (ww <= 0 || dw <= 0) return 96;
    return std::clamp(int(96.0 * dw / ww + 0.5), 24, 96 * 8);
}

int System::SystemDpi() const {
    return WindowDpi();
}

}  // namespace plat
