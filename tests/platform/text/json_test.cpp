/*
 * Tests ParseJson on the lenient form that UI string files use: a UTF-8 BOM, CRLF line ends, tabs,
 * trailing commas and duplicate keys. It also covers escapes and numbers, rejection of malformed
 * text with an error position, options that refuse trailing commas or cap nesting depth, and
 * accessors that return empty results for the wrong type.
 */
#include "platform/text/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Json, UiStringFileWithBomCrLfTabsAndTrailingCommas) {
    const std::string text =
        "\xEF\xBB\xBF{\r\n\t\"PROJECT\": {\r\n\t},\r\n\t\"MAIN\": {\r\n\t\t\"EDITOR\": \" editor\",\r\n"
        "\t\t\"PANEL_00\": \"\xE3\x82\xB9\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x88\",\r\n\t},\r\n"
        "\t\"GAME\": {\r\n\t\t\"CONFIG_EXIT\": \"Quit\",\r\n\t\t\"CONFIG_EXIT\": \"Exit\",\r\n\t},\r\n}\r\n";
    plat::JsonError err;
    const auto doc = plat::ParseJson(text, &err);
    // On failure, JsonError carries a message, a line and a column, which are printed to locate
    // the fault.
    ASSERT_TRUE(doc) << err.message << " at " << err.line << ":" << err.column;
    ASSERT_TRUE(doc->IsObject());
    // The BOM is skipped and members keep file order. PROJECT is an empty object.
    ASSERT_EQ(doc->Members().size(), 3u);
    EXPECT_EQ(doc->Members()[0].name, "PROJECT");
    EXPECT_TRUE(doc->Members()[0].value.Members().empty());
    const plat::JsonValue* main = doc->Find("MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Find("EDITOR")->AsString(), " editor");
    EXPECT_EQ(main->Find("PANEL_00")->AsString(),
              "\xE3\x82\xB9\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x88");
    const plat::JsonValue* game = doc->Find("GAME");
    EXPECT_EQ(game->Members().size(), 2u) << "duplicates are kept in order";
    EXPECT_EQ(game->Find("CONFIG_EXIT")->AsString(), "Exit") << "the later duplicate wins";
}

TEST(Json, ValuesEscapesAndNumbers) {
    const auto doc = plat::ParseJson(
        R"([true, false, null, 0, -12.5e2, 1E+3, "a\"\\\/\b\f\n\r\t", "\u00e9\u3042\ud83d\ude00", "\ud800x", [], {},])");
    ASSERT_TRUE(doc);
    const auto& items = doc->Items();
    ASSERT_EQ(items.size(), 11u);
    EXPECT_TRUE(items[0].AsBool());
    EXPECT_FALSE(items[1].AsBool(true));
    EXPECT_TRUE(items[2].IsNull());
    EXPECT_EQ(items[3].AsNumber(-1), 0.0);
    EXPECT_EQ(items[4].AsNumber(), -1250.0);
    EXPECT_EQ(items[5].AsNumber(), 1000.0);
    EXPECT_EQ(items[6].AsString(), "a\"\\/\b\f\n\r\t");
    EXPECT_EQ(items[7].AsString(), "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(items[8].AsString(), "\xEF\xBF\xBDx") << "an unpaired surrogate becomes U+FFFD";
    EXPECT_TRUE(items[9].IsArray());
    EXPECT_TRUE(items[10].IsObject());
    // Accessors of the wrong type give empty results, not a crash.
    EXPECT_EQ(items[0].AsString(), "");
    EXPECT_TRUE(items[0].Members().empty());
    EXPECT_EQ(items[0].Find("x"), nullptr);
    // A string read as a number yields the fallback passed in.
    EXPECT_EQ(items[6].AsNumber(7), 7.0);
}

TEST(Json, MalformedDocumentsAreRejectedWithAPosition) {
    const char* bad[] = {
        "",
        "   ",
        "{",
        "{\"a\":}",
        "{\"a\" 1}",
        "{a:1}",
        "{,}",
        "[,]",
        "[1,,2]",
        "{\"a\":1,,}",
        "[1 2]",
        "\"unterminated",
        "\"bad escape \\q\"",
        "\"\\u12\"",
        "\"\\u12G4\"",
        "01",
        "-",
        "1.",
        "1e",
        ".5",
        "+1",
        "1e999",
        "tru",
        "nul",
        "{} x",
        "{\"a\":1}}",
        "\xEF\xBB",
        "[\"a\"",
    };
    // Every text must fail with a message. The offset may equal the text's length, for an error at
    // the end of input, but never exceed it.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        plat::JsonError err;
        EXPECT_FALSE(plat::ParseJson(text, &err));
        EXPECT_FALSE(err.message.empty());
        EXPECT_LE(err.offset, std::string_view(text).size());
    }
    plat::JsonError err;
    EXPECT_FALSE(plat::ParseJson("{\n  \"a\": 1,\n  \"b\" 2\n}", &err));
    EXPECT_EQ(err.line, 3);
    EXPECT_EQ(err.column, 7);
}

TEST(Json, TrailingCommasCanBeRefused) {
    plat::JsonOptions strict;
    strict.allowTrailingCommas = false;
    // A null error pointer is accepted.
    EXPECT_FALSE(plat::ParseJson("[1,]", nullptr, strict));
    EXPECT_FALSE(plat::ParseJson("{\"a\":1,}", nullptr, strict));
    EXPECT_TRUE(plat::ParseJson("{\"a\":[1]}", nullptr, strict));
}

TEST(Json, DeepNestingIsAnErrorNotAStackOverflow) {
    // With 100000 levels of nesting, the default depth limit must reject the text with exactly
    // this message rather than exhaust the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    plat::JsonError err;
    EXPECT_FALSE(plat::ParseJson(deep, &err));
    EXPECT_EQ(err.message, "nesting too deep");

    plat::JsonOptions opts;
    opts.maxDepth = 3;
    // With maxDepth 3, object, object and array make three levels and pass. One more array makes
    // four levels and fails.
    EXPECT_TRUE(plat::ParseJson("{\"a\":{\"b\":[1]}}", nullptr, opts));
    EXPECT_FALSE(plat::ParseJson("{\"a\":{\"b\":[[1]]}}", nullptr, opts));
}

TEST(Json, EmbeddedNulAndRawControlCharactersStayInStrings) {
    // Subtracting one from sizeof drops only the terminating NUL, so the embedded one stays in the
    // text. The raw tab and NUL are kept in the string value.
    const char raw[] = "{\"k\":\"a\tb\0c\"}";
    const std::string text(raw, sizeof raw - 1);
    const auto doc = plat::ParseJson(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Find("k")->AsString(), std::string("a\tb\0c", 5));
}

}  // namespace
