// Reading one JSON text (a line of a record): a small tree of values, with the number's own text
// kept, so that a float written with 9 significant digits reads back as the same float.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    std::string text;  // a string's characters, or a number's text as written
    std::vector<JsonValue> items;
    // An object's members in their order, names and values side by side (a pair would need
    // the value's type complete here).
    std::vector<std::string> names;
    std::vector<JsonValue> values;

    // The member of that name, or nullptr (also when this is no object).
    const JsonValue* find(std::string_view name) const;

    bool is_null() const { return kind == Kind::null; }
    bool is_string() const { return kind == Kind::string; }
    // A number that is a whole number within the range, or nothing.
    std::optional<std::int64_t> whole(std::int64_t low, std::int64_t high) const;
    // A number as the float nearest its text, or nothing.
    std::optional<float> as_float() const;
};

struct JsonParse {
    std::optional<JsonValue> value;
    std::string error;  // when there is no value: what is wrong, and where
};

// The whole text must be one value, blanks around it allowed. Nesting is bounded, so that a
// hostile line cannot exhaust the stack.
JsonParse parse_json(std::string_view text);
