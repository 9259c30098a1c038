/*
 * Turns user text into a Board, and Boards, moves and quoted text into strings for output.
 * parse_board trims blanks, then picks a reader by the 0x prefix: hexadecimal digits or sixteen
 * tile values. Either reader stops at the first problem and reports it through refused, so a
 * failed read carries a reason and Board 0. Text quoted in an error goes through excerpt, which
 * walks it one UTF-8 character at a time.
 */
#include "board/board_text.h"

#include <array>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_separator(char c) {
    return is_blank(c) || c == ',' || c == '/';
}

// The length of the well-formed UTF-8 sequence that `text` starts with, 0 for none: a lone
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF or a cut sequence.
std::size_t utf8_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The text must not be empty; excerpt calls this only while bytes remain.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Four leads narrow these bounds: E0 80 and F0 80 would begin overlong forms, ED A0 a
    // surrogate (U+D800), and F4 90 a value past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, so a cut sequence is refused before its second byte is read.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

// A character that a terminal may act on: C0, DEL, and C1 (U+0080 to U+009F, C2 80 to C2 9F).
bool is_control(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
    return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

BoardText refused(std::string error) {
    return {false, 0, std::move(error)};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

BoardText parse_hex(std::string_view digits) {
    if (digits.empty()) return refused("no hexadecimal digits after 0x");
    if (digits.size() > 16) {
        return refused(std::to_string(digits.size()) +
                       " hexadecimal digits, a Board has at most 16");
    }
    Board b = 0;
    for (const char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return refused(excerpt(std::string(1, c)) + " is not a hexadecimal digit");
        // The last digit ends up in cell 0, the reverse of the cell form's order: 0x10002 puts
        // rank 2 (tile 4) in cell 0 and rank 1 (tile 2) in cell 4, the start of the second row.
        b = (b << 4) | static_cast<Board>(d);
    }
    return {true, b, ""};
}

// The rank of a tile value: 0 for 0, k for 2^k with k from 1 to 15; -1 for anything else.
int tile_rank(std::string_view cell) {
    // Five digits are enough for 32768 and keep value at 99999 or less, so it cannot overflow.
    // Leading zeros count towards the five: 00002 reads as 2.
    if (cell.empty() || cell.size() > 5) return -1;
    int value = 0;
    for (const char c : cell) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    if (value == 0) return 0;
    for (int rank = 1; rank <= 15; ++rank) {
        if (value == 1 << rank) return rank;
    }
    return -1;
}

BoardText parse_cells(std::string_view text) {
    Board b = 0;
    int cells = 0;
    char separator = 0;  // the "," or "/" since the last cell, 0 for none (or only blanks)
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (is_blank(c)) {
            ++at;
            continue;
        }
        if (c == ',' || c == '/') {
            // Blanks leave separator as it is, so "2, ,4" fails at the second comma while "2 , 4"
            // reads as two cells.
            if (cells == 0 || separator != 0) {
                return refused(excerpt(std::string(1, c)) + " without a cell before it");
            }
            if (c == '/' && cells % 4 != 0) {
                return refused("'/' after " + std::to_string(cells) + " cells: a row has 4 cells");
            }
            separator = c;
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_separator(text[end])) ++end;
        const std::string_view cell = text.substr(at, end - at);
        const int rank = tile_rank(cell);
        if (rank < 0) {
            return refused(excerpt(cell) +
                           " is not a tile value: 0 or a power of two from 2 to 32768");
        }
        // Cells past the sixteenth are counted for the message but not stored: their shift would
        // be 64 bits or more, which is undefined.
        if (cells < 16) b = with_rank(b, cells, rank);
        ++cells;
        separator = 0;
        at = end;
    }
    // Tested before the count, so "2," is reported for its loose comma and not for having 1 cell.
    if (separator != 0)
        return refused(excerpt(std::string(1, separator)) + " without a cell after it");
    if (cells != 16) {
        return refused(std::to_string(cells) + (cells == 1 ? " cell" : " cells") +
                       ", a Board has 16");
    }
    return {true, b, ""};
}

}  // namespace

std::string board_text_error(std::string_view text, const BoardText& read) {
    return "Board " + excerpt(text) + ": " + read.error;
}

std::string excerpt(std::string_view text) {
    constexpr std::size_t most = 40;  // characters
    static const char digits[] = "0123456789abcdef";
    std::string s(1, '\'');
    std::size_t at = 0;
    for (std::size_t shown = 0; at < text.size() && shown < most; ++shown) {
        const std::size_t length = utf8_length(text.substr(at));
        // A malformed byte is taken alone, so the walk moves on and tries again at the next byte.
        const std::size_t bytes = length == 0 ? 1 : length;
        // The length test must come first: is_control reads the first byte, and a length of 0
        // would hand it an empty view.
        if (length == 0 || is_control(text.substr(at, length))) {
            for (std::size_t i = at; i < at + bytes; ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                s += "\\x";
                s += digits[byte >> 4];
                s += digits[byte & 0xF];
            }
        } else if (text[at] == '\\') {
            // Doubled so that a typed \x41 cannot be mistaken for an escaped byte.
            s += "\\\\";
        } else {
            s.append(text.substr(at, bytes));
        }
        at += bytes;
    }
    s.append(at < text.size() ? "...'" : "'");
    return s;
}

BoardText parse_board(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return parse_hex(text.substr(2));
    }
    return parse_cells(text);
}

std::string board_hex(Board board) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // The body runs at least once, so Board 0 gives "0x0", which parse_board can read back.
    do {
        s.insert(s.begin(), digits[board & 0xF]);
        board >>= 4;
    } while (board != 0);
    return "0x" + s;
}

std::string_view move_name(MoveCode code) {
    static constexpr std::array<std::string_view, 4> names = {"up", "down", "left", "right"};
    // The cast makes a negative code a huge index, so at() throws std::out_of_range for any code
    // outside 0 to 3.
    return names.at(static_cast<std::size_t>(code));
}
