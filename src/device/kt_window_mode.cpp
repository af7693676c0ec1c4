/*
 * Computes the window, scene and game-screen sizes from the project's screen settings, the
 * device's scale and the usable desktop, then applies them. ComputeWindowSize is pure.
 * ApplyWindowMode reads the desktop limit, logs a reduced scale, and sets the scene's scale mode
 * and size. It then switches the windowed or full-screen style, writes the global view rectangle
 * and makes a fresh game render texture.
 */
#include "device/kt_window_mode.h"

#include <algorithm>
#include <string>

#include "device/kt_device.h"
#include "platform/render/render_texture.h"
#include "platform/system/log.h"
#include "platform/window/system.h"

KT_VIEW_RECT GameViewRect;

namespace {
constexpr int32_t kMaxSide = 8192;
}

KT_WINDOW_SIZE ComputeWindowSize(int32_t deviceSize, const KT_SCREEN_SETTINGS& screen,
                                 const KT_CLIENT_LIMIT& limit) {
    KT_WINDOW_SIZE out;
    out.ScreenW = std::clamp(screen.ScreenW, 1, kMaxSide);
    out.ScreenH = std::clamp(screen.ScreenH, 1, kMaxSide);
    // Example: a Size of 0 and a SCREENR of 1 request scale 2; the 64-bit sum keeps SCREENR + 1
    // from overflowing when SCREENR is INT32_MAX.
    const int64_t requested = deviceSize > 0 ? deviceSize : static_cast<int64_t>(screen.ScreenR) + 1;
    out.RequestedScale = static_cast<int32_t>(std::clamp<int64_t>(requested, 1, INT32_MAX));
    // The window's sides at scale 1 (portrait turns the window).
    const int32_t sideW = screen.Portrait ? out.ScreenH : out.ScreenW;
    const int32_t sideH = screen.Portrait ? out.ScreenW : out.ScreenH;
    // Example: a 640x480 landscape screen on a 1920x1040 usable desktop gives 8192/640 = 12,
    // 1920/640 = 3 and 1040/480 = 2, so the scale is at most 2 and a requested 3 becomes 2. The
    // sides are at least 1, so the divisions are defined.
    int32_t largest = kMaxSide / std::max(sideW, sideH);
    if (limit.Width > 0 && limit.Height > 0)
        largest = std::min({largest, limit.Width / sideW, limit.Height / sideH});
    // std::max keeps the upper bound at least 1 when not even scale 1 fits, so the clamp's bounds
    // stay ordered.
    out.Scale = static_cast<int32_t>(std::clamp<int64_t>(requested, 1, std::max(1, largest)));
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
    const plat::ClientArea usable = system.UsableClientArea();
    KT_WINDOW_SIZE size =
        ComputeWindowSize(device.Size, screen, KT_CLIENT_LIMIT{usable.width, usable.height});
    if (size.Scale < size.RequestedScale) {
        const std::string where = usable.width > 0 && usable.height > 0
                                      ? "the usable desktop of " + std::to_string(usable.width) + "x" +
                                            std::to_string(usable.height)
                                      : std::to_string(kMaxSide) + " pixels a side";
        plat::LogLine("window scale " + std::to_string(size.RequestedScale) + " does not fit " + where +
                      ": using " + std::to_string(size.Scale));
    }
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
