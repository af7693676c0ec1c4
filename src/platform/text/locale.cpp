/*
 * Picks the UI language from the locale variables through a lookup callback, so any source can
 * feed it; the system variant reads the process environment with getenv.
 */
#include "platform/text/locale.h"

#include <cstdlib>
#include <string_view>

namespace plat {

UiLanguage UiLanguageFromEnvironment(const EnvLookup& lookup) {
    if (!lookup) return UiLanguage::English;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        // An unset or empty variable hands the choice to the next, so LANG=ja_JP alone still gives
        // Japanese.
        if (!value || !*value) continue;
        return std::string_view(value).starts_with("ja") ? UiLanguage::Japanese : UiLanguage::English;
    }
    return UiLanguage::English;
}

UiLanguage SystemUiLanguage() {
    return UiLanguageFromEnvironment([](const char* name) { return std::getenv(name); });
}

int UserDefaultUiLanguageId() {
    return SystemUiLanguage() == UiLanguage::Japanese ? 1041 : 1033;
}

}  // namespace plat
