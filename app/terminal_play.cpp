#include "app/terminal_play.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board_text.h"
#include "game/record.h"
#include "runtime/append_file.h"
#include "runtime/error_line.h"
#include "runtime/failure.h"
#include "search/rating_thread.h"
#include "show/terminal_screen.h"

// Without ncurses (the cross builds) the command is there to say so.
#ifndef TILEMIND_TERMINAL

int terminal_play_command(const CommandLine&) {
    write_error_line("tilemind: play is not built in (this build has no ncurses)");
    return 1;
}

#else

namespace {

using Clock = std::chrono::steady_clock;

// The signal that asks the game to end, set by its handler and read by the key loop, which
// wakes often enough to notice it at once: ncurses is not called from the handler.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int signal) {
    stop_signal = signal;
}

// A crash, or Ctrl+\ (SIGQUIT), gives the terminal back before the system ends the process as it
// would have.
extern "C" void on_fatal_signal(int signal) {
    restore_terminal_from_signal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGQUIT};

void catch_signals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = on_stop_signal;
    for (const int s : stop_signals) ::sigaction(s, &action, nullptr);
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_RESETHAND;
    for (const int s : fatal_signals) ::sigaction(s, &action, nullptr);
    set_report_prelude(restore_terminal_from_signal);
}

// The key loop's longest wait for a key: the pace of the signals' checks; shorter while a rating
// is awaited, so that the engine's move follows its rating at once.
constexpr int poll_ms = 20;
constexpr int rating_poll_ms = 2;

// The engine's pace when it plays on: the wait between its moves, '+' and '-' step through them.
constexpr int pace_ms[] = {0, 25, 50, 100, 200, 350, 500, 800, 1200, 2000};
constexpr int pace_count = static_cast<int>(sizeof pace_ms / sizeof pace_ms[0]);
constexpr int default_pace = 6;

// The game as played so far and where each of its lines lies in the record.
struct Game {
    std::uint32_t seed = 0;
    std::vector<Position> positions;      // the opening, then the position after each move
    std::vector<std::uint64_t> offsets;   // where the line of the move from positions[i] starts
    std::optional<std::uint64_t> result;  // where the result's line starts, once written
    const Position& now() const { return positions.back(); }
};

// The game of the record given, read and checked before anything is written or drawn.
struct Setup {
    int exit_code = 0;          // not 0: the game does not start, the error said
    std::string notice;         // for the screen's message line
    std::uint64_t keep = 0;     // the record's bytes that stay
    bool add_line_end = false;  // its last line reads whole but lacks its line end
    bool new_record = true;     // the file is missing or empty: it gets the start line
};

Setup read_game(const CommandLine& c, Game& game) {
    game.seed = c.seed;
    Setup s;
    // A device or a pipe is no record: it would be read without end, or not kept.
    struct stat st {};
    if (!c.record.empty() && ::stat(c.record.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        write_error_line("tilemind: play: " + c.record + ": not a regular file");
        s.exit_code = 2;
        return s;
    }
    std::string text;
    const int read = c.record.empty() ? ENOENT : read_file(c.record, text);
    if (read != 0 && read != ENOENT) {
        write_error_line("tilemind: play: " + c.record + ": " + std::strerror(read));
        s.exit_code = 1;
        return s;
    }
    if (text.empty()) {
        game.positions.push_back(opening_position(game.seed));
        return s;
    }
    const RecordRead r = read_record(text);
    if (!r.record) {
        write_error_line("tilemind: play: " + c.record + ": " + r.error);
        s.exit_code = 2;
        return s;
    }
    const Record& record = *r.record;
    if (c.seed_given && c.seed != record.seed) {
        write_error_line("tilemind: play: " + c.record + " is a game of seed " +
                         std::to_string(record.seed) + ", not of --seed " + std::to_string(c.seed));
        s.exit_code = 2;
        return s;
    }
    game.seed = record.seed;
    for (const RecordTurn& turn : record.turns) {
        game.positions.push_back(turn.before);
        game.offsets.push_back(turn.offset);
    }
    game.positions.push_back(record.last);
    s.new_record = false;
    s.keep = record.kept_bytes;
    // A game stopped at a turn limit goes on: its result is taken back.
    if (record.stopped == true) s.keep = record.result_offset;
    if (record.stopped == false) game.result = record.result_offset;
    s.add_line_end = s.keep > 0 && text[s.keep - 1] != '\n';
    s.notice =
        "Continuing " + c.record + ": " + std::to_string(record.turns.size()) + " moves played.";
    if (!r.warning.empty()) s.notice += " " + r.warning;
    return s;
}

// Opens the record for appending: a new one gets its start line, a continued one loses a last
// line cut short. Returns 0 or the system's error number.
int open_record(const CommandLine& c, const Setup& s, const Game& game, AppendFile& file) {
    if (c.record.empty()) return 0;
    if (const int e = file.open(c.record); e != 0) return e;
    if (s.new_record) {
        // An empty file, or one that turned up since it was read, starts afresh.
        if (const int e = file.truncate(0); e != 0) return e;
        return file.append(record_start_json(game.seed) + "\n");
    }
    if (file.size() != s.keep) {
        if (const int e = file.truncate(s.keep); e != 0) return e;
    }
    return s.add_line_end ? file.append("\n") : 0;
}

std::string pace_text(int pace) {
    const int ms = pace_ms[pace];
    return ms == 0 ? std::string("no wait") : std::to_string(ms) + " ms a move";
}

// What the engine is asked to do with the ratings of the Board shown.
enum class Task { none, hint, one_move, play_on };

class TerminalGame {
  public:
    TerminalGame(Game& game, AppendFile& file, std::string record, std::string notice)
        : game_(game), file_(file) {
        view_.seed = game.seed;
        view_.record = std::move(record);
        view_.message = std::move(notice);
    }

    // The loop of keys until the person quits or a signal comes; the exit code.
    int run() {
        if (!screen_.open()) {
            write_error_line("tilemind: play: the terminal's type is unknown (TERM)");
            return 1;
        }
        finish_if_over();
        bool dirty = true;
        for (;;) {
            if (stop_signal != 0) return leave(128 + stop_signal);
            if (failure_ != 0) {
                // A record that can no longer be written is the I/O error report, exit code 1.
                screen_.close();
                raise_io_error(failure_);
            }
            dirty = take_rating() || dirty;
            dirty = engine_turn() || dirty;
            if (dirty) {
                show();
                dirty = false;
            }
            const Key key = screen_.next_key(awaiting_ ? rating_poll_ms : poll_ms);
            if (key == Key::none) continue;
            dirty = true;
            if (key == Key::quit) return leave(0);
            if (key == Key::gone) return leave(128 + SIGHUP);
            if (key == Key::resize) continue;
            if (key == Key::faster || key == Key::slower) {
                pace_ += key == Key::faster ? -1 : 1;
                pace_ = pace_ < 0 ? 0 : pace_ >= pace_count ? pace_count - 1 : pace_;
                continue;
            }
            // While the engine works, a key stops it and does nothing else.
            if (task_ != Task::none) {
                stop_task("Stopped.");
                continue;
            }
            view_.message.clear();
            handle(key);
        }
    }

  private:
    int leave(int code) {
        screen_.close();
        set_report_prelude(nullptr);
        return code;
    }

    void show() {
        view_.position = game_.now();
        view_.over = over();
        view_.pace = pace_text(pace_);
        screen_.draw(view_);
    }

    bool over() const { return !has_move(game_.now().board); }

    void stop_task(std::string message) {
        task_ = Task::none;
        awaiting_.reset();
        view_.status.clear();
        view_.message = std::move(message);
    }

    std::optional<HintView> hint_of_now() const {
        if (view_.hint && view_.hint->board == game_.now().board) return view_.hint;
        return std::nullopt;
    }

    void handle(Key key) {
        switch (key) {
            case Key::up:
            case Key::down:
            case Key::left:
            case Key::right: {
                if (over()) {
                    view_.message = "The game is over: u takes a move back, q quits.";
                    return;
                }
                const MoveCode move = key == Key::up     ? move_up
                                      : key == Key::down ? move_down
                                      : key == Key::left ? move_left
                                                         : move_right;
                const std::optional<HintView> hint = hint_of_now();
                if (!play(move, Chooser::person, hint ? &hint->ratings : nullptr)) {
                    view_.message =
                        "Moving " + std::string(move_name(move)) + " changes nothing: not played.";
                }
                return;
            }
            case Key::hint:
            case Key::engine_move:
            case Key::engine_on:
                if (over()) {
                    view_.message = "The game is over: u takes a move back, q quits.";
                    return;
                }
                task_ = key == Key::hint          ? Task::hint
                        : key == Key::engine_move ? Task::one_move
                                                  : Task::play_on;
                next_move_ = Clock::now();
                return;
            case Key::undo:
                take_back();
                return;
            default:
                view_.message = "Not a key of the game: the keys are on the right.";
                return;
        }
    }

    // Asks for the ratings of the Board shown when the task needs them, and plays the engine's
    // move once they are there and its time has come. Whether anything changed on screen.
    bool engine_turn() {
        if (task_ == Task::none) return false;
        const std::optional<HintView> hint = hint_of_now();
        if (!hint) {
            if (!awaiting_) {
                awaiting_ = game_.now().board;
                rater_.rate(*awaiting_);
                view_.status = task_ == Task::play_on
                                   ? "The engine plays on (any key stops it)..."
                                   : "Rating the four moves (any key stops it)...";
                return true;
            }
            return false;
        }
        if (task_ == Task::hint) {
            task_ = Task::none;
            view_.status.clear();
            return true;
        }
        if (task_ == Task::play_on && Clock::now() < next_move_) return false;
        play(hint->best, Chooser::engine, &hint->ratings);
        if (task_ == Task::one_move || over()) {
            task_ = Task::none;
            view_.status.clear();
        } else {
            next_move_ = Clock::now() + std::chrono::milliseconds(pace_ms[pace_]);
            view_.status = "The engine plays on (any key stops it)...";
        }
        return true;
    }

    // A rating done: the hint of the Board shown when it is the one asked for, else dropped.
    bool take_rating() {
        const std::optional<RatedBoard> r = rater_.take();
        if (!r || !awaiting_ || r->board != *awaiting_) return false;
        awaiting_.reset();
        view_.hint = HintView{r->board, r->ratings, r->best};
        return true;
    }

    bool play(MoveCode move, Chooser by, const TurnRatings* ratings) {
        const Position before = game_.now();
        const std::optional<Position> next = play_move(before, move);
        if (!next) return false;
        const std::uint64_t offset = file_.size();
        if (file_.is_open()) {
            failure_ = file_.append(record_turn_json(before, move, by, ratings) + "\n");
            if (failure_ != 0) return true;
        }
        game_.positions.push_back(*next);
        game_.offsets.push_back(offset);
        finish_if_over();
        return true;
    }

    // A game over gets its result line once.
    void finish_if_over() {
        if (!over() || game_.result) return;
        game_.result = file_.size();
        if (file_.is_open()) failure_ = file_.append(record_end_json(game_.now(), false) + "\n");
    }

    void take_back() {
        if (game_.positions.size() == 1) {
            view_.message = "Nothing to take back: this is the opening.";
            return;
        }
        if (file_.is_open()) {
            failure_ = file_.truncate(game_.offsets.back());
            if (failure_ != 0) return;
        }
        game_.positions.pop_back();
        game_.offsets.pop_back();
        game_.result.reset();
        view_.message = "Took back the move of turn " + std::to_string(game_.now().moves + 1) + ".";
    }

    Game& game_;
    AppendFile& file_;
    // Declared before the screen, so that the screen is closed before the rating under way, if
    // any, is waited for.
    RatingThread rater_;
    TerminalScreen screen_;
    PlayView view_;
    Task task_ = Task::none;
    std::optional<Board> awaiting_;  // the Board whose ratings were asked for
    Clock::time_point next_move_{};
    int pace_ = default_pace;
    int failure_ = 0;  // the error of a record that could not be written
};

}  // namespace

int terminal_play_command(const CommandLine& c) {
    Game game;
    const Setup setup = read_game(c, game);
    if (setup.exit_code != 0) return setup.exit_code;
    if (::isatty(0) == 0 || ::isatty(1) == 0) {
        write_error_line("tilemind: play needs a terminal (standard input and output)");
        return 2;
    }
    AppendFile file;
    if (const int e = open_record(c, setup, game, file); e != 0) {
        write_error_line("tilemind: play: " + c.record + ": " + std::strerror(e));
        return 1;
    }
    catch_signals();
    TerminalGame play(game, file, c.record, setup.notice);
    return play.run();
}

#endif
