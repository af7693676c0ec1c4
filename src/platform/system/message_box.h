// A modal message box (the start-up error). Without a display (SDL's offscreen or dummy video
// driver, no display server, or SDL failing) it never blocks: the message only goes to the log.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

enum class MessageBoxIcon { Information, Warning, Error };

// Logs the message, then shows it with one OK button and waits for it, when a display can show
// it. True when a box was shown (or the handler reported so).
bool ShowMessageBox(std::string_view title, std::string_view text,
                    MessageBoxIcon icon = MessageBoxIcon::Error);

// Whether ShowMessageBox would try to show a box rather than only log.
bool CanShowMessageBox();

// Replaces the display of message boxes (tests count them); the message is still logged. Returns
// the handler it replaces; an empty function restores the real box.
using MessageBoxHandler =
    std::function<bool(std::string_view title, std::string_view text, MessageBoxIcon icon)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace plat
