// A JSON reader for the UI string files and other small documents.
//
// Accepts standard JSON plus what those files contain: a UTF-8 byte-order mark, trailing commas
// before a closing brace or bracket, and raw control characters inside strings. Anything else
// malformed is rejected with a position and a message; nesting deeper than a limit is rejected
// instead of exhausting the stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct JsonMember;

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;
    static JsonValue MakeBool(bool b);
    static JsonValue MakeNumber(double n);
    static JsonValue MakeString(std::string s);
    static JsonValue MakeArray(std::vector<JsonValue> items);
    static JsonValue MakeObject(std::vector<JsonMember> members);

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsBool() const { return type_ == Type::Bool; }
    bool IsNumber() const { return type_ == Type::Number; }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    // Values of the other types give the fallback (or an empty string / list).
    bool AsBool(bool fallback = false) const { return IsBool() ? bool_ : fallback; }
    double AsNumber(double fallback = 0.0) const { return IsNumber() ? number_ : fallback; }
    const std::string& AsString() const;  // UTF-8
    const std::vector<JsonValue>& Items() const;
    // Object members in document order; duplicates are all kept.
    const std::vector<JsonMember>& Members() const;
    // The last member with that name (later duplicates win), or null.
    const JsonValue* Find(std::string_view name) const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
};

struct JsonMember {
    std::string name;  // UTF-8
    JsonValue value;
};

struct JsonError {
    size_t offset = 0;  // byte offset in the text (after a byte-order mark)
    int line = 1;
    int column = 1;
    std::string message;
};

struct JsonOptions {
    bool allowTrailingCommas = true;
    int maxDepth = 128;  // arrays and objects nested deeper are an error
};

// Parses a whole document (one value, surrounded only by white space). Null on error, with the
// reason in *error when given.
std::optional<JsonValue> ParseJson(std::string_view text, JsonError* error = nullptr,
                                   const JsonOptions& options = {});

}  // namespace plat
