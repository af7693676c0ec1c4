/*
 * Turns INI file bytes into a flat list of section, key and value entries at construction,
 * lower-casing section and key names. The getters then scan that list for the first match.
 * IniTextOfBytes first strips a UTF-8 mark or converts UTF-16 to UTF-8. The text is then split
 * into lines, and each line is trimmed and treated as a comment, a section header or a key line.
 */
#include "device/ini_reader.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/text/text_convert.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The text of an INI file's bytes. Windows Notepad saves "Unicode" as UTF-16 little-endian and other
// editors add a UTF-8 mark; the keys are ASCII either way, so UTF-16 becomes UTF-8 (kept in `converted`).
std::string_view IniTextOfBytes(std::string_view bytes, std::string& converted) {
    const auto startsWith = [bytes](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (startsWith(std::string_view("\xEF\xBB\xBF", 3))) return bytes.substr(3);
    const bool little = startsWith(std::string_view("\xFF\xFE", 2));
    if (!little && !startsWith(std::string_view("\xFE\xFF", 2))) return bytes;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starts after the two-byte mark and reads whole pairs; a dangling last byte is not read here
    // and becomes one U+FFFD below.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(little ? static_cast<char16_t>(first | (second << 8))
                               : static_cast<char16_t>((first << 8) | second));
    }
    std::u32string chars = plat::Utf16ToUtf32(units);
    if (bytes.size() % 2 != 0) chars.push_back(plat::kReplacementChar);
    converted = plat::Utf32ToUtf8(chars);
    // The returned view points into the caller's `converted`, which must outlive it.
    return converted;
}

}  // namespace

INI_READER::INI_READER(std::string_view bytes) {
    std::string converted;
    std::string_view text = IniTextOfBytes(bytes, converted);
    std::string section;
    bool inSection = false;
    while (!text.empty()) {
        // A line ends at CR LF, LF or a CR alone: old Mac editors end lines with CR only, and Notepad
        // keeps the ends a file came with.
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = Trim(text.substr(0, end));
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // Only a CR directly followed by LF is one ending: "a\r\r\nb" gives the lines "a", an
            // empty one and "b", and the empty one is skipped below.
            const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            text = text.substr(end + (crLf ? 2 : 1));
        }
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            // A header without ']' is ignored, and the previous section stays current.
            if (close == std::string_view::npos) continue;
            section = Lower(Trim(line.substr(1, close - 1)));
            inSection = true;
            continue;
        }
        // Key lines before the first header belong to no section and are dropped.
        if (!inSection) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        if (key.empty()) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // Only one matching pair of quotes is removed; "'x" or a lone '"' stays as written.
        if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                                  (value.front() == '\'' && value.back() == '\''))) {
            value = value.substr(1, value.size() - 2);
        }
        // Duplicates are all kept; GetString returns the first, so later repeats never take
        // effect.
        entries_.push_back({section, Lower(key), std::string(value)});
    }
}

INI_READER INI_READER::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // A failed tellg reports -1, which the size < 0 test catches.
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileSize) return {};
    in.seekg(0, std::ios::beg);
    std::string text(static_cast<std::size_t>(size), '\0');
    // An empty file skips the read and parses as an empty reader.
    if (size > 0 && !in.read(text.data(), size)) return {};
    return INI_READER(text);
}

std::optional<std::string> INI_READER::GetString(std::string_view section, std::string_view key) const {
    std::string s = Lower(section);
    std::string k = Lower(key);
    for (const Entry& e : entries_) {
        if (e.section == s && e.key == k) {
            // An empty first match ends the search, so a later non-empty duplicate of the same key
            // is not consulted.
            if (e.value.empty()) return std::nullopt;
            return e.value;
        }
    }
    return std::nullopt;
}

int32_t INI_READER::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
    std::optional<std::string> value = GetString(section, key);
    if (!value) return fallback;
    return ParseLeadingInt(*value);
}

int32_t INI_READER::ParseLeadingInt(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    uint32_t result = 0;  // unsigned: wraps past 32 bits like the Win32 conversion
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
        result = result * 10u + static_cast<uint32_t>(value[i] - '0');
        ++i;
    }
    // The negation is done in unsigned arithmetic: "-5" gives 4294967291, which reads back as -5,
    // and "4294967297" wraps to 1.
    if (negative) result = 0u - result;
    return static_cast<int32_t>(result);
}
