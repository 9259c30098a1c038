#include "study/games.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "runtime/append_file.h"
#include "runtime/console.h"
#include "runtime/failure.h"
#include "runtime/fpu.h"
#include "runtime/plain_number.h"
#include "runtime/progress_line.h"
#include "runtime/worker_thread.h"
#include "search/choose.h"
#include "study/game_records.h"
#include "study/tally.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Set in a thread whose game the chooser gave up after Ctrl+C: that game has no result.
thread_local bool gave_up = false;

// Ctrl+C: the first asks for the table of the games finished so far; a second ends the process
// at once, even while a write of that table is blocked on a pipe that nobody reads.
std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void on_interrupt(int) {
    if (interrupts.fetch_add(1) > 0) ::_exit(130);
}

bool interrupted() {
    return interrupts.load() != 0;
}

void catch_interrupt() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

// The chooser of every game: its four ratings one after another in its own thread, never on
// the shared workers of the one game. After Ctrl+C it gives the game up, so that a game played
// in the calling thread does not hold up the table.
std::int32_t rate_in_turn(Board board, TurnRatings& ratings) {
    if (interrupted()) {
        gave_up = true;
        return -1;
    }
    rate_all(board, false, ratings);
    return best_move(ratings);
}

// The games taken and their results as they finish, in seed order.
struct FinishedGames {
    std::atomic<std::uint32_t> next{0};
    std::vector<char> held;  // the games an earlier run finished: set before any thread starts
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<GameResult>> results;
    std::uint32_t finished = 0;
};

// Plays the next game that no thread has taken and keeps its result, and its record first: a
// game whose line is on the disk is never played again. False when none is left, or when its
// game was given up.
bool play_next(const GamesRun& run, FinishedGames& games) {
    std::uint32_t i = games.next.fetch_add(1);
    while (i < run.count && games.held[i] != 0) i = games.next.fetch_add(1);
    if (i >= run.count) return false;
    const GameResult r = run_game_quietly(run.first_seed + i, rate_in_turn, run.turn_limit);
    if (gave_up) return false;
    {
        const std::lock_guard<std::mutex> lock(games.mutex);
        if (run.records != nullptr) {
            const int e = run.records->append(game_record_json(r, run.turn_limit) + "\n");
            if (e != 0) raise_io_error(e, run.records_path);
        }
        games.results[i] = r;
        ++games.finished;
    }
    games.changed.notify_all();
    return true;
}

// The time left as if the games still to finish took as long, on average, as those that this
// run finished (not those an earlier one did).
std::string progress_text(std::uint32_t finished, std::uint32_t held, std::uint32_t count,
                          double elapsed) {
    std::string text = plain_uint(finished) + " of " + plain_uint(count) + " games done";
    if (finished == held) return text + ", " + duration_text(elapsed) + " so far";
    return text + ", about " + duration_text(elapsed * (count - finished) / (finished - held)) +
           " left";
}

}  // namespace

void write_games_heads(bool json) {
    if (!json) write_line(game_line_heads());
}

void write_game(const GameResult& r, bool json) {
    write_line(json ? game_json(r) : game_line(r, decimal_separator()));
}

void write_games_table(const std::vector<GameResult>& results, double wall_seconds, bool json,
                       bool stopped, std::uint32_t count) {
    const Tally tally = tally_games(results, wall_seconds);
    if (json) {
        write_line("{\"table\":" + tally_json(tally) +
                   ",\"interrupted\":" + (stopped ? "true" : "false") + "}");
        return;
    }
    write_line("");
    if (stopped) {
        write_line("Interrupted: the table of the " + plain_uint(results.size()) + " of " +
                   plain_uint(count) + " games finished.");
    }
    for (const std::string& line : tally_lines(tally, decimal_separator())) write_line(line);
}

int run_games(const GamesRun& run) {
    catch_interrupt();
    const Clock::time_point start = Clock::now();
    FinishedGames shared;
    shared.results.resize(run.count);
    shared.held.resize(run.count);
    for (const GameResult& g : run.held) {
        const std::size_t i = g.seed - run.first_seed;
        if (shared.held[i] == 0) ++shared.finished;
        shared.held[i] = 1;
        shared.results[i] = g;
    }
    const std::uint32_t held = shared.finished;

    // As many games at once as the address space has room for and the system lets threads
    // start; with none, this thread plays them one after another between its looks at the
    // lines. A game's result is the same in any thread.
    const unsigned wanted = std::max(1u, std::min<unsigned>(run.workers, run.count));
    std::vector<std::unique_ptr<WorkerThread>> workers =
        start_workers(workers_that_fit(wanted), [&](unsigned) {
            init_fpu();
            while (play_next(run, shared)) {
            }
        });
    const bool in_place = workers.empty();

    ProgressLine progress(!run.json);
    write_games_heads(run.json);
    std::vector<GameResult> written;
    bool stopped = false;
    while (written.size() < run.count && !stopped) {
        if (in_place) play_next(run, shared);
        std::vector<GameResult> ready;
        std::uint32_t finished = 0;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            // A short wait: Ctrl+C and the progress line are looked at between waits.
            shared.changed.wait_for(lock, std::chrono::milliseconds(200), [&] {
                return interrupted() || shared.results[written.size()].has_value();
            });
            stopped = interrupted();
            // After Ctrl+C every game finished is written, in seed order, past those under way.
            for (std::size_t i = written.size(); i < run.count; ++i) {
                if (shared.results[i].has_value()) {
                    ready.push_back(*shared.results[i]);
                } else if (!stopped) {
                    break;
                }
            }
            finished = shared.finished;
        }
        if (!ready.empty()) progress.clear();
        for (const GameResult& r : ready) {
            write_game(r, run.json);
            written.push_back(r);
        }
        // Ctrl+C that came once every game was done interrupts nothing: the run is whole.
        if (written.size() == run.count) stopped = false;
        // Out as soon as known, on a pipe too, where the console would keep them a while.
        if (!ready.empty()) flush_output();
        if (!stopped && written.size() < run.count) {
            progress.show(progress_text(finished, held, run.count, seconds_since(start)));
        }
    }
    progress.clear();
    const double wall_seconds = seconds_since(start);
    if (stopped) {
        write_games_table(written, wall_seconds, run.json, true, run.count);
        close_output();
        // The games under way are given up with the process.
        std::_Exit(130);
    }
    workers.clear();  // joins them: every game is done
    write_games_table(written, wall_seconds, run.json, false, run.count);
    return 0;
}
