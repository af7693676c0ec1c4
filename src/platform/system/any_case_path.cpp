#include "platform/system/any_case_path.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/system/log.h"
#include "platform/text/text_convert.h"

namespace plat {

namespace {

// The lower-case partner of the cased letters Windows folds that the game's code page can hold.
char32_t LowerLetterOf(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek capitals (0x3A2 is unassigned)
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic capitals with marks (Ё)
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic А-Я
    if (c >= 0x2160 && c <= 0x216F) return c + 0x10;              // Roman numerals Ⅰ-Ⅿ
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;              // full-width Ａ-Ｚ
    return c;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The names a log line shows of those that matched; the count says how many there were.
constexpr size_t kShownNames = 4;

std::string ShownFolder(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

std::string FoldNameCase(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        const auto b0 = static_cast<unsigned char>(name[i]);
        char32_t c = 0;
        size_t length = 0;
        // Only well-formed two- and three-byte sequences can hold a letter that folds; anything else is
        // copied byte by byte.
        if (b0 < 0x80) {
            c = b0;
            length = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < name.size() &&
                   IsContinuation(static_cast<unsigned char>(name[i + 1]))) {
            c = static_cast<char32_t>(((b0 & 0x1Fu) << 6) |
                                      (static_cast<unsigned char>(name[i + 1]) & 0x3Fu));
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < name.size() &&
                   IsContinuation(static_cast<unsigned char>(name[i + 1])) &&
                   IsContinuation(static_cast<unsigned char>(name[i + 2]))) {
            c = static_cast<char32_t>(((b0 & 0x0Fu) << 12) |
                                      ((static_cast<unsigned char>(name[i + 1]) & 0x3Fu) << 6) |
                                      (static_cast<unsigned char>(name[i + 2]) & 0x3Fu));
            length = 3;
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0;  // overlong or a surrogate: kept as is
        }
        const char32_t lower = length > 0 && c != 0 ? LowerLetterOf(c) : c;
        if (length == 0 || lower == c) {
            const size_t n = length == 0 ? 1 : length;
            out.append(name.substr(i, n));
            i += n;
            continue;
        }
        // Each partner has the same UTF-8 length as its capital, so a folded name keeps its length.
        AppendUtf8(out, lower);
        i += length;
    }
    return out;
}

bool SameNameAnyCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldNameCase(a) == FoldNameCase(b);
}

std::optional<std::string> FindNameAnyCase(const std::string& folder, std::string_view name) {
    namespace fs = std::filesystem;
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    const std::string wanted(name);
    const std::string folded = FoldNameCase(name);
    bool exact = false;
    std::string smallest;
    size_t matches = 0;
    std::vector<std::string> shown;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (entry.size() != wanted.size() || FoldNameCase(entry) != folded) continue;
        ++matches;
        if (shown.size() < kShownNames) shown.push_back(entry);
        if (entry == wanted) {
            exact = true;
        } else if (smallest.empty() || entry < smallest) {
            smallest = std::move(entry);
        }
    }
    if (matches == 0) {
        // A folder that cannot be listed may still let a known name through.
        std::error_code statusError;
        if (fs::exists(fs::symlink_status(dir / wanted, statusError))) return wanted;
        return std::nullopt;
    }
    std::string pick = exact ? wanted : smallest;
    if (matches > 1) {
        std::string line = "letter case: " + std::to_string(matches) + " names in " + ShownFolder(folder) +
                           " differ only in case from " + wanted + " (";
        for (size_t i = 0; i < shown.size(); ++i) line += (i > 0 ? ", " : "") + shown[i];
        if (matches > shown.size()) line += ", ...";
        line += "); using " + pick + (exact ? " (the exact name)" : " (the byte-wise smallest)");
        LogLine(line);
    }
    return pick;
}

std::string PathAnyCase(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return std::string(path);
    std::string out;
    out.reserve(path.size());
    size_t start = 0;
    if (!path.empty() && path.front() == '/') {
        out = "/";
        start = 1;
    }
    bool resolving = true;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (resolving && !part.empty() && part != "." && part != "..") {
            std::optional<std::string> found = FindNameAnyCase(out, part);
            if (found) {
                out += *found;
            } else {
                // Nothing below a missing part can exist: the rest is what the game named.
                resolving = false;
                out += part;
            }
        } else {
            out += part;
        }
        if (slash == std::string_view::npos) break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

}  // namespace plat
