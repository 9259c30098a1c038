/*
 * Runs the full-screen game on ncurses: open() takes the terminal, draw() repaints everything from
 * a PlayView, next_key() turns input into a Key, and close() gives the terminal back. No game
 * state is kept here, so a frame depends only on the view, the window size and the colours found
 * at open(). Alongside ncurses, open() saves the terminal modes and a few escape strings in
 * file-level variables. restore_terminal_from_signal() uses just these, guarded by `screen_open`,
 * because ncurses must not be called from a signal handler.
 */
#include "show/terminal_screen.h"

#include <curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string_view>

#include "board/board_text.h"
#include "board/eval.h"
#include "runtime/console.h"

namespace {

// The grid: cells of 7 columns by 3 lines inside lines drawn between them.
constexpr int cell_width = 7;
constexpr int cell_height = 3;
constexpr int grid_top = 2;
constexpr int grid_left = 1;
// Five lines around four cells: 4 * 8 + 1 = 33 columns, and likewise 4 * 4 + 1 = 17 lines. The
// side panel thus starts at column 36 and has 44 columns in an 80-column window.
constexpr int grid_width = 4 * (cell_width + 1) + 1;
constexpr int grid_height = 4 * (cell_height + 1) + 1;
constexpr int panel_left = grid_left + grid_width + 2;

// The terminal as found, and the strings that leave the full-screen mode, for a restore that
// cannot use ncurses (a signal handler). Written before the screen opens, read-only after.
struct SavedTerminal {
    termios modes{};
    bool have_modes = false;
    // Raw bytes without a terminating zero; only the first `leave_size` count.
    char leave[64] = {};
    std::size_t leave_size = 0;
};
SavedTerminal saved;
// Nonzero while there is something to restore. This is the type that a signal handler may portably
// read while the main program writes it.
volatile std::sig_atomic_t screen_open = 0;

void keep_capability(const char* name) {
    char* s = tigetstr(name);
    // tigetstr() returns null for a capability that the terminal lacks and -1 for a name that is
    // not a string capability.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
    const std::size_t n = std::strlen(s);
    // A string that does not fit is left out whole, as half an escape sequence would garble the
    // terminal.
    if (saved.leave_size + n > sizeof saved.leave) return;
    std::memcpy(saved.leave + saved.leave_size, s, n);
    saved.leave_size += n;
}

// Background colours by rank, in the 256-colour palette: warm from white to red up to 64, then
// yellow to green, and cool from 4096 on; and in the eight basic colours. The text is dark on the
// light ones, white on the others. Index 0 is the empty cell.
constexpr std::array<short, 18> rich_background = {242, 255, 230, 222, 215, 203, 160, 229, 227,
                                                   184, 148, 76,  37,  33,  63,  129, 90,  53};
constexpr std::array<short, 18> basic_background = {
    COLOR_BLACK, COLOR_WHITE,   COLOR_WHITE,   COLOR_YELLOW, COLOR_YELLOW, COLOR_RED,
    COLOR_RED,   COLOR_GREEN,   COLOR_GREEN,   COLOR_CYAN,   COLOR_CYAN,   COLOR_BLUE,
    COLOR_BLUE,  COLOR_MAGENTA, COLOR_MAGENTA, COLOR_BLUE,   COLOR_BLUE,   COLOR_BLUE};

// Tells whether a tile needs white text. `rank` must be 0 to 17, as it indexes the basic table
// unchecked; rank 0 shows no text, so its answer has no visible effect.
bool dark_background(int rank, bool rich) {
    if (rich) return rank == 6 || rank >= 12;
    const short bg = basic_background[static_cast<std::size_t>(rank)];
    return bg == COLOR_RED || bg == COLOR_BLUE || bg == COLOR_MAGENTA || bg == COLOR_BLACK;
}

short rank_pair(int rank) {
    // Pair 0 belongs to ncurses as the default colours, so ranks 0 to 17 use pairs 1 to 18. Higher
    // ranks share the last pair.
    return static_cast<short>(1 + (rank > 17 ? 17 : rank));
}

// Cuts the text to the columns left, so that it does not wrap onto the next line. Bytes are
// counted as columns, which holds for ASCII. The length is passed on because a string_view need
// not end in a zero.
void put(int y, int x, std::string_view text, int max_width) {
    if (max_width <= 0) return;
    if (static_cast<int>(text.size()) > max_width) text = text.substr(0, max_width);
    mvaddnstr(y, x, text.data(), static_cast<int>(text.size()));
}

std::string tile_text(int rank) {
    return rank == 0 ? std::string() : std::to_string(1u << rank);
}

// Aligns to the right; a text longer than `width` is kept whole and pushes the rest of its row
// along.
std::string padded(std::string_view text, std::size_t width) {
    std::string s(text);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

void draw_lines() {
    for (int r = 0; r <= 4; ++r) {
        const int y = grid_top + r * (cell_height + 1);
        // The horizontal line runs the full width first, then the corners and crossings overwrite
        // it at columns 1, 9, 17, 25 and 33.
        mvhline(y, grid_left, ACS_HLINE, grid_width);
        for (int c = 0; c <= 4; ++c) {
            const int x = grid_left + c * (cell_width + 1);
            chtype corner;
            if (r == 0) {
                corner = c == 0 ? ACS_ULCORNER : c == 4 ? ACS_URCORNER : ACS_TTEE;
            } else if (r == 4) {
                corner = c == 0 ? ACS_LLCORNER : c == 4 ? ACS_LRCORNER : ACS_BTEE;
            } else {
                corner = c == 0 ? ACS_LTEE : c == 4 ? ACS_RTEE : ACS_PLUS;
            }
            mvaddch(y, x, corner);
            // The last line has no cells below it, so no uprights start there.
            if (r < 4) mvvline(y + 1, x, ACS_VLINE, cell_height);
        }
    }
}

void draw_cells(Board board, bool colours) {
    for (int k = 0; k < 16; ++k) {
        const int rank = rank_at(board, k);
        const int y = grid_top + 1 + (k / 4) * (cell_height + 1);
        const int x = grid_left + 1 + (k % 4) * (cell_width + 1);
        const attr_t look =
            (colours ? COLOR_PAIR(rank_pair(rank)) : A_NORMAL) | (rank >= 11 ? A_BOLD : A_NORMAL);
        attron(look);
        // Spaces written with the attribute on paint the background over the whole cell, not only
        // behind the digits.
        for (int line = 0; line < cell_height; ++line) mvhline(y + line, x, ' ', cell_width);
        const std::string value = tile_text(rank);
        // Centres the number, an odd column going to the right: "2048" gets 1 space before it and
        // 2 after. Six digits still fit in the 7 columns.
        const int pad = (cell_width - static_cast<int>(value.size())) / 2;
        put(y + cell_height / 2, x + pad, value, cell_width);
        attroff(look);
    }
}

void draw_hint(const PlayView& view, int width) {
    int y = grid_top;
    const int x = panel_left;
    // A hint is shown only for the Board on display; after a move the old ratings would describe
    // another position, so the invitation returns.
    if (!view.hint || view.hint->board != view.position.board) {
        attron(A_DIM);
        put(y, x, "Hint: h rates the four moves", width);
        attroff(A_DIM);
        return;
    }
    const HintView& h = *view.hint;
    attron(A_BOLD);
    put(y++, x, "Hint (analyse " + board_hex(h.board) + ")", width);
    attroff(A_BOLD);
    put(y++, x,
        format_text("Current scores: heur %.0f, actual %.0f",
                    {board_heur(h.board), board_score(h.board)}),
        width);
    // The heading and the ratings go through the same widths, so their columns line up. They add
    // up to 5 + 12 + 10 + 9 + 5 = 41, within the 44 columns of the narrowest window.
    const auto row = [](std::string_view name, const std::string& rating, const std::string& tried,
                        const std::string& hits, const std::string& ms) {
        std::string r(name);
        r.resize(5, ' ');
        return r + padded(rating, 12) + padded(tried, 10) + padded(hits, 9) + padded(ms, 5);
    };
    put(y++, x, row("move", "rating", "tried", "hits", "ms"), width);
    for (MoveCode move = 0; move < 4; ++move) {
        const Rating& r = h.ratings[static_cast<std::size_t>(move)];
        // `best` is -1 when no move is possible, so then no row is bold.
        if (move == h.best) attron(A_BOLD);
        put(y++, x,
            row(move_name(move), format_text("%f", {r.value}), std::to_string(r.moves_tried),
                std::to_string(r.cache_hits), std::to_string(r.ms)),
            width);
        if (move == h.best) attroff(A_BOLD);
    }
    put(y, x,
        h.best < 0 ? std::string("No move changes the Board")
                   : "Best move: " + std::string(move_name(h.best)),
        width);
}

void draw_game(const PlayView& view, int columns, bool colours) {
    const Position& p = view.position;
    const int rank = max_rank(p.board);
    attron(A_BOLD);
    put(0, 1, "tilemind", columns - 1);
    attroff(A_BOLD);
    put(0, 11, "seed " + std::to_string(view.seed), columns - 11);
    attron(A_BOLD);
    // `moves` counts the moves already played, so the turn shown is the one about to be played.
    put(1, 1,
        "turn " + std::to_string(p.moves + 1) + "   score " +
            std::to_string(static_cast<long long>(shown_score(p))) + "   highest tile " +
            tile_text(rank),
        columns - 1);
    attroff(A_BOLD);

    draw_lines();
    draw_cells(p.board, colours);

    const int width = columns - panel_left;
    draw_hint(view, width);
    attron(A_BOLD);
    // A full hint takes eight lines from `grid_top`, so this is the first line free below it. A
    // longer hint would be overwritten.
    put(grid_top + 8, panel_left, view.status, width);
    attroff(A_BOLD);
    const std::array<std::string, 7> keys = {
        "arrows, w a s d  move",
        "h      hint: the four moves rated",
        "e      the engine plays one move",
        "space  the engine plays on: " + view.pace,
        "+ -    the engine faster, slower",
        "u      take the last move back",
        "q      quit",
    };
    const int keys_top = grid_top + grid_height - static_cast<int>(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        put(keys_top + static_cast<int>(i), panel_left, keys[i], width);
    }
    const int below = grid_top + grid_height;
    if (view.over) {
        attron(A_BOLD | A_REVERSE);
        put(below, 1,
            " Game over. Score " + std::to_string(static_cast<long long>(shown_score(p))) +
                ", highest tile " + tile_text(rank) + ". u takes a move back, q quits. ",
            columns - 1);
        attroff(A_BOLD | A_REVERSE);
    }
    put(below + 1, 1, view.message, columns - 1);
    attron(A_DIM);
    put(below + 3, 1,
        view.record.empty() ? std::string("No record: --record FILE keeps the game.")
                            : "Record: " + view.record + " (each move kept as it is played)",
        columns - 1);
    attroff(A_DIM);
}

}  // namespace

bool TerminalScreen::open() {
    if (screen_ != nullptr) return true;
    // ncurses takes the character set from the locale, so this comes before newterm().
    std::setlocale(LC_CTYPE, "");
    // Read before ncurses changes anything, so these are the modes the user had. It fails when
    // standard input is not a terminal.
    saved.have_modes = ::tcgetattr(STDIN_FILENO, &saved.modes) == 0;
    // newterm() returns null for an unknown terminal type, where initscr() would end the program.
    SCREEN* s = newterm(nullptr, stdout, stdin);
    if (s == nullptr) return false;
    set_term(s);
    screen_ = s;
    // Starts afresh, so that opening again after close() does not append to the old strings.
    // tigetstr() needs the terminal description that newterm() loaded.
    saved.leave_size = 0;
    keep_capability("sgr0");
    keep_capability("cnorm");
    keep_capability("rmcup");
    // Set once the strings are complete, so a handler does not find them half written, and before
    // cbreak() and noecho() alter the modes.
    screen_open = 1;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Lets arrow keys arrive as single KEY_ codes. The short delay below is how long ncurses
    // waits, in milliseconds, to tell a lone Escape from the start of such a sequence.
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    colours_ = has_colors();
    if (colours_) {
        start_color();
        // Gives text outside the tiles the terminal's own colours.
        use_default_colors();
        const bool rich = COLORS >= 256;
        for (int rank = 0; rank <= 17; ++rank) {
            const auto i = static_cast<std::size_t>(rank);
            const short bg = rich ? rich_background[i] : basic_background[i];
            const bool dark = dark_background(rank, rich);
            const short fg = rich ? (dark ? 231 : 236) : (dark ? COLOR_WHITE : COLOR_BLACK);
            init_pair(rank_pair(rank), fg, bg);
        }
    }
    return true;
}

void TerminalScreen::close() {
    if (screen_ == nullptr) return;
    // Cleared first, so a signal from here on does not write to a terminal that ncurses is already
    // giving back.
    screen_open = 0;
    // endwin() needs the screen that delscreen() frees, so the order matters. The null pointer
    // then makes a later close(), such as the destructor's, do nothing.
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
}

void TerminalScreen::draw(const PlayView& view) {
    if (screen_ == nullptr) return;
    // erase() only blanks ncurses' own copy, so refresh() sends just the cells that differ and the
    // screen does not flicker.
    erase();
    int lines = 0, columns = 0;
    // The size is asked for on each draw, so a redraw after Key::resize is enough to fit the new
    // window.
    getmaxyx(stdscr, lines, columns);
    if (columns < screen_min_columns || lines < screen_min_lines) {
        const std::string say = "The window is " + std::to_string(columns) + "x" +
                                std::to_string(lines) + ": the game needs " +
                                std::to_string(screen_min_columns) + "x" +
                                std::to_string(screen_min_lines) + ". q quits.";
        put(lines / 2, 0, say, columns);
    } else {
        draw_game(view, columns, colours_);
    }
    refresh();
}

Key TerminalScreen::next_key(int wait_ms) {
    if (screen_ == nullptr) return Key::none;
    // A negative wait blocks until a key comes, and 0 returns at once.
    timeout(wait_ms);
    const int ch = getch();
    switch (ch) {
        case ERR: {
            // A terminal hung up makes every read fail at once: that is no key, and no wait.
            pollfd in{STDIN_FILENO, POLLIN, 0};
            const bool hung_up = ::poll(&in, 1, 0) == 1 && (in.revents & (POLLHUP | POLLERR)) != 0;
            return hung_up ? Key::gone : Key::none;
        }
        case KEY_UP:
        case 'w':
        case 'W':
            return Key::up;
        case KEY_DOWN:
        case 's':
        case 'S':
            return Key::down;
        case KEY_LEFT:
        case 'a':
        case 'A':
            return Key::left;
        case KEY_RIGHT:
        case 'd':
        case 'D':
            return Key::right;
        case 'h':
        case 'H':
            return Key::hint;
        case 'e':
        case 'E':
            return Key::engine_move;
        case ' ':
            return Key::engine_on;
        // On a US keyboard "=" is the "+" key without Shift, so both work; "_" and "-" pair up
        // likewise.
        case '+':
        case '=':
            return Key::faster;
        case '-':
        case '_':
            return Key::slower;
        case 'u':
        case 'U':
            return Key::undo;
        case 'q':
        case 'Q':
            return Key::quit;
        case KEY_RESIZE:
            return Key::resize;
        default:
            return Key::other;
    }
}

// Uses only write() and tcsetattr(), which POSIX allows in a signal handler.
void restore_terminal_from_signal() {
    if (screen_open == 0) return;
    for (std::size_t done = 0; done < saved.leave_size;) {
        const ssize_t n = ::write(STDOUT_FILENO, saved.leave + done, saved.leave_size - done);
        // write() may take only part of the bytes, hence the loop. An error ends it instead of
        // retrying forever, and the modes are still put back.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Without saved modes, `saved.modes` does not hold the terminal's settings and must not be
    // applied.
    if (saved.have_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.modes);
}
