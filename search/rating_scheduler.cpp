#include "search/rating_scheduler.h"

#include <algorithm>
#include <system_error>

#include "runtime/fpu.h"

RatingScheduler::RatingScheduler(unsigned workers) : asked_(workers) {
    for (unsigned i = 0; i < workers; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer workers; the caller rates in turn when none started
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

void RatingScheduler::plan(std::span<const Board> boards) {
    {
        const std::lock_guard lock(mutex_);
        std::vector<Job> planned;
        planned.reserve(4 * boards.size());
        for (const Board b : boards) {
            // Two moves may lead to the same Board.
            if (std::any_of(planned.begin(), planned.end(),
                            [&](const Job& j) { return j.board == b; })) {
                continue;
            }
            for (MoveCode move = 0; move < 4; ++move) {
                const Job* j = find(b, move);
                planned.push_back(j != nullptr ? *j : Job{b, move, State::queued, {}});
            }
        }
        jobs_ = std::move(planned);
    }
    queued_.notify_all();
}

std::optional<Rating> RatingScheduler::result(Board board, MoveCode move) {
    const std::lock_guard lock(mutex_);
    const Job* j = find(board, move);
    if (j == nullptr || j->state != State::done) return std::nullopt;
    return j->rating;
}

std::uint64_t RatingScheduler::wait_for_more(std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_count_ > seen; });
    return done_count_;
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
        const Board board = next->board;
        const MoveCode move = next->move;
        lock.unlock();
        const Rating r = rate_move_timed(searcher, move, board);
        lock.lock();
        Job* j = find(board, move);
        if (j != nullptr && j->state == State::running) {
            j->state = State::done;
            j->rating = r;
            ++done_count_;
            finished_.notify_all();
        }
    }
}
