#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/image/image.h"
#include "platform/render/scene.h"
#include "platform/system/hangup_watch.h"

namespace plat {

class Renderer;

enum class WindowStyle {
    Sizable,    // border, title bar, resizable
    Frameless,  // no border or title bar
};

// A client size in window units; 0 sides mean unknown.
struct ClientArea {
    int width = 0;
    int height = 0;
};

struct SystemOptions {
    // Use SDL's offscreen video driver (real GL, no display): tests, benchmarks, CI.
    bool headless = false;
    int width = 640;  // initial client and scene size, clamped to 1..8192
    int height = 480;
    std::string title;
};

// The process's window, GL context, scene and renderer. One at a time; made
// and used on the program thread. The window stays hidden until the first
// frame is presented.
class System {
public:
    // Null (and a reason in error) when SDL or the GL 3.3 context cannot be made.
    static std::unique_ptr<System> Create(const SystemOptions& options, std::string* error = nullptr);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The running System, or null.
    static System* Current();

    // Presents the frame (scene into the window, honouring vsync; nothing while
    // minimised), shows the window on the first call, starts a new input frame
    // and pumps the events.
    // Returns false once the close button was pressed, the process was asked to
    // end (SIGINT, SIGTERM, or SIGHUP when the terminal closed) or Exit() was called.
    // Afterwards the scene is cleared to its background and drawing targets it.
    // After the first frame the window's picture is drawn here but swapped to the
    // display only at ShowFrame (or the next Update): the GL draws it while the
    // program works on the next frame's game steps.
    bool Update();
    // Swaps the frame Update drew into the window to the display (waiting for the
    // display with vsync on), when it is not shown yet. The game frame calls it
    // once its game steps are done, before it draws.
    void ShowFrame();
    bool IsFrameWaiting() const { return framePending_; }
    // Queues the event the window's close button sends (tests and tools use it
    // to exercise the one termination trigger without a display).
    void SimulateCloseButton();
    // Asks the loop to end: the next Update returns false.
    void Exit() { exitRequested_ = true; }
    bool IsClosing() const { return closeRequested_ || exitRequested_; }

    // Vsync on: presentation waits for the display (swap interval 1). Off: it
    // waits until 1/60 s has passed since the previous present, then presents.
    // Read at every present.
    void SetVSync(bool on) { vsync_ = on; }
    bool GetVSync() const { return vsync_; }
    // Off: with vsync off, presents come as fast as they are made (benchmarks measure the frame's own
    // cost). On by default.
    void SetFramePacing(bool on) { pacing_ = on; }
    bool GetFramePacing() const { return pacing_; }
    // Presents so far that went through the pacing (each waits out what is left of the 1/60 s since the one
    // before, if anything): what the pacing did, for tests that must not judge it by the time a busy
    // machine takes.
    uint64_t PacedPresents() const { return pacedPresents_; }

    // Window.
    void SetTitle(const std::string& utf8);
    const std::string& GetTitle() const { return title_; }
    void SetStyle(WindowStyle style);
    WindowStyle GetStyle() const { return style_; }
    // Client size, each side clamped to 1..8192; also resizes the scene to the
    // same size. centre: the window is centred on its display.
    void Resize(int width, int height, bool centre);
    int ClientWidth() const;
    int ClientHeight() const;
    // Our own full-screen state: on = desktop-sized borderless full screen.
    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen_; }
    bool IsShown() const { return shown_; }
    // The largest client size that fits the usable part of the desktop of the window's display (without
    // panels and docks, and without the window's frame when the window manager tells it). Unknown (0
    // sides) headless or when the display cannot tell.
    ClientArea UsableClientArea() const;
    // Minimised or hidden after having been shown: nothing of a frame can be seen, so Update presents
    // nothing (it still pumps the events) and callers may skip their drawing.
    bool IsMinimized() const { return shown_ && (minimized_ || hidden_); }
    // Queues the events the window manager sends when the window is minimised (true) or restored (false),
    // so tests and tools can exercise the minimised state without a display.
    void SimulateMinimize(bool minimized);

    // System mouse cursor over the client area.
    void SetCursorVisible(bool visible);
    bool IsCursorOverClient() const;

    // DPI of the window's display (96 × drawable pixels per window unit; 96 when
    // unknown or before the window exists) and of the system (primary display).
    int WindowDpi() const;
    int SystemDpi() const;

    // Saves the next presented frame (the scene's pixels) to a PNG file, whole or
    // not at all. The folder is not created; a failure is logged (one line naming
    // the file and the system's reason) and otherwise ignored.
    void RequestScreenshot(const std::string& path);

    Scene& GetScene() { return scene_; }
    Renderer& GetRenderer() { return *renderer_; }

    // Maps a window position (in window units) to scene coordinates as the
    // current presentation does.
    ScenePoint MapWindowToScene(double wx, double wy) const;
    SceneViewport CurrentViewport() const;

    // Presents exactly like Update but does not pump events, and shows the frame
    // at once (for splash-like callers that draw twice in a row; Update remains
    // the normal path).
    void Present();

    // Frames presented so far.
    uint64_t FrameCount() const { return frames_; }

    // The window's picture as presenting now would make it (top row first), without presenting; for
    // tests and tools. Afterwards the window's back buffer holds it.
    Image ReadWindowPixels();
    // On (the default): a frame whose scene holds nothing but its background and a held-back copy (see
    // Scene) goes straight into the window. Off: every frame goes through the scene (tests compare both).
    void SetDirectPresent(bool on) { directPresent_ = on; }

private:
    System();
    struct Sdl;
    void BeginFrame();
    void PumpEvents();
    void FollowWindowSize();
    void SaveScreenshot();
    // How a frame whose scene is held back reaches the window (None: through the scene).
    enum class HeldBackWay { None, Background, WholeScene, InPlace };
    void ComposeFrame();
    void ComposeWindow(int drawableW, int drawableH);
    HeldBackWay HeldBackPresentation(bool scaled) const;
    void PresentHeldBack(HeldBackWay way, int vx, int vy, int vw, int vh, bool scaled);

    std::unique_ptr<Sdl> sdl_;
    Scene scene_;
    std::unique_ptr<Renderer> renderer_;
    // SIGHUP (the terminal closed) ends the loop as the close button does.
    HangupWatch hangup_;
    std::string title_;
    std::string screenshotPath_;
    WindowStyle style_ = WindowStyle::Sizable;
    bool vsync_ = true;
    bool pacing_ = true;
    bool fullscreen_ = false;
    bool shown_ = false;
    bool minimized_ = false;
    bool hidden_ = false;
    bool headless_ = false;
    bool closeRequested_ = false;
    bool exitRequested_ = false;
    bool directPresent_ = true;
    bool framePending_ = false;  // drawn into the window, not swapped yet
    int swapInterval_ = -1;
    uint64_t frames_ = 0;
    uint64_t lastPresentNs_ = 0;
    uint64_t pacedPresents_ = 0;
};

}  // namespace plat
