/*
 * Tests how the UI language is chosen from the locale environment variables. Variables are looked
 * up through a function over a map instead of the real environment. A second test checks that the
 * numeric language id agrees with the language detected for the process.
 */
#include "platform/text/locale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Env = std::map<std::string, std::string>;

// Names missing from the map give nullptr, which the lookup treats as unset.
plat::UiLanguage FromEnv(const Env& env) {
    return plat::UiLanguageFromEnvironment([&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// In these cases, LANGUAGE and LC_ALL come before LC_MESSAGES, which comes before LANG, and an
// empty value counts as unset. Japanese comes from values such as ja, ja_JP or ja:en. Other values
// such as C or jv_ID give English, as does an empty environment.
TEST(Locale, FirstSetVariableDecides) {
    using L = plat::UiLanguage;
    const struct {
        Env env;
        L expected;
    } cases[] = {
        {{}, L::English},
        {{{"LANG", "ja_JP.UTF-8"}}, L::Japanese},
        {{{"LANG", "en_US.UTF-8"}}, L::English},
        {{{"LANG", "C"}}, L::English},
        {{{"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "en_US.UTF-8"}}, L::Japanese},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "ja_JP"}}, L::English},
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US"}}, L::Japanese},
        {{{"LANGUAGE", "ja:en"}, {"LANG", "en_US"}}, L::Japanese},
        {{{"LANGUAGE", "en:ja"}, {"LANG", "ja_JP"}}, L::English},
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "ja"}}, L::Japanese},  // empty means not set
        {{{"LANG", "jv_ID"}}, L::English},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& [k, v] : c.env) trace += k + "=" + v + " ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(FromEnv(c.env), c.expected);
    }
    // Without a lookup function, the language is English.
    EXPECT_EQ(plat::UiLanguageFromEnvironment(nullptr), L::English);
}

TEST(Locale, LanguageIdMatchesTheProcessEnvironment) {
    const int id = plat::UserDefaultUiLanguageId();
    // 1041 and 1033 are the Windows language identifiers for Japanese and US English.
    EXPECT_EQ(id, plat::SystemUiLanguage() == plat::UiLanguage::Japanese ? 1041 : 1033);
}

}  // namespace
