/*
 * Builds unique screenshot file names from the local time and, after making the save folder, asks
 * the platform to save the next frame under that name.
 */
#include "gamewindow/game_screenshot.h"

#include "platform/system/log.h"
#include "platform/window/system.h"
#include "runtime/saves/hn_save_path.h"

std::string GAME_SCREENSHOT::NextPath(const std::string& folder, const plat::DateTime& now) {
    const std::string base = plat::FormatDateTime(now, "yyyy-MM-dd-HHmmss-SS");
    // Only the previous name is remembered, so the counter restarts at 1 whenever the time text
    // changes, and the first shot of a name gets no suffix.
    if (base == lastBase_) {
        ++count_;
    } else {
        lastBase_ = base;
        count_ = 1;
    }
    const std::string name = count_ == 1 ? base + ".png" : base + "-" + std::to_string(count_) + ".png";
    return SaveFilePath(folder, name);
}

std::string GAME_SCREENSHOT::Request(plat::System& system, const std::string& folder,
                                     const plat::DateTime& now) {
    const std::string path = NextPath(folder, now);
    if (path.empty()) {
        plat::LogLine("screenshot not saved: the save folder's path is refused");
        return {};
    }
    if (!EnsureSaveFolder(folder, path)) return {};
    system.RequestScreenshot(path);
    return path;
}
