#include "device/kt_window_mode.h"

#include <algorithm>

#include "device/kt_device.h"
#include "platform/render_texture.h"
#include "platform/system.h"

KT_VIEW_RECT GameViewRect;

namespace {
constexpr int32_t kMaxSide = 8192;
}

KT_WINDOW_SIZE ComputeWindowSize(int32_t deviceSize, const KT_SCREEN_SETTINGS& screen) {
    KT_WINDOW_SIZE out;
    out.ScreenW = std::clamp(screen.ScreenW, 1, kMaxSide);
    out.ScreenH = std::clamp(screen.ScreenH, 1, kMaxSide);
    int64_t scale = deviceSize > 0 ? deviceSize : static_cast<int64_t>(screen.ScreenR) + 1;
    int32_t longest = std::max(out.ScreenW, out.ScreenH);
    scale = std::clamp<int64_t>(scale, 1, std::max(1, kMaxSide / longest));
    out.Scale = static_cast<int32_t>(scale);
    if (screen.Portrait) {
        out.Width = out.ScreenH * out.Scale;
        out.Height = out.ScreenW * out.Scale;
        out.Mode = plat::ScaleMode::ResizeFill;
    } else {
        out.Width = out.ScreenW * out.Scale;
        out.Height = out.ScreenH * out.Scale;
        out.Mode = plat::ScaleMode::AspectFit;
    }
    return out;
}

KT_WINDOW_SIZE ApplyWindowMode(KT_DEVICE& device, plat::System& system, const KT_SCREEN_SETTINGS& screen,
                               bool centre) {
    KT_WINDOW_SIZE size = ComputeWindowSize(device.Size, screen);
    plat::Scene& scene = system.GetScene();
    scene.SetScaleMode(size.Mode);
    scene.Resize(size.Width, size.Height);
    if (device.Full != 0) {
        if (!system.IsFullscreen()) {
            system.Resize(size.Width, size.Height, centre);
            system.SetStyle(plat::WindowStyle::Frameless);
            system.SetFullscreen(true);
        }
    } else {
        // Back from full screen: restore first, then make the window sizable at its size.
        if (system.IsFullscreen()) system.SetFullscreen(false);
        system.SetStyle(plat::WindowStyle::Sizable);
        system.Resize(size.Width, size.Height, centre);
    }
    GameViewRect = KT_VIEW_RECT{0, 0, size.ScreenW, size.ScreenH};
    // The game screen always has the project's screen size; only the window and scene change.
    device.pGameScreen.reset();
    device.pGameScreen = CreateGameRenderTexture(size.ScreenW, size.ScreenH);
    return size;
}
