#include "startup/startup_seams.h"

#include "audio/kt_bgm.h"
#include "device/kt_device.h"
#include "gamewindow/qel_uexec2.h"
#include "gui/qel_desktop.h"
#include "gui/qel_gui_pass.h"
#include "gui/qel_language.h"
#include "platform/audio/audio_device.h"
#include "platform/render/mat3x2.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/system/log.h"
#include "platform/system/message_box.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_project_window.h"
#include "project/kt_sound_players.h"
#include "runtime/hn_runtime.h"
#include "runtime/saves/hn_save_path.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "startup/main.h"

namespace {

// ---- start ----

std::unique_ptr<KT_PROJECT> SeamReadProject(KT_PACK& pack, std::string* error) {
    return KtLoadProjectFromPackage(pack, error);
}

void SeamApplyProjectSettings(const KT_PROJECT& project, KT_DEVICE& device) {
    ApplySettingsLayer(device, ProjectSettingsLayer(project));
    // The input poll reads these two project values at every game step.
    device.MouseUse = project.MOUSEUSE ? 1 : 0;
    device.ButtonCount = project.BTNNUM;
}

// The runtime start: the play rectangle is taken from the project by StartRuntime itself.
void SeamStartRuntime(KT_PROJECT& project) {
    StartRuntime(project, Device);
    // Said now, before the player plays a game whose score, replay or screenshots could not be kept.
    const std::string folder = SaveFolderName(project.SAVEFOLDER);
    const std::string problem = SaveFolderWriteProblem(folder);
    if (!problem.empty())
        plat::LogLine("save folder " + (folder.empty() ? std::string(".") : folder) + " cannot be written (" +
                      problem + "): scores, replays and screenshots will not be saved");
}

void SeamStartSound(KT_DEVICE& device) {
    device.pDirectSound = KT_BGM::CreateSoundDevice();
}

// The desktop Main creates in start step 17 and deletes in shutdown step 1 (qel::pDesktop points at it
// while it lives).
std::unique_ptr<qel::DESKTOP>& Desktop() {
    static std::unique_ptr<qel::DESKTOP> desktop;
    return desktop;
}

// The desktop with its cursor and language table; the UI strings of the player's language; the game
// window as the desktop's main form.
void SeamCreateGui(KT_PROJECT&, KT_DEVICE& device) {
    Desktop() = std::make_unique<qel::DESKTOP>();
    qel::DESKTOP& desktop = *Desktop();
    if (qel::pLanguage) {
        qel::pLanguage->Index = qel::LANGUAGE::ClampIndex(device.Lang);
        qel::pLanguage->Load();
    }
    desktop.DpiScale = DpiScale;
    desktop.Rect = desktop.DesignRect = qel::RECT{0, 0, 4096, 4096};
    desktop.Relayout();
    qel::CreateGameWindow(desktop);
}

// Every window-mode change: the desktop takes the window's client size.
void SeamLayoutDesktop(int32_t width, int32_t height) {
    if (Desktop()) Desktop()->Resize(width, height);
}

// ---- frame ----

// GameStep: the frame's game steps and the play field.
void SeamGameStep(bool runSteps) {
    GameStep(runSteps);
}

// PresentGame: the game screen into the scene, then the play-field render targets swapped.
void SeamPresentGame(int32_t x, int32_t y, int32_t w, int32_t h) {
    PresentGame(Device, x, y, w, h);
}

// The game's part of the frame without a desktop: the cleared game screen, the game steps, and the game
// screen shown in the whole scene. With a desktop the game window does it inside its paint.
void PaintGame(plat::System& system) {
    if (Device.pGameScreen) Device.pGameScreen->Clear(plat::ColorF(0, 0, 0, 1));
    SeamGameStep(true);
    DrawFront();
    plat::Scene& scene = system.GetScene();
    SeamPresentGame(0, 0, scene.Width(), scene.Height());
}

// The GUI pass: the desktop's input step and form order, the desktop painted (the game window draws the
// game), an overlay popup and the toolkit's cursor on top.
void SeamGuiPass() {
    plat::System* system = plat::System::Current();
    if (system == nullptr) return;
    qel::DESKTOP* desktop = Desktop().get();
    if (desktop == nullptr) {
        PaintGame(*system);
        return;
    }
    qel::BeginGuiPass(*desktop, *system, DpiPercent);
    qel::PaintGui(*desktop, *system);
    qel::EndGuiPass(*desktop, *system);
}

// The frame nobody can see: the game's steps go on at their pace and nothing is drawn (none while the
// game window's config screen is open).
void SeamHiddenFramePass() {
    if (qel::UEXEC2* window = qel::GameWindow()) {
        window->HiddenFrame();
        return;
    }
    RunGameSteps(true);
}

void SeamFullScreenKey() {
    if (qel::UEXEC2* window = qel::GameWindow()) {
        window->FullScreenKey();
        return;
    }
    ApplyFullScreenKey();
}

// ---- shutdown ----

// Step 1: the desktop with every form, its cursor and its language table; GameRunning cleared before the
// world goes.
void SeamDeleteGui() {
    Desktop().reset();
    GameRunning = 0;
}
// score.bin when the project asks for it, also when the program ends during a demo or replay: the
// settings may have changed on the config screen meanwhile. The player's rankings and own flags go in
// (the world keeps the flags aside while the recorded game's play), never the recorded game's.
void SeamSaveScore(KT_PROJECT& project) {
    if (World == nullptr || !project.SAVESCORE || !World->Score) return;
    World->Score->Save();
}
void SeamReleaseSoundPlayers(KT_PROJECT& project) {
    KtReleaseSoundPlayers(project);
}
void SeamDestroyWorld() {
    DestroyWorld();
}

// Logged, and shown only where a display can show it (never blocking headless).
void SeamShowError(const std::string& title, const std::string& text) {
    plat::ShowMessageBox(title, text, plat::MessageBoxIcon::Error);
}

}  // namespace

STARTUP_SEAMS DefaultStartupSeams() {
    STARTUP_SEAMS s;
    s.ReadProject = SeamReadProject;
    s.ApplyProjectSettings = SeamApplyProjectSettings;
    s.StartRuntime = SeamStartRuntime;
    s.StartSound = SeamStartSound;
    s.CreateGui = SeamCreateGui;
    s.LayoutDesktop = SeamLayoutDesktop;
    s.GuiPass = SeamGuiPass;
    s.FullScreenKey = SeamFullScreenKey;
    s.HiddenFramePass = SeamHiddenFramePass;
    s.DeleteGui = SeamDeleteGui;
    s.SaveScore = SeamSaveScore;
    s.ReleaseSoundPlayers = SeamReleaseSoundPlayers;
    s.DestroyWorld = SeamDestroyWorld;
    s.ShowError = SeamShowError;
    return s;
}
