/*
 * Rates the four moves of a Board on threads that sleep between turns. start() publishes the Board
 * and resets the move counter, workers take moves from it and store ratings, and wait() blocks on
 * one move's flag. The mutex guards all of that shared state, but the search itself runs outside
 * it.
 */
#include "search/rating_pool.h"

#include <system_error>

#include "runtime/fpu.h"

RatingPool::RatingPool(unsigned threads, PoolHooks hooks) : hooks_(hooks) {
    if (threads > max_workers) threads = max_workers;
    try {
        for (; started_workers_ < threads; ++started_workers_) {
            if (hooks_.before_start != nullptr) hooks_.before_start(started_workers_);
            // A copy, because the loop counter moves on while the new thread runs.
            const unsigned worker = started_workers_;
            threads_[worker] = std::thread([this, worker] { work(worker); });
        }
    } catch (const std::system_error&) {
        // Too few processes or too little address space: make do with those that started.
    }
    if (started_workers_ == 0) own_searcher_ = std::make_unique<Searcher>();
}

RatingPool::~RatingPool() {
    {
        const std::lock_guard lock(mutex_);
        // Untaken moves are dropped, but a rating under way is finished before the join returns.
        stopping_ = true;
    }
    started_.notify_all();
    for (unsigned i = 0; i < started_workers_; ++i) threads_[i].join();
}

// The ratings of the previous Board must all be done by now: a worker still on one would store it
// as the new Board's.
void RatingPool::start(Board board) {
    {
        const std::lock_guard lock(mutex_);
        board_ = board;
        done_.fill(false);
        next_move_ = 0;
    }
    started_.notify_all();
}

Rating RatingPool::wait(MoveCode move) {
    // Rates lazily: wait(2) first rates moves 0, 1 and 2, and a later wait(1) just reads the
    // stored result.
    if (started_workers_ == 0) {
        // In move order, as the workers would take them.
        for (; next_move_ <= move; ++next_move_) {
            ratings_[next_move_] = rate_move_timed(*own_searcher_, next_move_, board_);
            done_[next_move_] = true;
        }
        return ratings_[move];
    }
    std::unique_lock lock(mutex_);
    // The flag is tested before sleeping, so a rating finished before this call is not missed.
    finished_.wait(lock, [&] { return done_[move]; });
    return ratings_[move];
}

void RatingPool::work(unsigned worker) {
    // The floating-point control word belongs to each thread.
    init_fpu();
    if (hooks_.worker_ready != nullptr) hooks_.worker_ready(worker);
    Searcher searcher;
    for (;;) {
        MoveCode move;
        Board board;
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [&] { return stopping_ || next_move_ < 4; });
            if (stopping_) return;
            // Taken under the lock together with the Board, so no two workers get the same move.
            move = next_move_++;
            board = board_;
        }
        const Rating r = rate_move_timed(searcher, move, board);
        {
            const std::lock_guard lock(mutex_);
            ratings_[move] = r;
            done_[move] = true;
        }
        finished_.notify_all();
    }
}
