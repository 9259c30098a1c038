// RatingPool: the four ratings of a turn at the same time on up to four worker threads.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "search/searcher.h"

// For the tests: `before_start` runs before each worker is started and may throw
// std::system_error as a thread that cannot start does; `worker_ready` runs in each worker once
// its floating-point set-up is done.
struct PoolHooks {
    void (*before_start)(unsigned worker) = nullptr;
    void (*worker_ready)(unsigned worker) = nullptr;
};

// Each worker owns its Searcher (cache memory and memo), so nothing of the search is shared
// between threads; only the read-only tables are. The workers start once and live as long as
// the pool; each takes the lowest move not yet taken, so the ratings finish about in move order.
// A worker that cannot start is done without: with none at all, wait() rates the moves one
// after another in the calling thread. The ratings are the same either way.
class RatingPool {
  public:
    static constexpr unsigned max_workers = 4;

    // Starts `threads` workers (at most max_workers), or as many of them as the system allows.
    explicit RatingPool(unsigned threads, PoolHooks hooks = {});
    ~RatingPool();
    RatingPool(const RatingPool&) = delete;
    RatingPool& operator=(const RatingPool&) = delete;

    // The workers that did start.
    unsigned workers() const { return started_workers_; }

    // Hands the Board to the workers and returns at once.
    void start(Board board);

    // Waits until the move's rating of the last started Board is done.
    Rating wait(MoveCode move);

  private:
    void work(unsigned worker);

    PoolHooks hooks_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    Board board_ = 0;
    MoveCode next_move_ = 4;  // the lowest move no worker has taken; 4 when none is left
    bool stopping_ = false;
    std::array<bool, 4> done_{};
    TurnRatings ratings_{};
    std::unique_ptr<Searcher> own_searcher_;  // the calling thread's, when no worker started
    std::array<std::thread, max_workers> threads_;
    unsigned started_workers_ = 0;
};
