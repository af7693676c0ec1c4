// The game window: the one form on the desktop, maximised inside it, in which the game runs. Its paint
// operation is each displayed frame of the game: Escape opens and closes the config screen, F12 asks for
// a screenshot, the frame's game steps run (none while the config screen is open), the play field and the
// front of the game screen are drawn, and the game screen is shown in the scene, fitted to it in portrait
// games. It also owns the config screen: a panel of controls over the frozen game on which the player
// edits the settings kept in the device (keys and pad buttons, volumes, window scale, V-Sync, full
// screen, language), resets them to the project's values or quits.
//
// The game window reads the program's globals: Device, World, CurrentProject, VSyncEnabled and the
// running plat::System. Everything here runs on the program thread inside the desktop's paint pass.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamewindow/game_screenshot.h"
#include "gamewindow/qel_ucommon.h"
#include "gui/qel_weak.h"
#include "runtime/world/hn_config_host.h"

class HN_WORLD;
class KT_TEXTURE;

namespace qel {

class CHECKBOX;
class COMBOBOX;
class DESKTOP;
class LABEL;

class UEXEC2 : public UCOMMON {
public:
    // Tags of the config screen's buttons.
    static constexpr int32_t TAG_DECIDE = 0;
    static constexpr int32_t TAG_CANCEL = 1;
    static constexpr int32_t TAG_EXIT = 2;
    static constexpr int32_t TAG_RESET = 3;
    static constexpr int32_t kPanelWidth = 528;

    // One row of the button table: the game button's name, its pad combo and its key combo.
    struct KEYROW {
        WEAK<PANEL> RowPanel;  // none for a button that got no row
        WEAK<LABEL> NameLabel;
        WEAK<COMBOBOX> PadCombo;
        WEAK<COMBOBOX> KeyCombo;
    };

    // The form on `owner` (the desktop) without caption, docker, border or bevel, maximised; the config
    // screen closed. Remembers the project's orientation as the package gave it (for Reset).
    UEXEC2(COMPONENT* owner, COMPONENT* parent);
    // Deletes the config screen's controls and image; detaches the world's configuration host.
    ~UEXEC2() override;

    // ---- Fields ----------------------------------------------------------------------------------
    bool bConfigOpen = false;
    // The config screen's controls: owned by the game window, borrowed here.
    WEAK<PANEL> ConfigPanel;
    WEAK<LABEL> LangLabel;
    WEAK<COMBOBOX> LangCombo;
    WEAK<EDITBOX> BgmBox;
    WEAK<EDITBOX> SeBox;
    WEAK<LABEL> ScreenLabel;
    WEAK<COMBOBOX> ScreenCombo;
    WEAK<CHECKBOX> VsyncCheck;
    WEAK<CHECKBOX> FullCheck;
    std::array<WEAK<LABEL>, 3> FuncLabels;
    WEAK<BUTTON> DecideButton;
    WEAK<BUTTON> CancelButton;
    WEAK<BUTTON> ExitButton;
    WEAK<BUTTON> ResetButton;
    std::array<KEYROW, 16> KeyRows;
    // The project's CONFIGNAME image drawn behind the controls; none while the screen is closed.
    std::unique_ptr<KT_TEXTURE> ConfigImage;

    // ---- Operations ------------------------------------------------------------------------------
    // The frame: keys, game steps, drawing, the game screen shown (see the file comment).
    void Paint() override;
    // "ButtonEvent" (the config buttons), "ConfigPaint" (the image behind the controls), then the common
    // form's handling.
    void OnEvent(EVENT& slot, COMPONENT* sender) override;

    // Frame step 2 of Main: Enter pressed this frame flips full screen, unless the config screen is open.
    void FullScreenKey();
    // The frame while nothing can be seen (minimised): the game steps only (none while the config screen
    // is open), without drawing.
    void HiddenFrame();

    // The config screen (see the file comment). BuildConfig makes the controls hidden and starts the
    // image's load; OpenConfig fills, places and shows them; CloseConfig applies them when asked to and
    // takes the screen down (its controls are deleted at the next frame, never inside their own event).
    void BuildConfig();
    void OpenConfig();
    void CloseConfig(bool apply);
    void OnConfigButton(COMPONENT* sender);
    // Resets the settings to the project's values and refreshes the screen.
    void ResetConfig();
    // The pause sound and the music paused or resumed (nothing while the world itself is paused).
    void PauseBgm(bool pause);
    // Border and frame style cleared on the component and its subtree (a combo's drop-down list aside).
    static void StripFrames(COMPONENT* component);

    // The window mode applied again and the desktop laid out to the new scene size.
    void ApplyWindowMode(bool centre);

    // The project's orientation as the package gave it.
    bool PackagePortrait() const { return packagePortrait_; }

private:
    // The world's side of the configuration command.
    class CONFIG_HOST : public HN_CONFIG_HOST {
    public:
        explicit CONFIG_HOST(UEXEC2& owner) : owner_(owner) {}
        void SetUiLanguage(int32_t index) override;
        void ApplyWindowMode() override;

    private:
        UEXEC2& owner_;
    };

    void HandleEscape();
    void DrawConfigImage();
    // Deletes the controls of screens closed earlier.
    void DeleteClosedControls();
    // Every control of the current build, for its deletion after the close.
    template <class T>
    T* Track(T* c) {
        built_.emplace_back(c);
        return c;
    }

    CONFIG_HOST host_{*this};
    HN_WORLD* hostWorld_ = nullptr;  // the world the host hangs on
    bool packagePortrait_ = false;
    // Full screen as it was when OpenConfig left it to fit the panel (-1: not left); every close puts
    // it back unless decide sets it from the check box.
    int32_t restoreFull_ = -1;
    std::vector<COMPONENT::WEAKREF> built_;
    std::vector<COMPONENT::WEAKREF> closed_;
    GAME_SCREENSHOT screenshot_;
};

// Start step 17: the game window on the desktop, the desktop's main form, and the world's configuration
// host while both live.
UEXEC2* CreateGameWindow(DESKTOP& desktop);

// The game window (the desktop's main form when it is one), or null.
UEXEC2* GameWindow();

}  // namespace qel
