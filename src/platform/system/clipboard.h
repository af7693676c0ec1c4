// Clipboard text. Uses the system clipboard through SDL while a window system is up; otherwise
// (no video, or a driver without a clipboard) a clipboard private to the process.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The clipboard's text; false (and out emptied) when it holds no text.
bool GetClipboardText(std::u32string& out);

// Puts text on the clipboard; false when neither the system nor the private clipboard took it.
bool SetClipboardText(std::u32string_view text);

}  // namespace plat
