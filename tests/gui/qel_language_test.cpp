// Language table: selection by setting and by the user's interface language, lookups and their
// fallback, the built-in UI string files, and broken or hostile string files.
#include "gui/qel_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "gui/gui_test_util.h"
#include "platform/system/resources.h"
#include "platform/text/json.h"
#include "platform/text/text_convert.h"

namespace {

using qel::LANGUAGE;

// Load picks the Japanese file for this system language id when Index is automatic. The selection
// test also sends 1042 and gets the English file.
constexpr int32_t kJapaneseId = 1041;
constexpr int32_t kEnglishId = 1033;

using tess::test::Utf8;
// Goes from UTF-8 to UTF-32 and back so keys and expectations can be plain string literals. Text
// adds an empty entry for a key it lacks, so calling Lookup can grow lang.Texts.
std::string Lookup(LANGUAGE& lang, const char* key) {
    return Utf8(lang.Text(plat::Utf8ToUtf32(key)));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved only when the variable exists. had_ tells "unset" apart from "set to
    // an empty string". A null value unsets the variable for the object's life. Only the pointer
    // is kept, so name must outlive the object; the tests pass string literals.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the state seen at construction: it writes back the saved value, or unsets the
    // variable if it was absent.
    ~ScopedEnv() {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// Constructing a LANGUAGE makes it the global qel::pLanguage, and destroying it clears that
// pointer. After that, LanguageText gives empty text rather than failing for lack of a table.
TEST(QelLanguage, ConstructorAndGlobal) {
    {
        LANGUAGE lang;
        EXPECT_EQ(lang.ClassName(), "LANGUAGE");
        EXPECT_EQ(lang.Tag, 0);
        EXPECT_EQ(lang.Index, -1);
        EXPECT_EQ(lang.Files.at(0), U"strres/en.json");
        EXPECT_EQ(lang.Files.at(1), U"strres/ja.json");
        EXPECT_TRUE(lang.Texts.empty());
        EXPECT_EQ(qel::pLanguage, &lang);
    }
    EXPECT_EQ(qel::pLanguage, nullptr);
    EXPECT_EQ(qel::LanguageText(U"GAME.CONFIG_EXIT"), U"");
}

// Index -1 is automatic, and then the system id chooses: Japanese gives the Japanese file and any
// other id falls back to English. Index 0 and 1 force English and Japanese whatever the id is. For
// example, {1, kEnglishId} still gives the Japanese text.
TEST(QelLanguage, SelectionBySettingAndSystemLanguage) {
    struct Case {
        int32_t index;
        int32_t systemId;
        const char* want;
    };
    const Case cases[] = {
        {-1, kJapaneseId, "ゲーム終了"}, {-1, kEnglishId, "Quit"},      {-1, 1042, "Quit"},
        {0, kJapaneseId, "Quit"},        {1, kEnglishId, "ゲーム終了"}, {1, kJapaneseId, "ゲーム終了"},
    };
    for (const Case& c : cases) {
        LANGUAGE lang;
        lang.Index = c.index;
        lang.Load(c.systemId);
        EXPECT_EQ(Lookup(lang, "GAME.CONFIG_EXIT"), c.want) << c.index << " " << c.systemId;
        EXPECT_EQ(lang.Index, c.index);  // the automatic setting stays automatic
    }
}

// LANGUAGE, LC_ALL and LC_MESSAGES are unset so that LANG alone decides what Load() without an
// argument sees. A German locale has no file of its own and falls back to English.
TEST(QelLanguage, AutomaticFollowsTheLocale) {
    ScopedEnv language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    {
        ScopedEnv lang("LANG", "ja_JP.UTF-8");
        LANGUAGE table;
        table.Load();
        EXPECT_EQ(Lookup(table, "COMMON.DECIDE"), "決定");
    }
    {
        ScopedEnv lang("LANG", "de_DE.UTF-8");
        LANGUAGE table;
        table.Load();
        EXPECT_EQ(Lookup(table, "COMMON.DECIDE"), "Decide");
    }
}

// An index with no file name reads an empty name through the map, which inserts entry 5 and loads
// nothing. Load itself does not turn -2 into automatic: the table stays empty even with the
// Japanese id.
TEST(QelLanguage, IndexOutsideTheFilesGivesAnEmptyTable) {
    LANGUAGE lang;
    lang.Index = 5;
    lang.Load(kEnglishId);
    EXPECT_TRUE(lang.Texts.empty());
    EXPECT_EQ(lang.Files.count(5), 1u);  // the missing name is stored empty
    EXPECT_EQ(Lookup(lang, "GAME.CONFIG_EXIT"), "");
    lang.Index = -2;
    lang.Load(kJapaneseId);
    EXPECT_EQ(lang.Texts.size(), 0u);
}

// ClampIndex takes a 64-bit value and pins it into -1..1. For example, -7 becomes -1 and 2^40
// becomes 1, with no narrowing overflow.
TEST(QelLanguage, ClampIndex) {
    EXPECT_EQ(LANGUAGE::ClampIndex(-7), -1);
    EXPECT_EQ(LANGUAGE::ClampIndex(-1), -1);
    EXPECT_EQ(LANGUAGE::ClampIndex(0), 0);
    EXPECT_EQ(LANGUAGE::ClampIndex(1), 1);
    EXPECT_EQ(LANGUAGE::ClampIndex(int64_t(1) << 40), 1);
}

// Index 0 forces English so that the row count is known before the lookups.
TEST(QelLanguage, MissingKeyGivesEmptyTextAndIsStored) {
    LANGUAGE lang;
    lang.Index = 0;
    lang.Load();
    const size_t before = lang.Texts.size();
    EXPECT_EQ(Lookup(lang, "undo"), "");
    EXPECT_EQ(lang.Texts.size(), before + 1);
    EXPECT_EQ(lang.Texts.count(U"undo"), 1u);
    // LanguageText reaches this table through pLanguage and stores the missing key the same way
    // Text does.
    EXPECT_EQ(qel::LanguageText(U"redo"), U"");
    EXPECT_EQ(lang.Texts.count(U"redo"), 1u);
    // Reloading empties the table first.
    lang.Load();
    EXPECT_EQ(lang.Texts.count(U"undo"), 0u);
}

// A null Japanese text means only that the Japanese file must have some non-empty text for that
// key.
TEST(QelLanguage, BuiltInFilesHoldEveryKeyTheSystemUses) {
    struct Key {
        const char* key;
        const char* en;
        const char* ja;
    };
    const Key keys[] = {
        {"COMMON.DECIDE", "Decide", "決定"},
        {"COMMON.CANCEL", "Cancel", "キャンセル"},
        {"COMMON.SAVEEXIT", "Save", "保存"},
        {"COMMON.NOSAVEEXIT", "Discard", "破棄"},
        {"COMMON.CATEGORY", "Category", "カテゴリ編集"},
        {"COMMON.NAME", "Name", "名前"},
        {"COMMON.GUID", "GUID", "識別ID"},
        {"GAME.SYSTEM_RATIO_DEFAULT", "Default", "デフォルト"},
        {"GAME.SYSTEM_RATIO_00", "x1 scale", "x1"},
        {"GAME.SYSTEM_RATIO_01", "x2 scale", "x2"},
        {"GAME.SYSTEM_RATIO_02", "x3 scale", "x3"},
        {"GAME.SYSTEM_RATIO_03", "x4 scale", "x4"},
        {"GAME.CONFIG_VOL_BGM", "BGM vol", "BGMボリューム"},
        {"GAME.CONFIG_VOL_SE", "SE vol", "SEボリューム"},
        {"GAME.CONFIG_SCREEN", "Window scale", "ウインドウ倍率"},
        {"GAME.CONFIG_VSYNC", "V-Sync", "V-Sync"},
        {"GAME.CONFIG_FULL", "FullScreen", "フルスクリーン"},
        {"GAME.CONFIG_FUNC0", "Function", "機能名"},
        {"GAME.CONFIG_FUNC1", "Pad", "パッド"},
        {"GAME.CONFIG_FUNC2", "Keyboard", "キーボード"},
        {"GAME.CONFIG_EXIT", "Quit", "ゲーム終了"},
        {"GAME.CONFIG_RESET", "Reset", "初期化"},
        {"MAIN.CUSTOM_LANG", "Language", "言語設定"},
        {"MAIN.EDITOR", " editor", "編集"},
        {"MAIN.EDIT_UNDO", "Undo", "アンドゥ"},
        {"MAIN.EDIT_REDO", "Redo", "リドゥ"},
        {"MAIN.PANEL_00", "Sprite", "スプライト"},
        {"MAIN.PANEL_01", "Sound", "サウンド"},
        {"MAIN.PANEL_02", "Music", "BGM"},
        {"MAIN.PANEL_03", "Player", "プレイヤー"},
        {"MAIN.PANEL_04", "Background", "背景"},
        {"MAIN.PANEL_05", "Stage", "ステージ"},
        {"MAIN.PANEL_06", "Effect", "エフェクト"},
        {"MAIN.PANEL_07", "Barrage", "弾幕"},
        {"MAIN.PANEL_08", "Script", "スクリプト"},
        {"MAIN.PANEL_09", "Character", "キャラクタ"},
        {"MAIN.PANEL_10", "Formation", "編隊"},
        {"MAIN.PANEL_11", "Font", "フォント"},
        {"MAIN.PANEL_12", "Layout", "レイアウト"},
        {"MAIN.PANEL_13", "Path", "パス"},
        {"MAIN.PANEL_14", "Model", "モデル"},
        {"SCRIPT.LABEL_00", "In", nullptr},
        {"SCRIPT.CTRL_19", "Game spd", nullptr},
        {"SCRIPT.MOVE_11", "Path spd", nullptr},
        {"SCRIPT.ATTACK_05", "Formation", nullptr},
        {"SCRIPT.DRAW_08", "Stop", nullptr},
        {"SCRIPT.SOUND_02", "Volume", nullptr},
        {"SCRIPT.BG_03", "Move", nullptr},
        {"SCRIPT.SCORE_02", "Conditions", nullptr},
        {"SCRIPT.VAR_10", "Config", nullptr},
        {"SCRIPT.PHYSICS_04", "Torque", nullptr},
    };
    // Both tables are loaded with forced indices, so the result does not depend on the machine's
    // language.
    LANGUAGE en, ja;
    en.Index = 0;
    ja.Index = 1;
    en.Load();
    ja.Load();
    for (const Key& k : keys) {
        EXPECT_EQ(Lookup(en, k.key), k.en) << k.key;
        if (k.ja)
            EXPECT_EQ(Lookup(ja, k.key), k.ja) << k.key;
        else
            EXPECT_FALSE(Lookup(ja, k.key).empty()) << k.key;
    }
    // Both files hold the same keys, every one with a text.
    std::set<std::u32string> enKeys, jaKeys;
    // A key that is missing from one file would have been inserted by Lookup with empty text, so
    // this emptiness check catches it as well as keys given an empty string in the file.
    for (const auto& [key, text] : en.Texts) {
        enKeys.insert(key);
        EXPECT_FALSE(text.empty()) << Utf8(key);
    }
    for (const auto& [key, text] : ja.Texts) {
        jaKeys.insert(key);
        EXPECT_FALSE(text.empty()) << Utf8(key);
    }
    EXPECT_EQ(enKeys, jaKeys);
    // The editor menu's "undo" and "redo" keys are deliberately absent.
    EXPECT_EQ(en.Texts.count(U"undo"), 0u);
}

// Both resources must begin with a UTF-8 byte order mark, use CRLF line ends with tab indents, and
// hold exactly these 24 sections in this order. The order check relies on Members() keeping the
// file's order.
TEST(QelLanguage, BuiltInFilesHaveTheirFormAndSections) {
    const char* const sections[] = {"PROJECT",  "MAIN",   "COMMON", "CUSTOM", "BUILD",  "SELECT",
                                    "CATEGORY", "COLOR",  "SPRITE", "OBJECT", "FONT",   "GROUP",
                                    "BARRAGE",  "PLAYER", "SOUND",  "MUSIC",  "SCROLL", "PATH",
                                    "LAYOUT",   "SCRIPT", "STAGE",  "GAME",   "EXEC",   "DEBUG"};
    for (const char* name : {"strres/en.json", "strres/ja.json"}) {
        // ASSERT stops here, because FindResource on a missing name would leave nothing to parse.
        ASSERT_TRUE(plat::HasResource(name)) << name;
        const auto bytes = plat::FindResource(name);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF")) << name;
        EXPECT_NE(text.find("\r\n\t"), std::string_view::npos) << name;
        const auto doc = plat::ParseJson(text);
        ASSERT_TRUE(doc && doc->IsObject()) << name;
        ASSERT_EQ(doc->Members().size(), std::size(sections)) << name;
        for (size_t i = 0; i < std::size(sections); ++i) {
            EXPECT_EQ(doc->Members()[i].name, sections[i]) << name;
            EXPECT_TRUE(doc->Members()[i].value.IsObject()) << name << " " << sections[i];
        }
    }
}

// A test file in place of the English one.
class QelLanguageFile : public ::testing::Test {
protected:
    // emplace replaces any earlier override of the English file before Load runs. The same lang_
    // is reloaded each time, so every call depends on Load emptying the table first.
    LANGUAGE& LoadText(std::string_view text) {
        resource_.emplace("strres/en.json", text);
        lang_.Index = 0;
        lang_.Load();
        return lang_;
    }
    LANGUAGE lang_;
    std::optional<plat::ScopedResource> resource_;
};

// Keys become "section.key". A repeated section merges with the earlier one, and a repeated key
// keeps its last value. Numbers, arrays, nested objects and top-level members that are not objects
// are skipped. Trailing commas are accepted.
TEST_F(QelLanguageFile, TrailingCommasDuplicatesAndOddMembers) {
    LANGUAGE& lang = LoadText(
        "\xEF\xBB\xBF{\r\n\t\"A\": {\r\n\t\t\"X\": \"1\",\r\n\t\t\"Y\": \"2\",\r\n\t},\r\n"
        "\t\"B\": {\"X\": \"first\", \"X\": \"second\", \"N\": 5, \"O\": {\"Z\": \"deep\"}, \"L\": "
        "[\"q\"]},\r\n"
        "\t\"NotASection\": \"text\",\r\n\t\"A\": {\"Z\": \"3\"},\r\n}\r\n");
    EXPECT_EQ(Lookup(lang, "A.X"), "1");
    EXPECT_EQ(Lookup(lang, "A.Y"), "2");
    EXPECT_EQ(Lookup(lang, "A.Z"), "3");
    EXPECT_EQ(Lookup(lang, "B.X"), "second");
    EXPECT_EQ(lang.Texts.count(U"B.N"), 0u);
    EXPECT_EQ(lang.Texts.count(U"B.O"), 0u);
    EXPECT_EQ(lang.Texts.count(U"B.O.Z"), 0u);
    EXPECT_EQ(lang.Texts.count(U"NotASection"), 0u);
}

TEST_F(QelLanguageFile, BrokenFilesLeaveAnEmptyTable) {
    const char* const broken[] = {
        "",
        "{",
        "{\"A\": {\"X\": \"1\"}",  // unterminated
        "[\"A\"]",                 // not an object
        "\"text\"",
        "{\"A\": {\"X\": \"1\"}} trailing",
        "\xFF\xFE{}",
    };
    for (const char* text : broken) {
        LANGUAGE& lang = LoadText(text);
        EXPECT_TRUE(lang.Texts.empty()) << text;
        EXPECT_EQ(Lookup(lang, "A.X"), "") << text;
        // Drops the override so that each broken text is loaded on its own.
        resource_.reset();
    }
    // Deep nesting is refused, not a stack overflow.
    LANGUAGE& deep = LoadText(std::string(100000, '[') + std::string(100000, ']'));
    EXPECT_TRUE(deep.Texts.empty());
}

// C3 starts a two-byte sequence, but 28 is not a continuation byte. Only C3 becomes U+FFFD and the
// '(' survives. Texts are cut to kMaxTextLength. A key exactly kMaxKeyLength long is dropped
// entirely, so keys must be shorter than the limit. A multibyte UTF-8 key is kept.
TEST_F(QelLanguageFile, BadUtf8AndOverlongTextsAreTamed) {
    const std::string longText(LANGUAGE::kMaxTextLength + 100, 'w');
    const std::string longKey(LANGUAGE::kMaxKeyLength, 'k');
    LANGUAGE& lang = LoadText("{\"S\": {\"BAD\": \"a\xC3\x28z\", \"LONG\": \"" + longText + "\", \"" +
                              longKey + "\": \"dropped\", \"\xE6\x97\xA5\": \"key\"}}");
    EXPECT_EQ(lang.Texts.at(U"S.BAD"), U"a\uFFFD(z");
    EXPECT_EQ(lang.Texts.at(U"S.LONG").size(), LANGUAGE::kMaxTextLength);
    EXPECT_EQ(lang.Texts.count(U"S." + std::u32string(longKey.begin(), longKey.end())), 0u);
    EXPECT_EQ(Lookup(lang, "S.日"), "key");
}

// Files can be edited before Load, and a name with no resource behind it leaves the table empty
// instead of failing.
TEST_F(QelLanguageFile, MissingResourceLeavesAnEmptyTable) {
    LANGUAGE lang;
    lang.Files[0] = U"strres/none.json";
    lang.Index = 0;
    lang.Load();
    EXPECT_TRUE(lang.Texts.empty());
}

}  // namespace
