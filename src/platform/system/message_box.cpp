/*
 * Logs every message, then hands it to a replacement handler if one is set. Otherwise it shows an
 * SDL box, but only when a display looks available. The handler is copied out under its mutex and
 * called after the lock is released, so a handler may call SetMessageBoxHandler without deadlock.
 */
#include "platform/system/message_box.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/system/log.h"

namespace plat {
namespace {

std::mutex gHandlerMutex;
MessageBoxHandler gHandler;

bool IsHeadlessDriver(const char* driver) {
    if (!driver) return false;
    const std::string_view d(driver);
    // Driver names taken to have no screen a box could appear on.
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool CanShowMessageBox() {
    // When SDL video is running, its current driver decides. Otherwise the environment variable
    // that would choose the driver does.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    // Without SDL video running, a box needs a display server to talk to.
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

bool ShowMessageBox(std::string_view title, std::string_view text, MessageBoxIcon icon) {
    const char* kind = icon == MessageBoxIcon::Error     ? "error"
                       : icon == MessageBoxIcon::Warning ? "warning"
                                                         : "information";
    LogLine(std::string("message box (") + kind + "): " + std::string(title) + ": " + std::string(text));
    MessageBoxHandler handler;
    {
        std::lock_guard lock(gHandlerMutex);
        handler = gHandler;
    }
    if (handler) return handler(title, text, icon);
    // With no display, the message has only been logged and false is returned, so nothing blocks.
    if (!CanShowMessageBox()) return false;
    const Uint32 flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                         : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                           : SDL_MESSAGEBOX_INFORMATION;
    const std::string t(title), m(text);
    // No parent window is given. SDL returns nonzero on failure, and its error text goes to the
    // log.
    if (SDL_ShowSimpleMessageBox(flags, t.c_str(), m.c_str(), nullptr) != 0) {
        LogLine(std::string("message box could not be shown: ") + SDL_GetError());
        return false;
    }
    return true;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(gHandlerMutex);
    std::swap(gHandler, handler);
    return handler;
}

}  // namespace plat
