// The program's window as the running project asks for it: the project's screen settings, the window mode
// applied with them to Device and the running System, the full-screen key and the title. Main sets the
// window up with them; the game window applies the mode again from its config screen, the script's
// configuration command and the full-screen key.
#pragma once

#include <optional>

#include "device/kt_window_mode.h"

class KT_PROJECT;

// The screen settings of a project (SCREENW, SCREENH, SCREENR, PORTRAIT); the defaults without one.
KT_SCREEN_SETTINGS ScreenSettingsOf(const KT_PROJECT* project);

// ApplyWindowMode on Device and the running System with CurrentProject's screen settings. The sizes used;
// nothing (and nothing changed) without a System.
std::optional<KT_WINDOW_SIZE> ApplyProjectWindowMode(bool centre);

// The full-screen key: Enter pressed this frame flips Device's full-screen setting and applies the window
// mode, centred. The sizes used; nothing when Enter was not pressed or no System runs.
std::optional<KT_WINDOW_SIZE> ApplyFullScreenKey();

// The window title: the project's TITLE converted from the ANSI code page to UTF-8.
void ApplyWindowTitle(const KT_PROJECT& project);
