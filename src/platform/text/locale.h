// The user's interface language, taken from the POSIX locale variables.
#pragma once

#include <functional>

namespace plat {

enum class UiLanguage { English = 0, Japanese = 1 };

// Reads a variable: null or empty when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as
// gettext orders them: Japanese when it starts with "ja" (LANGUAGE's list "ja:en" counts by its
// first entry), English otherwise, and English when none is set.
UiLanguage UiLanguageFromEnvironment(const EnvLookup& lookup);

// The same on the process environment.
UiLanguage SystemUiLanguage();

// The user's default UI language as a Windows language id: 1041 for Japanese, 1033 otherwise.
int UserDefaultUiLanguageId();

}  // namespace plat
