/*
 * Parses JSON text into a JsonValue tree with a recursive-descent Parser that keeps one read
 * position over the text. Document reads one value and then allows only whitespace. Value
 * dispatches on the first character to Object, Array, String, Literal or Number, and each moves
 * the position past what it read. The first failure records its offset, line and column, and every
 * caller then returns false up the chain. JsonValue's accessors return shared empty objects for a
 * value of the wrong type, so lookups can be chained without checks.
 */
#include "platform/text/json.h"

#include <charconv>
#include <cmath>

#include "platform/text/text_convert.h"

namespace plat {
namespace {

// Shared empty results for accessors called on a value of another type. They live for the whole
// run, so the references handed out stay valid.
const std::string kEmptyString;
const std::vector<JsonValue> kEmptyItems;
const std::vector<JsonMember> kEmptyMembers;

class Parser {
public:
    Parser(std::string_view text, const JsonOptions& options) : s_(text), options_(options) {}

    std::optional<JsonValue> Document() {
        SkipSpace();
        JsonValue v;
        if (!Value(v, 0)) return std::nullopt;
        SkipSpace();
        if (pos_ != s_.size()) {
            Fail("unexpected text after the document");
            return std::nullopt;
        }
        return v;
    }

    JsonError error;

private:
    // Only the first failure is kept; the calls unwinding above it leave it alone. Line and column
    // come from scanning the text up to the offset: a line feed adds a line and resets the column
    // to 1, and every other byte adds one to the column. It returns false so callers can write
    // return Fail(...).
    bool Fail(const char* message) {
        if (error.message.empty()) {
            error.offset = pos_;
            error.message = message;
            for (size_t i = 0; i < pos_ && i < s_.size(); ++i) {
                if (s_[i] == '\n') {
                    ++error.line;
                    error.column = 1;
                } else {
                    ++error.column;
                }
            }
        }
        return false;
    }

    bool AtEnd() const { return pos_ >= s_.size(); }
    char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

    // Only the four JSON whitespace characters are skipped; there are no comments.
    void SkipSpace() {
        while (!AtEnd() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // depth counts the containers open around a value. Object and Array receive depth + 1 and
    // check it against maxDepth first. With maxDepth 2, "[[1]]" parses but "[[[1]]]" fails at the
    // third '['.
    bool Value(JsonValue& out, int depth) {
        if (AtEnd()) return Fail("unexpected end of text");
        switch (Peek()) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = JsonValue::MakeString(std::move(s));
                return true;
            }
            case 't':
                return Literal("true", JsonValue::MakeBool(true), out);
            case 'f':
                return Literal("false", JsonValue::MakeBool(false), out);
            case 'n':
                return Literal("null", JsonValue(), out);
            default:
                // Any other character, a stray one included, goes to Number, which reports
                // "invalid value" when no digit starts there.
                return Number(out);
        }
    }

    bool Literal(std::string_view word, JsonValue value, JsonValue& out) {
        // substr stops at the end of the text, so "tru" at the end compares unequal and fails.
        if (s_.substr(pos_, word.size()) != word) return Fail("invalid literal");
        pos_ += word.size();
        out = std::move(value);
        return true;
    }

    // Checks the JSON number grammar by hand, then converts the checked span with from_chars. The
    // grammar allows no leading '+', no digits after a leading 0, and needs digits after '.' and
    // in the exponent. So "01" reads as 0 and the "1" then fails as text after the value.
    bool Number(JsonValue& out) {
        const size_t start = pos_;
        if (Peek() == '-') ++pos_;
        if (Peek() == '0') {
            ++pos_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++pos_;
        } else {
            return Fail("invalid value");
        }
        if (Peek() == '.') {
            ++pos_;
            if (!(Peek() >= '0' && Peek() <= '9')) return Fail("digit expected after the decimal point");
            while (Peek() >= '0' && Peek() <= '9') ++pos_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (!(Peek() >= '0' && Peek() <= '9')) return Fail("digit expected in the exponent");
            while (Peek() >= '0' && Peek() <= '9') ++pos_;
        }
        double value = 0.0;
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        // A value too large for a double, such as 1e400, is rejected, and the error points at the
        // start of the number.
        if (ec != std::errc() || ptr != last || !std::isfinite(value)) {
            pos_ = start;
            return Fail("number out of range");
        }
        out = JsonValue::MakeNumber(value);
        return true;
    }

    bool Hex4(char32_t& out) {
        // Needs four characters left. Each hex digit is shifted in from the right, so "00e9" gives
        // 0xE9.
        if (s_.size() - pos_ < 4) return Fail("incomplete \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= char32_t(c - 'A' + 10);
            else
                return Fail("invalid \\u escape");
        }
        return true;
    }

    bool String(std::string& out) {
        ++pos_;  // opening quote
        while (true) {
            if (AtEnd()) return Fail("unterminated string");
            const char c = s_[pos_++];
            // Raw bytes, control characters included, are copied as they are; only escapes are
            // decoded.
            if (c == '"') return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (AtEnd()) return Fail("unterminated string");
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    char32_t cp;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
                        const size_t save = pos_;
                        pos_ += 2;
                        char32_t low;
                        if (!Hex4(low)) return false;
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            pos_ = save;  // the second escape is read on its own
                        }
                    }
                    // A surrogate left unpaired, high or low, cannot be written as UTF-8, so it
                    // becomes U+FFFD.
                    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // unpaired surrogate
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    // Steps back so that the error offset points at the escape letter.
                    --pos_;
                    return Fail("invalid escape");
            }
        }
    }

    bool Array(JsonValue& out, int depth) {
        if (depth > options_.maxDepth) return Fail("nesting too deep");
        ++pos_;
        std::vector<JsonValue> items;
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            out = JsonValue::MakeArray(std::move(items));
            return true;
        }
        while (true) {
            SkipSpace();
            JsonValue v;
            if (!Value(v, depth)) return false;
            items.push_back(std::move(v));
            SkipSpace();
            // A closing bracket right after a comma means a trailing comma, accepted only when the
            // options allow it. Otherwise "[1,]" fails.
            if (Peek() == ',') {
                ++pos_;
                SkipSpace();
                if (Peek() == ']') {
                    if (!options_.allowTrailingCommas) return Fail("trailing comma");
                    ++pos_;
                    break;
                }
                continue;
            }
            if (Peek() == ']') {
                ++pos_;
                break;
            }
            return Fail(AtEnd() ? "unexpected end of text" : "',' or ']' expected");
        }
        out = JsonValue::MakeArray(std::move(items));
        return true;
    }

    bool Object(JsonValue& out, int depth) {
        if (depth > options_.maxDepth) return Fail("nesting too deep");
        ++pos_;
        std::vector<JsonMember> members;
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            out = JsonValue::MakeObject(std::move(members));
            return true;
        }
        while (true) {
            SkipSpace();
            // Member names must be strings; a bare word fails here.
            if (Peek() != '"') return Fail(AtEnd() ? "unexpected end of text" : "member name expected");
            JsonMember m;
            if (!String(m.name)) return false;
            SkipSpace();
            if (Peek() != ':') return Fail("':' expected");
            ++pos_;
            SkipSpace();
            if (!Value(m.value, depth)) return false;
            // Members with the same name are all kept in order.
            members.push_back(std::move(m));
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                SkipSpace();
                if (Peek() == '}') {
                    if (!options_.allowTrailingCommas) return Fail("trailing comma");
                    ++pos_;
                    break;
                }
                continue;
            }
            if (Peek() == '}') {
                ++pos_;
                break;
            }
            return Fail(AtEnd() ? "unexpected end of text" : "',' or '}' expected");
        }
        out = JsonValue::MakeObject(std::move(members));
        return true;
    }

    std::string_view s_;
    JsonOptions options_;
    size_t pos_ = 0;
};

}  // namespace

JsonValue JsonValue::MakeBool(bool b) {
    JsonValue v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}

JsonValue JsonValue::MakeNumber(double n) {
    JsonValue v;
    v.type_ = Type::Number;
    v.number_ = n;
    return v;
}

JsonValue JsonValue::MakeString(std::string s) {
    JsonValue v;
    v.type_ = Type::String;
    v.string_ = std::move(s);
    return v;
}

JsonValue JsonValue::MakeArray(std::vector<JsonValue> items) {
    JsonValue v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}

JsonValue JsonValue::MakeObject(std::vector<JsonMember> members) {
    JsonValue v;
    v.type_ = Type::Object;
    v.members_ = std::move(members);
    return v;
}

const std::string& JsonValue::AsString() const {
    return IsString() ? string_ : kEmptyString;
}
const std::vector<JsonValue>& JsonValue::Items() const {
    return IsArray() ? items_ : kEmptyItems;
}
const std::vector<JsonMember>& JsonValue::Members() const {
    return IsObject() ? members_ : kEmptyMembers;
}

const JsonValue* JsonValue::Find(std::string_view name) const {
    if (!IsObject()) return nullptr;
    // Searching from the end makes the last of several equal names win: in {"a":1,"a":2}, "a"
    // gives 2.
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        if (it->name == name) return &it->value;
    return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text, JsonError* error, const JsonOptions& options) {
    // A UTF-8 byte order mark at the start is skipped, so error offsets count from after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Parser parser(text, options);
    std::optional<JsonValue> result = parser.Document();
    // error is written only on failure, and only when a pointer was given.
    if (!result && error) *error = parser.error;
    return result;
}

}  // namespace plat
