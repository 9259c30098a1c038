/*
 * A single thread serves one waiting Board and keeps one result, both guarded by the mutex, and
 * searches with the mutex released so that rate() and take() never wait for a rating.
 */
#include "search/rating_thread.h"

#include "search/choose.h"

// thread_ is declared last, so the mutex and the other members run() reads exist before it starts.
RatingThread::RatingThread() : thread_([this] { run(); }) {}

RatingThread::~RatingThread() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        asked_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void RatingThread::rate(Board board) {
    {
        const std::lock_guard lock(mutex_);
        done_.reset();
        if (running_ == board) {
            asked_.reset();
        } else {
            asked_ = board;
        }
    }
    wake_.notify_one();
}

std::optional<RatedBoard> RatingThread::take() {
    const std::lock_guard lock(mutex_);
    std::optional<RatedBoard> r = done_;
    done_.reset();
    return r;
}

void RatingThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || asked_.has_value(); });
        if (stop_) return;
        RatedBoard r;
        r.board = *asked_;
        asked_.reset();
        running_ = r.board;
        lock.unlock();
        r.best = rate_board(r.board, r.ratings);
        lock.lock();
        running_.reset();
        done_ = r;
    }
}
