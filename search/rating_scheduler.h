// RatingScheduler: move ratings on a pool of worker threads, taken in the order of a plan that
// puts the current turn first and the turns it may lead to after it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "board/board.h"
#include "runtime/worker_thread.h"
#include "search/cpu_tally.h"
#include "search/searcher.h"
#include "search/shared_rating.h"

// For the tests: `before_start` runs before each worker is started and may throw
// std::system_error as a thread that cannot start does; `worker_ready` runs in each worker once
// its floating-point set-up is done; `worker_waits` each time a worker finds no work and is
// about to wait (it must not block); `rating_started` as a worker starts a rating, after waking
// the next worker.
struct SchedulerHooks {
    void (*before_start)(unsigned worker) = nullptr;
    void (*worker_ready)(unsigned worker) = nullptr;
    void (*worker_waits)(unsigned worker) = nullptr;
    void (*rating_started)(unsigned worker) = nullptr;
};

// A rating depends on its Board and move alone, so any thread may compute it at any time and
// the result is the same; only its milliseconds, the search's own time, differ. Each worker owns
// its Searcher. A worker may also join a rating under way, as its scout or as a helper
// (search/shared_rating.h), when nothing is queued (see next_work), if the rating was opened to a
// crew: one started while fewer jobs were queued than workers idle.
class RatingScheduler {
  public:
    // Starts the workers, or as many of them as the system lets start. With `count_cpu`, counts
    // where the workers' CPU time goes and writes it on standard error as they stop.
    explicit RatingScheduler(unsigned workers, SchedulerHooks hooks = {}, bool count_cpu = false);
    ~RatingScheduler();
    RatingScheduler(const RatingScheduler&) = delete;
    RatingScheduler& operator=(const RatingScheduler&) = delete;

    // The workers asked for, and those that started.
    unsigned threads() const { return asked_; }
    unsigned workers() const { return static_cast<unsigned>(workers_.size()); }

    // The Boards whose four ratings are wanted, the most urgent first, and with `guess` a guess
    // of each one's choice before its ratings (searcher.h), unless a rating's foresight tells it
    // already. Ratings of Boards not named are dropped, and a worker running one gives it up;
    // those done or under way for the Boards named are kept. The Boards from `queued` on are
    // only kept: nothing new is queued for them. `next`, if given, holds for each Board the
    // Boards its four moves lead to on the next turn (0 where unknown): their ratings' foresight.
    void plan(std::span<const Board> boards, bool guess = false,
              std::size_t queued = std::numeric_limits<std::size_t>::max(),
              std::span<const std::array<Board, 4>> next = {});

    // The rating of the move on the Board, once it is done.
    std::optional<Rating> result(Board board, MoveCode move);
    // The guess of the Board's choice, once it is done.
    std::optional<Guess> guess(Board board);
    // The values of the Board's moves as a rating done on the turn before saw them (Foresight).
    std::optional<Guess> foreseen(Board board);
    // The same, for the caller that plays by it: the rating counts as used.
    std::optional<Rating> use(Board board, MoveCode move);

    // Blocks until more ratings are done than `seen` counts, and returns their count. It is
    // woken by a rating of the plan's first Board, one that completes its Board's four, or a
    // guess.
    std::uint64_t wait_for_more(std::uint64_t seen);

  private:
    enum class State : std::uint8_t { queued, running, done };
    // A job's move: one of the four to rate, or the guess of all four.
    static constexpr MoveCode guess_job = 4;
    struct Job {
        Board board;
        MoveCode move;
        State state;
        Rating rating;
        Guess guess;
        std::atomic<bool>* abandon;  // of the worker running it
        SharedRating* shared;        // of the worker running it, while others may join
        std::uint64_t cpu_ns = 0;    // counted with count_cpu
        bool used = false;
        Board next = 0;    // the Board the move leads to next turn, if known
        Guess foreseen{};  // its moves' values, once the rating is done
    };

    void work(unsigned worker);
    void help(Job& job, Searcher& searcher, std::unique_lock<std::mutex>& lock);
    static bool wants_help(const Job& j);
    // The work for a free worker: a queued rating, or with `helping` one under way to help.
    Job* next_work(bool& helping);
    void send_helpers_away();
    std::size_t queued_count() const;
    static bool is_queued(const Job& j);
    Job* find(Board board, MoveCode move);
    Job* running_by(Board board, MoveCode move, const std::atomic<bool>* abandon);
    const Guess* find_foreseen(Board board) const;
    // A rating under way, for its foresight.
    struct Rater {
        RatingScheduler* scheduler;
        Board board;
        MoveCode move;
        const std::atomic<bool>* abandon;
    };
    static void foreseen_by(Foresight& f);
    bool rated_all(Board board);
    void count_unused(const Job& j);
    std::uint64_t cpu_now() const;
    void write_cpu_tally() const;

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::vector<Job> jobs_;  // in the order they are to be taken
    // The foresights of the Boards planned, kept when the ratings that saw them leave the plan:
    // the game moves on to the Board that the rating of its move foresaw.
    struct Foreseen {
        Board board;
        Guess values;
    };
    std::vector<Foreseen> foreseen_;
    std::uint64_t done_count_ = 0;
    unsigned idle_ = 0;  // workers waiting for work
    bool stopping_ = false;
    unsigned asked_;
    SchedulerHooks hooks_;
    bool count_cpu_;
    CpuTally tally_;
    std::vector<std::unique_ptr<WorkerThread>> workers_;
};
