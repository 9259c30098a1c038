/*
 * Checks the text forms of Boards and moves. parse_board turns cells or 0x hexadecimal into a
 * result with ok, board and error, board_hex writes a form that parse_board reads back, and
 * excerpt quotes arbitrary text so that it can stand in an error line. Error texts are compared
 * character by character, so a change of wording in the parser has to be made here too.
 */
#include "board/board_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tile values become ranks, and the first cell read goes to the lowest nibble: 4 in cell 0 and 2
// in cell 4 are ranks 2 and 1, which give 0x10002. The case that runs from 2 up to 32768 puts rank
// k + 1 in cell k and leaves cell 15 empty.
TEST(BoardText, GoodBoards) {
    const struct {
        const char* text;
        Board board;
    } cases[] = {
        {"2,0,0,0/4,0,0,0/0,0,0,0/0,0,0,0", 0x20001},          // cell 0 holds rank 1, cell 4 rank 2
        {"4 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0", 0x10002},          // blanks only, no "/"
        {"4,0,0,0,2,0,0,0,0,0,0,0,0,0,0,0", 0x10002},          // commas only
        {"  4, 0 ,0,0 / 2\t0 0 0/0,0,0,0 0 0 0 0 ", 0x10002},  // mixed, one "/" left out
        {"0,0,0,0/0,0,0,0/0,0,0,0/0,0,0,32768", 0xF000000000000000},
        {"2 4 8 16 32 64 128 256 512 1024 2048 4096 8192 16384 32768 0", 0x0FEDCBA987654321},
        {"0002 0 0 0 0 0 0 0 0 0 0 0 0 0 0 00", 0x1},  // leading zeros are the same value
        {"0x10002", 0x10002},
        {"0X3434434334343403", 0x3434434334343403},
        {"0xffffFFFFffffFFFF", 0xFFFFFFFFFFFFFFFF},
        {"0x0000000000000001", 1},  // 16 digits, leading zeros counted
        {" 0x0 ", 0},
    };
    for (const auto& c : cases) {
        const BoardText b = parse_board(c.text);
        EXPECT_TRUE(b.ok) << c.text << ": " << b.error;
        EXPECT_EQ(b.board, c.board) << c.text;
    }
}

// The separator cases mostly have exactly 16 cells, so the count cannot be what fails: in the one
// with "2,,0,0" the first row has three cells and the last has five. A bad value is reported ahead
// of a wrong count, as the twenty nines followed by 0 show with only two cells; that number also
// exceeds 64 bits. Hexadecimal digits are counted whatever their value, so 17 digits fail even
// when the value is 1.
TEST(BoardText, BadBoardsSayWhatIsWrong) {
    const std::string not_tile = " is not a tile value: 0 or a power of two from 2 to 32768";
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"", "0 cells, a Board has 16"},
        {"   ", "0 cells, a Board has 16"},
        {"2,0,0,0/4,0,0,0/0,0,0,0/0,0,0", "15 cells, a Board has 16"},
        {"2,0,0,0/4,0,0,0/0,0,0,0/0,0,0,0,0", "17 cells, a Board has 16"},
        {"2", "1 cell, a Board has 16"},
        {"3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "'3'" + not_tile},
        {"1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "'1'" + not_tile},
        {"65536 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "'65536'" + not_tile},
        {"-2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "'-2'" + not_tile},
        {"+2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "'+2'" + not_tile},
        {"2.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "'2.0'" + not_tile},
        {"99999999999999999999 0", "'99999999999999999999'" + not_tile},
        {"x,0,0,0/0,0,0,0/0,0,0,0/0,0,0,0", "'x'" + not_tile},
        {"2,,0,0/0,0,0,0/0,0,0,0/0,0,0,0,0", "',' without a cell before it"},
        {",2,0,0,0/0,0,0,0/0,0,0,0/0,0,0,0", "',' without a cell before it"},
        {"2,0,0,0//0,0,0,0/0,0,0,0/0,0,0,0", "'/' without a cell before it"},
        {"2,0,0,0/0,0,0,0/0,0,0,0/0,0,0,0,", "',' without a cell after it"},
        {"2,0,0,0/0,0,0,0/0,0,0,0/0,0,0,0/", "'/' without a cell after it"},
        {"2,0,0/0,0,0,0/0,0,0,0/0,0,0,0,0", "'/' after 3 cells: a row has 4 cells"},
        {"0x", "no hexadecimal digits after 0x"},
        {"0x10002g", "'g' is not a hexadecimal digit"},
        {"0x 10002", "' ' is not a hexadecimal digit"},
        {"0x00000000000000001", "17 hexadecimal digits, a Board has at most 16"},
        {"0x10000000000000000", "17 hexadecimal digits, a Board has at most 16"},
        {"10002", "'10002'" + not_tile},  // hexadecimal needs its 0x
        {"1024", "1 cell, a Board has 16"},
    };
    for (const auto& c : cases) {
        const BoardText b = parse_board(c.text);
        EXPECT_FALSE(b.ok) << "'" << c.text << "'";
        EXPECT_EQ(b.error, c.error) << "'" << c.text << "'";
    }
}

// board_hex writes lower case without leading zeros, yet keeps one digit for the empty Board,
// because parse_board rejects a bare 0x.
TEST(BoardText, HexAndCellsRoundTrip) {
    for (const Board b : {Board{0}, Board{0x10002}, Board{0x3434434334343403},
                          Board{0xFFFFFFFFFFFFFFFF}, Board{0x0FEDCBA987654321}}) {
        const BoardText back = parse_board(board_hex(b));
        EXPECT_TRUE(back.ok && back.board == b) << board_hex(b);
    }
    EXPECT_EQ(board_hex(0), "0x0");
    EXPECT_EQ(board_hex(0x10002), "0x10002");
    EXPECT_EQ(board_hex(0xFFFFFFFFFFFFFFFF), "0xffffffffffffffff");
}

// The limit is 40 characters: 40 are quoted whole, while 41 are cut to 40 with the dots inside the
// quotes.
TEST(BoardText, ExcerptKeepsAnErrorLineShort) {
    EXPECT_EQ(excerpt("0x10002"), "'0x10002'");
    EXPECT_EQ(excerpt(std::string(41, 'a')), "'" + std::string(40, 'a') + "...'");
    EXPECT_EQ(excerpt(std::string(40, 'a')), "'" + std::string(40, 'a') + "'");
}

std::string times(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// What an error message quotes reaches a terminal: nothing in it may act as a control, and a
// byte that is not text shows as its value.
TEST(BoardText, ExcerptEscapesControlsAndBytesThatAreNotUtf8) {
    // The text with a NUL needs std::string and its explicit length 3, since a C string would end
    // after the "a". Literals such as "\xc2\x9b" "31m" are split because a hexadecimal escape also
    // takes in the hexadecimal digits that follow it. The cut counts characters of the input, not
    // of the result: 41 line feeds show as 40 escapes of four characters, 160 in all, before the
    // dots.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"\033]0;X\007", R"('\x1b]0;X\x07')"},  // sets a terminal's title
        {"a\nb\r\tc", R"('a\x0ab\x0d\x09c')"},
        {std::string("a\0b", 3), R"('a\x00b')"},
        {"\x7f", R"('\x7f')"},
        {"\xc2\x9b"
         "31m",
         R"('\xc2\x9b31m')"},     // the C1 control CSI in UTF-8
        {"\\x1b", R"('\\x1b')"},  // a backslash of the text is not an escape
        {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0",
         "'\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0'"},  // text is kept
        {"\xc3", R"('\xc3')"},                                  // a sequence cut short
        {"\xc3"
         "a",
         R"('\xc3a')"},
        {"\x80\xbf", R"('\x80\xbf')"},  // continuation bytes alone
        {"\xc0\xaf", R"('\xc0\xaf')"},  // an overlong "/"
        {"\xe0\x80\xaf", R"('\xe0\x80\xaf')"},
        {"\xed\xa0\x80", R"('\xed\xa0\x80')"},          // a surrogate
        {"\xf4\x90\x80\x80", R"('\xf4\x90\x80\x80')"},  // past U+10FFFF
        {"\xff\xfe", R"('\xff\xfe')"},
        // The cut counts characters, and never splits one.
        {times(41, "\n"), std::string("'") + times(40, R"(\x0a)") + "...'"},
        {times(40, "\n"), std::string("'") + times(40, R"(\x0a)") + "'"},
        {times(41, "\xc3\xa9"), std::string("'") + times(40, "\xc3\xa9") + "...'"},
        {times(41, "\xff"), std::string("'") + times(40, R"(\xff)") + "...'"},
    };
    // The failure message carries c.shown, since c.text would send its raw control bytes to the
    // terminal.
    for (const auto& c : cases) EXPECT_EQ(excerpt(c.text), c.shown) << c.shown;
}

TEST(BoardText, MoveNames) {
    EXPECT_EQ(move_name(move_up), "up");
    EXPECT_EQ(move_name(move_down), "down");
    EXPECT_EQ(move_name(move_left), "left");
    EXPECT_EQ(move_name(move_right), "right");
}

}  // namespace
