/*
 * Keeps clipboard text in SDL's system clipboard while video is initialised, and otherwise in a
 * copy private to the process. gPrivateInUse records where the last set went, so a get reads from
 * that same place. One mutex guards both paths.
 */
#include "platform/system/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/text/text_convert.h"

namespace plat {
namespace {

std::mutex gMutex;
std::u32string gPrivate;
bool gPrivateInUse = false;  // the last set went to the private clipboard

}  // namespace

bool GetClipboardText(std::u32string& out) {
    out.clear();
    std::lock_guard lock(gMutex);
    // After a private set, the private text is read even if video is up.
    if (!gPrivateInUse && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (char* text = SDL_GetClipboardText()) {
            out = Utf8ToUtf32(text);
            SDL_free(text);
        }
        return !out.empty();
    }
    out = gPrivate;
    return !out.empty();
}

bool SetClipboardText(std::u32string_view text) {
    std::lock_guard lock(gMutex);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const std::string utf8 = Utf32ToUtf8(text);
        // SDL returns 0 on success.
        if (SDL_SetClipboardText(utf8.c_str()) == 0) {
            gPrivateInUse = false;
            return true;
        }
    }
    // The private copy always takes the text, so a set never fails.
    gPrivate = text;
    gPrivateInUse = true;
    return true;
}

}  // namespace plat
