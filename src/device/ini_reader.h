// Reader for Windows-style private-profile (INI) files with the integer rules of
// GetPrivateProfileInt: section and key names match without regard to case, the first
// matching section and the first matching key inside it win, and a value converts from
// its leading decimal digits only. Lines end at CR LF, LF or a lone CR. A text editor may have saved the file
// with a byte-order mark: a UTF-8 mark is skipped and UTF-16 (either byte order, with its mark) is read as
// well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class INI_READER {
public:
    // Files larger than this are not read at all (a settings file is a few hundred bytes).
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    INI_READER() = default;

    // Parses the bytes of an INI file; never fails (lines it cannot understand are ignored). Bytes behind
    // a UTF-16 mark are converted to UTF-8 first (unpaired surrogates and an odd last byte become U+FFFD);
    // without a mark they are taken as they are, so a UTF-16 file saved without one reads as empty.
    explicit INI_READER(std::string_view bytes);

    // Reads and parses a file. A missing, unreadable or oversized file gives an empty reader.
    static INI_READER FromFile(const std::string& path);

    // The raw value of [section] key, surrounding blanks and one pair of enclosing quotes
    // removed; nothing when the section or key is missing or the value is empty.
    std::optional<std::string> GetString(std::string_view section, std::string_view key) const;

    // The value converted like GetPrivateProfileInt: optional blanks, an optional sign, then
    // decimal digits up to the first other character ("102abc" gives 102, "abc" gives 0).
    // Digits past 32 bits wrap as the Win32 call does. Missing or empty gives fallback.
    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;

    // The conversion rule on its own.
    static int32_t ParseLeadingInt(std::string_view value);

private:
    struct Entry {
        std::string section;  // lower-cased
        std::string key;      // lower-cased
        std::string value;
    };
    std::vector<Entry> entries_;
};
