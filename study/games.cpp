#include "study/games.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "runtime/console.h"
#include "runtime/fpu.h"
#include "runtime/plain_number.h"
#include "runtime/progress_line.h"
#include "search/choose.h"
#include "study/tally.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The chooser of every game: its four ratings one after another in its own thread, never on
// the shared workers of the one game.
std::int32_t rate_in_turn(Board board, TurnRatings& ratings) {
    rate_all(board, false, ratings);
    return best_move(ratings);
}

// Set by Ctrl+C; the main thread looks at it between its waits.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void on_interrupt(int) {
    interrupted.store(1);
}

void catch_interrupt() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

// The results as the workers finish them, in seed order.
struct FinishedGames {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<GameResult>> results;
    std::uint32_t finished = 0;
};

// The time left as if the games still to finish took as long, on average, as those done.
std::string progress_text(std::uint32_t finished, std::uint32_t count, double elapsed) {
    std::string text = plain_uint(finished) + " of " + plain_uint(count) + " games done";
    if (finished == 0) return text + ", " + duration_text(elapsed) + " so far";
    return text + ", about " + duration_text(elapsed * (count - finished) / finished) + " left";
}

void write_game(const GameResult& r, bool json) {
    write_line(json ? game_json(r) : game_line(r));
}

void write_table(const std::vector<GameResult>& results, double wall_seconds, bool json,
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
    for (const std::string& line : tally_lines(tally)) write_line(line);
}

}  // namespace

int run_games(const GamesRun& run) {
    catch_interrupt();
    const Clock::time_point start = Clock::now();
    FinishedGames shared;
    shared.results.resize(run.count);
    std::atomic<std::uint32_t> next{0};

    std::vector<std::thread> workers;
    const unsigned n_workers = std::max(1u, std::min<unsigned>(run.workers, run.count));
    for (unsigned w = 0; w < n_workers; ++w) {
        workers.emplace_back([&] {
            init_fpu();
            for (;;) {
                const std::uint32_t i = next.fetch_add(1);
                if (i >= run.count) return;
                const GameResult r =
                    run_game_quietly(run.first_seed + i, rate_in_turn, run.turn_limit);
                {
                    const std::lock_guard<std::mutex> lock(shared.mutex);
                    shared.results[i] = r;
                    ++shared.finished;
                }
                shared.changed.notify_all();
            }
        });
    }

    ProgressLine progress;
    if (!run.json) write_line(game_line_heads());
    std::vector<GameResult> written;
    bool stopped = false;
    while (written.size() < run.count && !stopped) {
        std::vector<GameResult> ready;
        std::uint32_t finished = 0;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            // A short wait: Ctrl+C and the progress line are looked at between waits.
            shared.changed.wait_for(lock, std::chrono::milliseconds(200), [&] {
                return interrupted.load() || shared.results[written.size()].has_value();
            });
            stopped = interrupted.load();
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
        // Out as soon as known, on a pipe too, where the console would keep them a while.
        if (!ready.empty()) flush_output();
        if (!stopped && written.size() < run.count) {
            progress.show(progress_text(finished, run.count, seconds_since(start)));
        }
    }
    progress.clear();
    const double wall_seconds = seconds_since(start);
    if (stopped) {
        write_table(written, wall_seconds, run.json, true, run.count);
        close_output();
        // The games under way are given up with the process.
        std::_Exit(130);
    }
    for (std::thread& t : workers) t.join();
    write_table(written, wall_seconds, run.json, false, run.count);
    return 0;
}
