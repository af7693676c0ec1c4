/*
 * Connects the running project to the window. The project's screen fields become
 * KT_SCREEN_SETTINGS, which ApplyWindowMode applies to the global Device and the current
 * plat::System. Enter toggles Device.Full and re-applies the mode centred, and the title comes
 * from TITLE.
 */
#include "project/kt_project_window.h"

#include "device/kt_device.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/text/text_convert.h"
#include "platform/window/system.h"
#include "project/kt_project.h"

KT_SCREEN_SETTINGS ScreenSettingsOf(const KT_PROJECT* project) {
    KT_SCREEN_SETTINGS s;
    // With no project, the default-constructed settings are returned unchanged.
    if (project == nullptr) return s;
    s.ScreenW = project->SCREENW;
    s.ScreenH = project->SCREENH;
    s.ScreenR = project->SCREENR;
    s.Portrait = project->PORTRAIT;
    return s;
}

std::optional<KT_WINDOW_SIZE> ApplyProjectWindowMode(bool centre) {
    plat::System* system = plat::System::Current();
    if (system == nullptr) return std::nullopt;
    return ApplyWindowMode(Device, *system, ScreenSettingsOf(CurrentProject), centre);
}

std::optional<KT_WINDOW_SIZE> ApplyFullScreenKey() {
    if (!plat::Input().WentDown(plat::vk::kReturn)) return std::nullopt;
    // Any non-zero Full counts as on, so the toggle always leaves Full at exactly 0 or 1.
    Device.Full = Device.Full != 0 ? 0 : 1;
    return ApplyProjectWindowMode(true);
}

void ApplyWindowTitle(const KT_PROJECT& project) {
    if (plat::System* system = plat::System::Current()) system->SetTitle(plat::AnsiToUtf8(project.TITLE));
}
