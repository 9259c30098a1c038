#include "search/rating_scheduler.h"

#include <algorithm>
#include <system_error>

#include "runtime/fpu.h"
#include "search/search.h"

RatingScheduler::RatingScheduler(unsigned workers, SchedulerHooks hooks)
    : asked_(workers), hooks_(hooks) {
    for (unsigned i = 0; i < workers; ++i) {
        try {
            if (hooks_.before_start != nullptr) hooks_.before_start(i);
            workers_.push_back(std::make_unique<WorkerThread>([this, i] { work(i); }));
        } catch (const std::system_error&) {
            break;  // fewer workers; the caller rates in turn when none started
        }
    }
}

RatingScheduler::~RatingScheduler() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const Job& j : jobs_) {
            if (j.state == State::running) j.abandon->store(true);
        }
    }
    queued_.notify_all();
    workers_.clear();  // joins them
}

RatingScheduler::Job* RatingScheduler::find(Board board, MoveCode move) {
    for (Job& j : jobs_) {
        if (j.board == board && j.move == move) return &j;
    }
    return nullptr;
}

void RatingScheduler::plan(std::span<const Board> boards) {
    bool wake = false;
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
                planned.push_back(j != nullptr ? *j : Job{b, move, State::queued, {}, nullptr});
            }
        }
        // Work for Boards the game will not reach holds up the work for those it will.
        for (const Job& j : jobs_) {
            const bool kept = std::any_of(planned.begin(), planned.end(),
                                          [&](const Job& p) { return p.board == j.board; });
            if (!kept && j.state == State::running) j.abandon->store(true);
        }
        jobs_ = std::move(planned);
        wake = idle_ > 0 && any_queued(jobs_.begin());
    }
    // One worker is woken here, and each worker woken wakes the next while work is left: a
    // wake-up costs tens of microseconds, which the thread that writes the trace would
    // otherwise spend on every worker.
    if (wake) queued_.notify_one();
}

bool RatingScheduler::is_queued(const Job& j) {
    return j.state == State::queued;
}

bool RatingScheduler::any_queued(std::vector<Job>::const_iterator from) const {
    return std::any_of(from, jobs_.cend(), is_queued);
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

void RatingScheduler::work(unsigned worker) {
    // The floating-point control state belongs to each thread.
    init_fpu();
    if (hooks_.worker_ready != nullptr) hooks_.worker_ready(worker);
    Searcher searcher;
    std::atomic<bool> abandon{false};
    std::unique_lock lock(mutex_);
    for (;;) {
        auto next = jobs_.end();
        ++idle_;
        queued_.wait(lock, [&] {
            next = std::find_if(jobs_.begin(), jobs_.end(), is_queued);
            const bool go = stopping_ || next != jobs_.end();
            if (!go && hooks_.worker_waits != nullptr) hooks_.worker_waits(worker);
            return go;
        });
        --idle_;
        if (stopping_) return;
        next->state = State::running;
        next->abandon = &abandon;
        abandon.store(false);
        const Board board = next->board;
        const MoveCode move = next->move;
        const bool wake = idle_ > 0 && any_queued(next + 1);
        lock.unlock();
        if (wake) queued_.notify_one();
        if (hooks_.rating_started != nullptr) hooks_.rating_started(worker);
        Rating r;
        try {
            r = rate_move_timed(searcher, move, board, &abandon);
        } catch (const RatingAbandoned&) {
            lock.lock();
            continue;
        }
        lock.lock();
        Job* j = find(board, move);
        if (j != nullptr && j->state == State::running && j->abandon == &abandon) {
            j->state = State::done;
            j->rating = r;
            ++done_count_;
            // Only the chooser waits, for the current turn's ratings and for Boards whose four
            // ratings are done, which make a line of play ahead known: other results would
            // wake it for nothing.
            const bool wanted = board == jobs_.front().board ||
                                std::count_if(jobs_.begin(), jobs_.end(), [&](const Job& k) {
                                    return k.board == board && k.state == State::done;
                                }) == 4;
            if (wanted) finished_.notify_one();
        }
    }
}
