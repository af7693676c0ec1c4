/*
 * Reads the screen settings of CurrentProject and applies them to Device through the running
 * System, and sets the window title from the project; without a System, only the window sizes are
 * computed.
 */
#include "startup/window_mode.h"

#include "device/kt_device.h"
#include "platform/text/text_convert.h"
#include "platform/window/system.h"
#include "project/kt_project.h"

KT_SCREEN_SETTINGS ScreenSettingsOf(const KT_PROJECT* project) {
    KT_SCREEN_SETTINGS s;
    // With no project, s goes back untouched, holding whatever its declaration gives it.
    if (project == nullptr) return s;
    s.ScreenW = project->SCREENW;
    s.ScreenH = project->SCREENH;
    s.ScreenR = project->SCREENR;
    s.Portrait = project->PORTRAIT;
    return s;
}

KT_WINDOW_SIZE ApplyWindowMode(bool centre) {
    KT_SCREEN_SETTINGS screen = ScreenSettingsOf(CurrentProject);
    plat::System* system = plat::System::Current();
    // No System is running, so nothing is applied; the caller still gets the sizes computed from
    // Device.Size.
    if (system == nullptr) return ComputeWindowSize(Device.Size, screen);
    return ApplyWindowMode(Device, *system, screen, centre);
}

void ApplyWindowTitle(const KT_PROJECT& project) {
    if (plat::System* system = plat::System::Current()) system->SetTitle(plat::AnsiToUtf8(project.TITLE));
}
