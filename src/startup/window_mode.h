// The program's window mode and title, from CurrentProject, the device and the running System.
#pragma once

#include "device/kt_window_mode.h"

class KT_PROJECT;

// The screen settings of a project (SCREENW, SCREENH, SCREENR, PORTRAIT); the defaults without one.
KT_SCREEN_SETTINGS ScreenSettingsOf(const KT_PROJECT* project);

// ApplyWindowMode on Device and the running System with CurrentProject's screen settings; nothing (and
// the computed sizes) without a System.
KT_WINDOW_SIZE ApplyWindowMode(bool centre);

// The window title: the project's TITLE converted from the ANSI code page to UTF-8.
void ApplyWindowTitle(const KT_PROJECT& project);
