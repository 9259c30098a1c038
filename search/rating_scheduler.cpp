#include "search/rating_scheduler.h"

#include <algorithm>
#include <system_error>

#include "runtime/fpu.h"

RatingScheduler::RatingScheduler(unsigned threads) {
    for (unsigned i = 1; i < threads; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; with none the calling thread rates everything
        }
    }
}

RatingScheduler::~RatingScheduler() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_) t.join();
}

RatingScheduler::Job* RatingScheduler::find(Board board, MoveCode move) {
    for (Job& j : jobs_) {
        if (j.board == board && j.move == move) return &j;
    }
    return nullptr;
}

void RatingScheduler::focus(Board board, std::span<const Board> next) {
    {
        const std::lock_guard lock(mutex_);
        if (board == current_ && next.empty()) return;
        current_ = board;
        std::vector<Job> kept;
        kept.reserve(4 * (1 + next.size()));
        const auto keep = [&](Board b) {
            if (std::any_of(kept.begin(), kept.end(), [&](const Job& j) { return j.board == b; })) {
                return;  // two moves that lead to the same Board
            }
            for (MoveCode move = 0; move < 4; ++move) {
                const Job* j = find(b, move);
                kept.push_back(j != nullptr ? *j : Job{b, move, State::queued, {}});
            }
        };
        keep(board);
        for (const Board b : next) keep(b);
        // Work for Boards the game did not reach is no longer wanted; a worker already running
        // such a rating finishes it and finds nowhere to put it.
        jobs_ = std::move(kept);
    }
    queued_.notify_all();
}

void RatingScheduler::run(std::unique_lock<std::mutex>& lock, Board board, MoveCode move,
                          Searcher& searcher) {
    lock.unlock();
    const Rating r = rate_move_timed(searcher, move, board);
    lock.lock();
    Job* j = find(board, move);
    if (j != nullptr && j->state == State::running) {
        j->state = State::done;
        j->rating = r;
        finished_.notify_all();
    }
}

Rating RatingScheduler::wait(MoveCode move, Searcher& own) {
    std::unique_lock lock(mutex_);
    const Board board = current_;
    for (;;) {
        const Job* wanted = find(board, move);
        if (wanted->state == State::done) return wanted->rating;
        // Help with the current Board, never with a guess: a guess could hold up this report.
        auto next = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) {
            return j.board == board && j.state == State::queued;
        });
        if (next != jobs_.end()) {
            next->state = State::running;
            run(lock, board, next->move, own);
            continue;
        }
        finished_.wait(lock);
    }
}

void RatingScheduler::work() {
    // The floating-point control state belongs to each thread.
    init_fpu();
    Searcher searcher;
    std::unique_lock lock(mutex_);
    for (;;) {
        auto next = jobs_.end();
        queued_.wait(lock, [&] {
            next = std::find_if(jobs_.begin(), jobs_.end(),
                                [](const Job& j) { return j.state == State::queued; });
            return stopping_ || next != jobs_.end();
        });
        if (stopping_) return;
        next->state = State::running;
        run(lock, next->board, next->move, searcher);
    }
}
