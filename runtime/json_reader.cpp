/*
 * Reads JSON by recursive descent: one cursor moves over the text, and the first character of a
 * value chooses the reader that fills its tree node. A reader reports failure by returning false
 * and leaves the message beside the cursor, so an error at any depth unwinds to the top and the
 * partial tree is dropped. Numbers are checked for form but stay text until an accessor converts
 * them to an integer or a float.
 */
#include "runtime/json_reader.h"

#include <algorithm>
#include <charconv>

namespace {

// The outermost value has depth 0, so 17 arrays inside one another pass if the innermost is empty,
// while an item in it would have depth 17 and is refused.
constexpr int max_depth = 16;

// Good for one parse: the cursor and the error are not reset. It holds a view, so the text must
// outlive it.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonParse parse() {
        JsonValue v;
        if (!value(v, 0)) return {std::nullopt, error_};
        blanks();
        if (pos_ != text_.size()) return {std::nullopt, where("text after the value")};
        return {std::move(v), ""};
    }

  private:
    std::string where(std::string_view what) const {
        return std::string(what) + " at character " + std::to_string(pos_ + 1);
    }
    // Returns false so that a reader can report and give up in one statement; a message already
    // set is kept.
    bool fail(std::string_view what) {
        if (error_.empty()) error_ = where(what);
        return false;
    }
    void blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n')) {
            ++pos_;
        }
    }
    // Reports nothing when the character is absent, so that callers can also use it to test for an
    // optional comma or an early closing bracket.
    bool take(char c) {
        blanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Compares only as many characters as the word has: in "truex" the x is left over, and the
    // caller refuses it as neither a separator nor the end.
    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w) return fail("an unknown word");
        pos_ += w.size();
        return true;
    }

    // The node passed in must be fresh, because the readers append to its text and lists.
    bool value(JsonValue& v, int depth) {
        if (depth > max_depth) return fail("values nested too deep");
        blanks();
        if (pos_ >= text_.size()) return fail("a missing value");
        const char c = text_[pos_];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') {
            v.kind = JsonValue::Kind::string;
            return string(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::boolean;
            v.boolean = c == 't';
            return word(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            v.kind = JsonValue::Kind::null;
            return word("null");
        }
        // Whatever matched nothing above comes here too, and is refused as a bad value unless it
        // starts like a number.
        return number(v);
    }

    bool object(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::object;
        ++pos_;
        // The empty object has to end here: the loop demands a member after the brace and after
        // each comma, which also refuses a trailing comma as in {"a":1,}.
        if (take('}')) return true;
        do {
            blanks();
            std::string name;
            if (pos_ >= text_.size() || text_[pos_] != '"') return fail("a missing member name");
            if (!string(name)) return false;
            if (!take(':')) return fail("a missing ':'");
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            // Both lists grow together, and only once the member's value was read in full, so an
            // index into one holds for the other; find() relies on it. Repeated names are all
            // kept.
            v.names.push_back(std::move(name));
            v.values.push_back(std::move(member));
        } while (take(','));
        return take('}') || fail("a missing '}'");
    }

    bool array(JsonValue& v, int depth) {
        v.kind = JsonValue::Kind::array;
        ++pos_;
        if (take(']')) return true;
        do {
            JsonValue item;
            if (!value(item, depth + 1)) return false;
            v.items.push_back(std::move(item));
        } while (take(','));
        return take(']') || fail("a missing ']'");
    }

    // The program writes ASCII; other escapes are read as far as a record needs: \uXXXX of the
    // basic plane, as UTF-8.
    bool string(std::string& out) {
        // Steps over the opening quote, which both callers have already seen.
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // count as control characters; with it, UTF-8 passes through unchanged.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported as an unterminated
            // string.
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    const auto r =
                        std::from_chars(text_.data() + pos_,
                                        text_.data() + std::min(pos_ + 4, text_.size()), code, 16);
                    // The conversion stops early at a character that is no hex digit or at the end
                    // of the text, so only four full digits bring the pointer here.
                    if (r.ptr != text_.data() + pos_ + 4) return fail("a bad \\u escape");
                    pos_ += 4;
                    // One, two or three bytes by size: 00e9 becomes C3 A9, and 20ac becomes E2 82
                    // AC.
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xC0 | (code >> 6));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (code >> 12));
                        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default:
                    return fail("a bad escape");
            }
        }
        return fail("an unterminated string");
    }

    // JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(JsonValue& v) {
        const std::size_t start = pos_;
        // Steps over a run of digits and tells whether there was at least one, so "-", "1." and
        // "1e" are refused.
        const auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        // A leading zero stands alone: of "01" only the 0 is taken, and the caller then refuses
        // the 1.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return fail("a bad value");
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("a bad number");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("a bad number");
        }
        v.kind = JsonValue::Kind::number;
        v.text = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

const JsonValue* JsonValue::find(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first of repeated names wins. The pointer leads into this node's own list, so it
        // lasts only while that list is unchanged.
        if (names[i] == name) return &values[i];
    }
    return nullptr;
}

std::optional<std::int64_t> JsonValue::whole(std::int64_t low, std::int64_t high) const {
    if (kind != Kind::number) return std::nullopt;
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The text must be used up, so 1.0 and 1e3 are refused although their values are whole; a
    // number too large for 64 bits fails through the error code.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high) {
        return std::nullopt;
    }
    return v;
}

std::optional<float> JsonValue::as_float() const {
    if (kind != Kind::number) return std::nullopt;
    // from_chars reads the C locale's form whatever the user's locale, and rounds correctly.
    float v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // A number beyond the range of float, such as 1e39, gives nothing rather than infinity.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

JsonParse parse_json(std::string_view text) {
    return Parser(text).parse();
}
