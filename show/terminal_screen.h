// The terminal game's screen, drawn with ncurses: what it shows is a plain value (the Board, the
// counts, the hint's ratings, the lines of text), drawn whole; and the keys read from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/position.h"
#include "search/searcher.h"

// The four ratings of a Board, as `analyse` gives them.
struct HintView {
    Board board = 0;
    TurnRatings ratings{};
    std::int32_t best = -1;  // best_move of the ratings
};

struct PlayView {
    Position position;
    std::uint32_t seed = 0;
    std::string record;            // the record's file, empty for none
    std::optional<HintView> hint;  // the ratings of the Board shown, once computed
    std::string status;            // what the engine is doing
    std::string message;           // the last move refused, move taken back, notice
    std::string pace;              // the engine's pace when it plays on
    bool over = false;
};

enum class Key {
    none,  // no key within the wait
    up,
    down,
    left,
    right,
    hint,
    engine_move,
    engine_on,
    faster,
    slower,
    undo,
    quit,
    resize,  // the window changed size: draw again
    gone,    // the terminal is gone (hung up) without a SIGHUP to say so
    other,
};

// The smallest window that the game is drawn in; a smaller one gets a line saying so.
inline constexpr int screen_min_columns = 80;
inline constexpr int screen_min_lines = 24;

class TerminalScreen {
  public:
    TerminalScreen() = default;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;
    ~TerminalScreen() { close(); }

    // Takes over the terminal of standard input and output. Returns false, with the terminal
    // untouched, when its type is unknown.
    bool open();

    // Gives the terminal back as it was; does nothing when not open.
    void close();

    void draw(const PlayView& view);

    // The next key, waiting at most `wait_ms` milliseconds for one.
    Key next_key(int wait_ms);

  private:
    void* screen_ = nullptr;  // ncurses' SCREEN, kept out of this header
    bool colours_ = false;
};

// Puts the terminal back in the state found at open() with nothing but system calls and the
// terminal's own strings (leaving the full-screen mode, showing the cursor): for a failure report
// or a fatal signal, where ncurses itself may not run. Does nothing when no screen is open.
void restore_terminal_from_signal();
