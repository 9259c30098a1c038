#include "search/rating_pool.h"

#include "runtime/fpu.h"

RatingPool::RatingPool() {
    for (MoveCode move = 0; move < 4; ++move) {
        workers_[move] = std::thread([this, move] { work(move); });
    }
}

RatingPool::~RatingPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void RatingPool::start(Board board) {
    {
        const std::lock_guard lock(mutex_);
        board_ = board;
        done_.fill(false);
        ++turn_;
    }
    started_.notify_all();
}

Rating RatingPool::wait(MoveCode move) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_[move]; });
    return ratings_[move];
}

void RatingPool::work(MoveCode move) {
    // The floating-point control word belongs to each thread.
    init_fpu();
    Searcher searcher;
    unsigned long seen = 0;
    for (;;) {
        Board board;
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [&] { return stopping_ || turn_ != seen; });
            if (stopping_) return;
            seen = turn_;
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
