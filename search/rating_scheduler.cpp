#include "search/rating_scheduler.h"

#include <algorithm>
#include <cstdio>

#include "runtime/fpu.h"
#include "search/search.h"

RatingScheduler::RatingScheduler(unsigned workers, SchedulerHooks hooks, bool count_cpu)
    : asked_(workers), hooks_(hooks), count_cpu_(count_cpu) {
    // Fewer workers when the system refuses some; the caller rates in turn when none started.
    workers_ = start_workers(
        workers, [this](unsigned i) { work(i); }, hooks_.before_start);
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
    if (count_cpu_) {
        for (const Job& j : jobs_) count_unused(j);
        write_cpu_tally();
    }
}

std::uint64_t RatingScheduler::cpu_now() const {
    return count_cpu_ ? thread_cpu_ns() : 0;
}

// Called with the mutex held, for a job leaving the plan.
void RatingScheduler::count_unused(const Job& j) {
    if (j.state == State::done && !j.used) CpuTally::add(tally_.unused, j.cpu_ns);
}

void RatingScheduler::write_cpu_tally() const {
    auto s = [](const std::atomic<std::uint64_t>& ns) { return static_cast<double>(ns) * 1e-9; };
    std::fprintf(stderr,
                 "cpu seconds: ratings used %.1f, done and unused %.1f, given up %.1f; "
                 "scouts %.1f; helpers %.1f, of which idle %.1f; ratings waiting for helpers "
                 "%.1f; the whole process %.1f\n",
                 s(tally_.used), s(tally_.unused), s(tally_.given_up), s(tally_.scouting),
                 s(tally_.helping), s(tally_.helpers_idle), s(tally_.raters_waiting),
                 process_cpu_seconds());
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
                planned.push_back(j != nullptr ? *j
                                               : Job{b, move, State::queued, {}, nullptr, nullptr});
            }
        }
        // Work for Boards the game will not reach holds up the work for those it will.
        for (const Job& j : jobs_) {
            const bool kept = std::any_of(planned.begin(), planned.end(),
                                          [&](const Job& p) { return p.board == j.board; });
            if (!kept && j.state == State::running) j.abandon->store(true);
            if (!kept && count_cpu_) count_unused(j);
        }
        jobs_ = std::move(planned);
        send_helpers_away();
        bool helping;
        wake = idle_ > 0 && next_work(helping) != nullptr;
    }
    // One worker is woken here, and each worker woken wakes the next while work is left: a
    // wake-up costs tens of microseconds, which the thread that writes the trace would
    // otherwise spend on every worker.
    if (wake) queued_.notify_one();
}

// The order of the work for a free worker, the most urgent first, by the rank of the rating's
// Board in the plan: the ratings queued for the current Board and the likeliest next one; then
// helping the current Board's ratings under way; then the other ratings queued; then helping any
// rating under way. Rating ahead is worth more than helping while ratings are queued for the
// likeliest next Board: without them, the next turn would start from nothing.
// Helping before the other queued ratings takes only the workers left over by the ratings of
// the first two Boards: measured, on 7 workers it made the game slower.
constexpr int queued_first = 2;

int RatingScheduler::urgency(int rank, bool helping, bool spare) {
    if (!helping) return rank < queued_first ? 0 : 2;
    return rank == 0 && spare ? 1 : 3;
}

bool RatingScheduler::wants_help(const Job& j) {
    // Past a few helpers, the rating's own thread, which still walks the tree above the
    // subtrees, is what holds it up.
    constexpr unsigned helpers_wanted = 3;
    return j.state == State::running && j.shared != nullptr &&
           (!j.shared->scouted() || j.shared->helpers() < helpers_wanted);
}

// Called with the mutex held: the scouts and helpers at work.
unsigned RatingScheduler::crew_size() const {
    unsigned crew = 0;
    for (const Job& j : jobs_) {
        if (j.state == State::running && j.shared != nullptr) {
            crew += (j.shared->scouted() ? 1 : 0) + j.shared->helpers();
        }
    }
    return crew;
}

// Calls visit(job, rank) for each job in the plan's order, with the rank of its Board: the four
// jobs of a Board are side by side.
template <class Visit>
void RatingScheduler::for_each_ranked(Visit&& visit) {
    int rank = -1;
    for (auto j = jobs_.begin(); j != jobs_.end(); ++j) {
        if (j == jobs_.begin() || j->board != (j - 1)->board) ++rank;
        visit(*j, rank);
    }
}

RatingScheduler::Job* RatingScheduler::next_work(bool& helping) {
    // Whether one more worker may help before the other queued ratings.
    const bool spare = crew_size() + 4 * queued_first < asked_;
    Job* best = nullptr;
    int best_urgency = 4;
    for_each_ranked([&](Job& j, int rank) {
        const bool queued = is_queued(j);
        if (!queued && !wants_help(j)) return;
        const int u = urgency(rank, !queued, spare);
        if (u < best_urgency) {
            best = &j;
            best_urgency = u;
            helping = !queued;
        }
    });
    return best;
}

// Called with the mutex held, after a change of the plan or of the idle workers: the scouts and
// helpers of a rating leave it when more queued ratings come first than idle workers can take.
void RatingScheduler::send_helpers_away() {
    std::ptrdiff_t queued[4] = {};
    for_each_ranked([&](const Job& j, int rank) {
        if (is_queued(j)) ++queued[urgency(rank, false, false)];
    });
    const auto idle = static_cast<std::ptrdiff_t>(idle_);
    if (queued[0] + queued[2] <= idle) return;
    // Whether the crews at work are within the workers left over.
    const bool spare = crew_size() + 4 * queued_first <= asked_;
    for_each_ranked([&](const Job& j, int rank) {
        if (j.state != State::running || j.shared == nullptr) return;
        const std::ptrdiff_t before = rank == 0 && spare ? queued[0] : queued[0] + queued[2];
        if (before > idle) j.shared->nudge();
    });
}

void RatingScheduler::help(Job& job, Searcher& searcher, std::unique_lock<std::mutex>& lock) {
    SharedRating& shared = *job.shared;
    shared.attach();
    const bool scout = shared.claim_scout();
    if (!scout) shared.count_helper(1);
    const Board board = job.board;
    const MoveCode move = job.move;
    bool helping;
    const bool wake = idle_ > 0 && next_work(helping) != nullptr;
    lock.unlock();
    if (wake) queued_.notify_one();
    const std::uint64_t t0 = cpu_now();
    if (scout) {
        scout_rating(searcher, shared, move, board);
    } else {
        help_rating(searcher, shared);
        shared.count_helper(-1);
    }
    if (count_cpu_) CpuTally::add(scout ? tally_.scouting : tally_.helping, cpu_now() - t0);
    shared.detach();
    lock.lock();
}

bool RatingScheduler::is_queued(const Job& j) {
    return j.state == State::queued;
}

std::optional<Rating> RatingScheduler::result(Board board, MoveCode move) {
    const std::lock_guard lock(mutex_);
    const Job* j = find(board, move);
    if (j == nullptr || j->state != State::done) return std::nullopt;
    return j->rating;
}

std::optional<Rating> RatingScheduler::use(Board board, MoveCode move) {
    const std::lock_guard lock(mutex_);
    Job* j = find(board, move);
    if (j == nullptr || j->state != State::done) return std::nullopt;
    if (!j->used && count_cpu_) CpuTally::add(tally_.used, j->cpu_ns);
    j->used = true;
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
    SharedRating shared;
    if (count_cpu_) shared.count_into(&tally_);
    shared.open();
    std::unique_lock lock(mutex_);
    for (;;) {
        Job* next = nullptr;
        bool helping = false;
        ++idle_;
        queued_.wait(lock, [&] {
            next = next_work(helping);
            const bool go = stopping_ || next != nullptr;
            if (!go && hooks_.worker_waits != nullptr) hooks_.worker_waits(worker);
            return go;
        });
        --idle_;
        if (stopping_) return;
        if (helping) {
            help(*next, searcher, lock);
            continue;
        }
        next->state = State::running;
        next->abandon = &abandon;
        abandon.store(false);
        next->shared = &shared;
        const Board board = next->board;
        const MoveCode move = next->move;
        send_helpers_away();
        const bool wake = idle_ > 0;  // for queued work or for this rating
        lock.unlock();
        if (wake) queued_.notify_one();
        if (hooks_.rating_started != nullptr) hooks_.rating_started(worker);
        Rating r;
        bool rated = true;
        const std::uint64_t t0 = cpu_now();
        try {
            r = rate_move_timed(searcher, move, board, &abandon, &shared);
        } catch (const RatingAbandoned&) {
            rated = false;
        }
        const std::uint64_t cpu = cpu_now() - t0;
        lock.lock();
        Job* j = find(board, move);
        const bool mine = j != nullptr && j->state == State::running && j->abandon == &abandon;
        if (mine) j->shared = nullptr;  // nobody joins the rating from now on
        if (count_cpu_ && !(mine && rated)) {
            CpuTally::add(rated ? tally_.unused : tally_.given_up, cpu);
        }
        if (mine && rated) {
            j->state = State::done;
            j->rating = r;
            j->cpu_ns = cpu;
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
        // The result is out first: those at work on the rating leave, and the ring is made
        // ready for the next one, out of the lock.
        lock.unlock();
        shared.close();
        shared.open();
        lock.lock();
    }
}
