// The table of user-interface texts: which language is selected (automatic, English, Japanese), the
// built-in UI string file of each language, and the texts of the current one keyed "SECTION.KEY".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "gui/core/qel_object.h"

namespace qel {

class LANGUAGE : public OBJECT {
public:
    // Index -1, the two built-in file names, and qel::pLanguage.
    LANGUAGE();
    // Clears qel::pLanguage when it points at this table.
    ~LANGUAGE() override;

    // -1 automatic (from the user's interface language), 0 English, 1 Japanese. Written directly by its
    // users, who then call Load.
    int32_t Index = -1;
    // Resource name of each language's UI string file.
    std::map<int32_t, std::u32string> Files;
    // "SECTION.KEY" -> text, filled by Load.
    std::map<std::u32string, std::u32string> Texts;

    // Reads the file of the current language into Texts, with the automatic language taken from the
    // system (plat::UserDefaultUiLanguageId). Index itself is left as it is.
    void Load();
    // The same with the user's interface language given as a Windows language id (1041 Japanese).
    void Load(int32_t userUiLanguageId);

    // The text under the key; a missing key gives an empty text, which is stored under that key.
    const std::u32string& Text(std::u32string_view key);

    // Adds the texts of one UI string file to `texts`; adds nothing when the file is empty, too large or
    // not a JSON object. Sections that are not objects and values that are not strings are skipped.
    static void ReadStringFile(std::string_view bytes, std::map<std::u32string, std::u32string>& texts);

    // Index as Main takes it from the player settings: clamped to -1..1.
    static int32_t ClampIndex(int64_t index);

    // Limits applied while reading a file: texts longer than kMaxTextLength characters are cut there,
    // keys longer than kMaxKeyLength are skipped, at most kMaxEntries texts are kept, and a file larger
    // than kMaxFileSize is not read (the table stays empty).
    static constexpr size_t kMaxTextLength = 4096;
    static constexpr size_t kMaxKeyLength = 256;
    static constexpr size_t kMaxEntries = 65536;
    static constexpr size_t kMaxFileSize = 8u << 20;
};

// The one language table, or null.
extern LANGUAGE* pLanguage;

// The text under the key in qel::pLanguage (stored empty when missing); an empty text when there is no
// table.
std::u32string LanguageText(std::u32string_view key);

}  // namespace qel
