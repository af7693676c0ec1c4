/*
 * Turns the built-in JSON string file of the selected language into a flat map from "SECTION.KEY"
 * to text. Constructing a LANGUAGE registers it as pLanguage and destroying it unregisters it.
 * Load picks a file from Index or from the system's language and refills Texts, after which Text
 * and LanguageText read from that map.
 */
#include "gui/qel_language.h"

#include <algorithm>

#include "platform/system/resources.h"
#include "platform/text/json.h"
#include "platform/text/locale.h"
#include "platform/text/text_convert.h"

namespace qel {

LANGUAGE* pLanguage = nullptr;

namespace {

constexpr int32_t kJapaneseLanguageId = 1041;

}  // namespace

void LANGUAGE::ReadStringFile(std::string_view bytes, std::map<std::u32string, std::u32string>& texts) {
    if (bytes.empty() || bytes.size() > LANGUAGE::kMaxFileSize) return;
    const std::optional<plat::JsonValue> doc = plat::ParseJson(bytes);
    if (!doc || !doc->IsObject()) return;
    for (const plat::JsonMember& section : doc->Members()) {
        if (!section.value.IsObject()) continue;
        for (const plat::JsonMember& entry : section.value.Members()) {
            if (!entry.value.IsString()) continue;
            // Checked on the UTF-8 names before conversion, the +1 being the dot; "MENU" and
            // "OPEN" make a key of 9.
            if (section.name.size() + 1 + entry.name.size() > LANGUAGE::kMaxKeyLength) continue;
            // Bad UTF-8 in names or texts becomes U+FFFD here.
            std::u32string key = plat::Utf8ToUtf32(section.name);
            key += U'.';
            key += plat::Utf8ToUtf32(entry.name);
            std::u32string text = plat::Utf8ToUtf32(entry.value.AsString());
            if (text.size() > LANGUAGE::kMaxTextLength) text.resize(LANGUAGE::kMaxTextLength);
            auto it = texts.find(key);
            if (it != texts.end()) {
                it->second = std::move(text);  // later duplicates win
            } else if (texts.size() < LANGUAGE::kMaxEntries) {
                texts.emplace(std::move(key), std::move(text));
            }
        }
    }
}

LANGUAGE::LANGUAGE() {
    SetClassName("LANGUAGE");
    Index = -1;
    Files[0] = U"strres/en.json";
    Files[1] = U"strres/ja.json";
    pLanguage = this;
}

LANGUAGE::~LANGUAGE() {
    if (pLanguage == this) pLanguage = nullptr;
}

void LANGUAGE::Load() {
    Load(plat::UserDefaultUiLanguageId());
}

void LANGUAGE::Load(int32_t userUiLanguageId) {
    // Cleared first, so a file that yields nothing leaves the table empty.
    Texts.clear();
    int32_t i = Index;
    // Automatic: the Japanese file for id 1041 and the English file for any other id.
    if (i == -1) i = userUiLanguageId == kJapaneseLanguageId ? 1 : 0;
    const std::u32string& name = Files[i];  // a missing index gives an empty name, kept in Files
    if (name.empty()) return;
    const std::string resource = plat::Utf32ToUtf8(name);
    const std::span<const uint8_t> bytes = plat::FindResource(resource);
    ReadStringFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Texts);
}

const std::u32string& LANGUAGE::Text(std::u32string_view key) {
    auto it = Texts.find(std::u32string(key));
    // Entries in a std::map keep their address, so the returned reference stays valid until that
    // key is erased or the map is cleared, as Load does.
    if (it == Texts.end()) it = Texts.emplace(std::u32string(key), std::u32string()).first;
    return it->second;
}

int32_t LANGUAGE::ClampIndex(int64_t index) {
    return int32_t(std::clamp<int64_t>(index, -1, 1));
}

std::u32string LanguageText(std::u32string_view key) {
    return pLanguage ? pLanguage->Text(key) : std::u32string();
}

}  // namespace qel
