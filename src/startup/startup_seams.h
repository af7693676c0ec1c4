// The steps of start-up, the frame and shutdown that belong to other subsystems, as named seams that Main
// calls at their place. DefaultStartupSeams() fills each with the program's own function; a step whose
// subsystem is not there yet does the least that keeps the program honest (it never pretends to work:
// until the GUI and the runtime exist the window shows the cleared game screen). Tests replace seams to
// record the order or to drive Main.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class KT_DEVICE;
class KT_PACK;
class KT_PROJECT;

struct STARTUP_SEAMS {
    // ---- start order ----
    // Step 9: entry 0 of the mounted package read as the project. Null (error says why) ends
    // start-up like a failed mount.
    std::function<std::unique_ptr<KT_PROJECT>(KT_PACK& pack, std::string* error)> ReadProject;
    // Step 10, after CONFIG.INI: the project's player settings laid over the device settings.
    std::function<void(const KT_PROJECT& project, KT_DEVICE& device)> ApplyProjectSettings;
    // Step 11: the play rectangle from the project, then StartRuntime.
    std::function<void(KT_PROJECT& project)> StartRuntime;
    // Step 13: the sound device (start-up goes on silent when it cannot be opened).
    std::function<void(KT_DEVICE& device)> StartSound;
    // Step 17: the desktop with its cursor and language table, and the game window.
    std::function<void(KT_PROJECT& project, KT_DEVICE& device)> CreateGui;
    // After every window-mode change: the desktop takes the rectangle (0, 0, width, height).
    std::function<void(int32_t width, int32_t height)> LayoutDesktop;

    // ---- frame ----
    // Frame step 1: cursor, desktop update, form order, painting, popups and the GUI cursor. The game
    // (the game screen cleared, the frame's game steps, the game screen shown in the scene) is painted by
    // the game window inside the desktop; without a desktop it is the whole pass.
    std::function<void()> GuiPass;
    // Frame step 2: Enter, pressed this frame while the config screen is closed, toggles full screen.
    std::function<void()> FullScreenKey;
    // Frame steps 1 and 2 while the window is minimised or hidden, when nothing of a frame can be seen:
    // the game window's frame without any drawing, that is the frame's game steps (none while the config
    // screen is open), so the game keeps its pace without spending the machine on pictures.
    std::function<void()> HiddenFramePass;

    // ---- shutdown order ----
    // Step 1: the GUI deleted, GameRunning cleared.
    std::function<void()> DeleteGui;
    // Step 2 (only with a project): score.bin written when the project asks for it.
    std::function<void(KT_PROJECT& project)> SaveScore;
    // Step 3: the records' sound-effect and music players released.
    std::function<void(KT_PROJECT& project)> ReleaseSoundPlayers;
    // Step 4: the world destroyed (Main destroys the project right after).
    std::function<void()> DestroyWorld;

    // ---- reporting ----
    // The start-up error box ("ERROR" / "Initialize failed"); also logged. Never blocks without a display.
    std::function<void(const std::string& title, const std::string& text)> ShowError;
    // Receives the name of each of Main's own steps as it runs (tests follow the order with it).
    std::function<void(std::string_view step)> Trace;
};

// The program's seams.
STARTUP_SEAMS DefaultStartupSeams();
