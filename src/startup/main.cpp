#include "startup/main.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/worker/decode_worker.h"
#include "platform/render/render_texture.h"
#include "platform/system/any_case_path.h"
#include "platform/system/log.h"
#include "platform/system/resources.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "project/kt_project_window.h"
#include "startup/frame_clock.h"
#include "startup/frame_pacer.h"
#include "startup/splash.h"

#ifndef TESS_ARCHIVE_FILE_NAME
#define TESS_ARCHIVE_FILE_NAME "Tessaroon.DAT"
#endif
#ifndef TESS_SPLASH_FILE_NAME
#define TESS_SPLASH_FILE_NAME "Tessaroon.BIN"
#endif

std::string ArchiveFileName;
std::string SplashFileName;
int32_t DpiPercent = 100;
double DpiScale = 1.0;

namespace {

constexpr const char* kErrorTitle = "ERROR";
constexpr const char* kErrorText = "Initialize failed";

// Everything Main has brought up, released in the shutdown order whichever way Main leaves: after the
// loop, after a failed start step, or when a step throws.
class RUN_STATE {
public:
    RUN_STATE(const STARTUP_SEAMS& seams, KT_PACK& pack) : seams_(seams), pack_(pack) {}
    ~RUN_STATE() { Shutdown(); }
    RUN_STATE(const RUN_STATE&) = delete;
    RUN_STATE& operator=(const RUN_STATE&) = delete;

    void Trace(std::string_view step) const {
        if (seams_.Trace) seams_.Trace(step);
    }

    void Shutdown() {
        if (done_) return;
        done_ = true;
        if (guiCreated) {
            Call(seams_.DeleteGui);
        }
        if (project) {
            if (runtimeStarted && seams_.SaveScore) seams_.SaveScore(*project);
            if (seams_.ReleaseSoundPlayers) seams_.ReleaseSoundPlayers(*project);
        }
        if (runtimeStarted) Call(seams_.DestroyWorld);
        if (project) {
            CurrentProject = nullptr;
            project.reset();
            Trace("destroy project");
        }
        if (deviceUsed) {
            Device.Shutdown();
            Trace("device shutdown");
        }
        if (mounted) {
            pack_.Unmount(ArchiveFileName);
            Trace("unmount");
        }
        if (loaderStarted) {
            pack_.StopLoader();
            Trace("stop loader");
        }
        Device.hWnd = nullptr;
        system.reset();
    }

    std::unique_ptr<plat::System> system;
    bool loaderStarted = false;
    bool mounted = false;
    std::unique_ptr<KT_PROJECT> project;
    bool deviceUsed = false;
    bool runtimeStarted = false;
    bool guiCreated = false;
    bool looping = false;  // start-up is over: the frame loop runs

private:
    static void Call(const std::function<void()>& f) {
        if (f) f();
    }

    const STARTUP_SEAMS& seams_;
    KT_PACK& pack_;
    bool done_ = false;
};

// The start-up error box: "Initialize failed" and, on a second line, why, so that a player who started
// the game from a desktop (and never sees the log) learns the reason too.
std::string InitErrorText(const std::string& reason) {
    return reason.empty() ? std::string(kErrorText) : std::string(kErrorText) + "\n" + reason;
}

void ShowInitError(const STARTUP_SEAMS& seams, const std::string& reason) {
    if (!reason.empty()) plat::LogLine(std::string(kErrorText) + ": " + reason);
    if (seams.ShowError) seams.ShowError(kErrorTitle, InitErrorText(reason));
}

// Why the package could not be mounted, in the words a player needs: a missing file names the folder it
// was looked for in (the game is started from that folder).
std::string MountFailure(const std::string& archive, const std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(archive, ec)) {
        const std::filesystem::path folder = std::filesystem::current_path(ec);
        return archive + " was not found in " + (ec ? std::string("the current folder") : folder.string());
    }
    return error.empty() ? "cannot read " + archive : error;
}

// The splash minimum: sleep in 1 ms steps until `seconds` have passed since `start`.
void WaitSplashMinimum(FRAME_CLOCK& clock, int64_t start, double seconds) {
    const int64_t frequency = clock.Frequency();
    if (frequency <= 0) return;
    while (static_cast<double>(clock.Counter() - start) / static_cast<double>(frequency) < seconds) {
        clock.SleepMs(1);
    }
}

int Run(const MAIN_OPTIONS& options, const STARTUP_SEAMS& seams, RUN_STATE& run) {
    SYSTEM_FRAME_CLOCK systemClock;
    FRAME_CLOCK& clock = options.clock != nullptr ? *options.clock : systemClock;
    KT_PACK& pack = options.pack != nullptr ? *options.pack : KT_PACK::Global();

    // 1. The window and the graphics context, made here before anything that draws or reads the DPI.
    plat::SystemOptions systemOptions;
    systemOptions.headless = options.headless;
    std::string error;
    run.system = plat::System::Create(systemOptions, &error);
    if (!run.system) {
        ShowInitError(seams, error);
        return kExitInitFailed;
    }
    plat::System& system = *run.system;
    run.Trace("system");

    // 2. DPI from the window (96 when unknown).
    const int systemDpi = system.SystemDpi() > 0 ? system.SystemDpi() : 96;
    const int windowDpi = system.WindowDpi() > 0 ? system.WindowDpi() : 96;
    plat::LogLine("SYSTEM DPI = " + std::to_string(systemDpi));
    plat::LogLine("WINDOW DPI = " + std::to_string(windowDpi));
    DpiPercent =
        static_cast<int32_t>(static_cast<double>(systemDpi) * 100.0 / static_cast<double>(windowDpi));
    DpiScale = static_cast<double>(systemDpi) / static_cast<double>(windowDpi);

    // 3. Framework settings: no title yet; the scene is scaled smoothly into the window unless it maps 1:1.
    system.SetTitle("");
    system.GetScene().SetTextureFilterLinear(DpiPercent != 100);

    // 4. File names, as the game folder spells them: a game copied from Windows or a CD may carry
    // "TESSAROON.DAT" or "tessaroon.dat", which Windows opens as "Tessaroon.DAT".
    ArchiveFileName =
        plat::PathAnyCase(options.archiveFileName.empty() ? TESS_ARCHIVE_FILE_NAME : options.archiveFileName);
    SplashFileName =
        plat::PathAnyCase(options.splashFileName.empty() ? TESS_SPLASH_FILE_NAME : options.splashFileName);

    // 5. Splash, and its start time whether or not one was shown.
    {
        plat::Image splash = LoadSplashImage(SplashFileName, plat::FindResource(kSplashResourceName));
        ShowSplash(system, splash);
        run.Trace(splash.IsEmpty() ? "no splash" : "splash");
    }
    const int64_t splashStart = clock.Counter();

    // 6. The sound-effect decoder program, which loads its libraries while the package mounts and the
    // project is read.
    plat::SharedDecodeWorker().Prepare();

    // 7. The package loader thread.
    try {
        pack.StartLoader();
    } catch (const std::system_error& e) {
        ShowInitError(seams, std::string("cannot start the package loader: ") + e.what());
        return kExitInitFailed;
    }
    run.loaderStarted = true;
    run.Trace("start loader");

    // 8. The package.
    if (!pack.Mount(ArchiveFileName, &error)) {
        ShowInitError(seams, MountFailure(ArchiveFileName, error));
        system.Exit();
        return kExitInitFailed;
    }
    run.mounted = true;
    run.Trace("mount");

    // 9. Entry 0 read as the project; without one start-up cannot go on.
    error.clear();
    run.project = seams.ReadProject ? seams.ReadProject(pack, &error) : nullptr;
    if (!run.project) {
        ShowInitError(seams, error.empty() ? "no project in " + ArchiveFileName : error);
        system.Exit();
        return kExitInitFailed;
    }
    CurrentProject = run.project.get();
    KT_PROJECT& project = *run.project;
    run.Trace("read project");

    // 10. Device settings: CONFIG.INI, then the project's player settings.
    run.deviceUsed = true;
    Device.hWnd = &system;
    Device.ReadConfig();
    if (seams.ApplyProjectSettings) seams.ApplyProjectSettings(project, Device);
    run.Trace("device settings");

    // 11. Runtime start.
    run.runtimeStarted = true;
    if (seams.StartRuntime) seams.StartRuntime(project);
    run.Trace("start runtime");

    // 12. The first game screen (the window mode replaces it before the first frame).
    {
        KT_WINDOW_SIZE size = ComputeWindowSize(Device.Size, ScreenSettingsOf(&project));
        Device.pGameScreen = project.PORTRAIT ? CreateGameRenderTexture(size.ScreenH, size.ScreenW)
                                              : CreateGameRenderTexture(size.ScreenW, size.ScreenH);
    }

    // 13. The sound device.
    if (seams.StartSound) seams.StartSound(Device);

    // 14. Input on; the vsync switch from the settings.
    Device.bInputEnabled = 1;
    VSyncEnabled = Device.Timer == 0 ? 1 : 0;

    // 15. The splash stays at least its minimum time.
    WaitSplashMinimum(clock, splashStart, options.splashMinimumSeconds);

    // 16. The window: sizable, the project's title; only the close button ends the program.
    system.SetStyle(plat::WindowStyle::Sizable);
    ApplyWindowTitle(project);

    // 17. GUI, scene background, window mode.
    run.guiCreated = true;
    if (seams.CreateGui) seams.CreateGui(project, Device);
    system.GetRenderer().ResetState();
    system.GetScene().SetBackground(plat::ColorF(0, 0, 0, 1));
    {
        KT_WINDOW_SIZE size = ApplyWindowMode(Device, system, ScreenSettingsOf(&project), true);
        if (seams.LayoutDesktop) seams.LayoutDesktop(size.Width, size.Height);
    }
    run.Trace("window");

    // The frame loop: each frame runs its numbered steps, then waits for its time and shows the frame.
    FRAME_PACER pacer(clock);
    int64_t frames = 0;
    run.looping = true;
    system.SetVSync(VSyncEnabled != 0);
    if (options.maxFrames == 0) system.Exit();
    bool running = system.Update();
    while (running) {
        if (system.IsMinimized()) {
            // Nothing can be seen: in place of frame steps 1 and 2 the game goes on at its pace with
            // nothing drawn (and no full-screen key), and the frame's rest is slept away.
            if (seams.HiddenFramePass) seams.HiddenFramePass();
            pacer.WaitSleeping();
        } else {
            // Frame step 1: the GUI pass, with the game window's game steps and drawing inside it.
            if (seams.GuiPass) seams.GuiPass();
            // Frame step 2: the full-screen key.
            if (seams.FullScreenKey) seams.FullScreenKey();
            pacer.Wait();
        }
        ++frames;
        if (options.maxFrames >= 0 && frames >= options.maxFrames) system.Exit();
        system.SetVSync(VSyncEnabled != 0);
        running = system.Update();
    }
    plat::LogLine("Frame loop ended after " + std::to_string(frames) + " frames");
    run.Trace("loop ended");
    return kExitOk;
}

}  // namespace

int Main(const MAIN_OPTIONS& options, const STARTUP_SEAMS& seams) {
    KT_PACK& pack = options.pack != nullptr ? *options.pack : KT_PACK::Global();
    RUN_STATE run(seams, pack);
    int status = kExitInitFailed;
    try {
        status = Run(options, seams, run);
    } catch (const std::exception& e) {
        // During start-up it is the start-up error box; later the error alone.
        if (run.looping) {
            plat::LogLine(std::string("Stopped by an error: ") + e.what());
            if (seams.ShowError) seams.ShowError(kErrorTitle, e.what());
        } else {
            ShowInitError(seams, e.what());
        }
        status = kExitInitFailed;
    }
    run.Shutdown();
    return status;
}
