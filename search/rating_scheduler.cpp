#include "search/rating_scheduler.h"

#include <algorithm>
#include <array>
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
    if (j.state == State::done && !j.used && j.move != guess_job) {
        CpuTally::add(tally_.unused, j.cpu_ns);
    }
}

void RatingScheduler::write_cpu_tally() const {
    auto s = [](const std::atomic<std::uint64_t>& ns) { return static_cast<double>(ns) * 1e-9; };
    std::fprintf(
        stderr,
        "cpu seconds: ratings used %.1f, done and unused %.1f, given up %.1f; "
        "guesses %.1f; scouts %.1f; helpers %.1f, of which idle %.1f; ratings waiting for helpers "
        "%.1f; the whole process %.1f\n",
        s(tally_.used), s(tally_.unused), s(tally_.given_up), s(tally_.guessing),
        s(tally_.scouting), s(tally_.helping), s(tally_.helpers_idle), s(tally_.raters_waiting),
        process_cpu_seconds());
}

RatingScheduler::Job* RatingScheduler::find(Board board, MoveCode move) {
    for (Job& j : jobs_) {
        if (j.board == board && j.move == move) return &j;
    }
    return nullptr;
}

// The job while the worker with this flag still runs it: not once it has left the plan, even if
// planned again since.
RatingScheduler::Job* RatingScheduler::running_by(Board board, MoveCode move,
                                                  const std::atomic<bool>* abandon) {
    Job* j = find(board, move);
    return j != nullptr && j->state == State::running && j->abandon == abandon ? j : nullptr;
}

// The Board's foresight, kept from a rating gone or of a rating done or under way; one that
// names no move (not known yet, or its rating never expanded the Board) tells nothing.
const Guess* RatingScheduler::find_foreseen(Board board) const {
    for (const Foreseen& f : foreseen_) {
        if (f.board == board) return &f.values;
    }
    for (const Job& j : jobs_) {
        if (j.next == board && guessed_move(j.foreseen, {true, true, true, true}) >= 0) {
            return &j.foreseen;
        }
    }
    return nullptr;
}

// Called by a worker's search as soon as its rating's foresight is known, long before the
// rating ends: the chooser plans with it when it is next woken, which is soon. Waking it for
// each foresight as well cost system time and made no game quicker (measured on 2, 4 and 15
// CPUs).
void RatingScheduler::foreseen_by(Foresight& f) {
    const Rater& rater = *static_cast<const Rater*>(f.context);
    RatingScheduler& self = *rater.scheduler;
    const std::lock_guard lock(self.mutex_);
    if (Job* j = self.running_by(rater.board, rater.move, rater.abandon)) j->foreseen = f.values;
}

bool RatingScheduler::rated_all(Board board) {
    for (MoveCode move = 0; move < 4; ++move) {
        const Job* j = find(board, move);
        if (j == nullptr || j->state != State::done) return false;
    }
    return true;
}

void RatingScheduler::plan(std::span<const Board> boards, bool guess, std::size_t queued,
                           std::span<const std::array<Board, 4>> next) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        std::vector<Job> planned;
        planned.reserve(5 * boards.size());
        for (std::size_t i = 0; i < boards.size(); ++i) {
            const Board b = boards[i];
            // Two moves may lead to the same Board.
            if (std::any_of(planned.begin(), planned.end(),
                            [&](const Job& j) { return j.board == b; })) {
                continue;
            }
            const auto add = [&](MoveCode move) {
                const Job* j = find(b, move);
                if (j != nullptr && (i < queued || j->state != State::queued)) {
                    planned.push_back(*j);
                } else if (j == nullptr && i < queued) {
                    planned.push_back(Job{b, move, State::queued, {}, {}, nullptr, nullptr});
                    if (move != guess_job && i < next.size()) planned.back().next = next[i][move];
                }
            };
            // The guess first: it is short, and the Boards after this one wait for it. A Board
            // whose four ratings are done needs none, nor one that a rating foresaw.
            const Guess* foreseen = find_foreseen(b);
            if (guess &&
                (find(b, guess_job) != nullptr || (!rated_all(b) && foreseen == nullptr))) {
                add(guess_job);
            }
            // Then the ratings in the order of the foresight or the guess, once one is done: the
            // likeliest moves' ratings, done first, rule out the lines of the others soonest.
            const Guess* ranking = foreseen;
            if (const Job* g = find(b, guess_job);
                ranking == nullptr && g != nullptr && g->state == State::done) {
                ranking = &g->guess;
            }
            std::array<MoveCode, 4> order{0, 1, 2, 3};
            if (ranking != nullptr) {
                std::stable_sort(order.begin(), order.end(), [&](MoveCode x, MoveCode y) {
                    return (*ranking)[x] > (*ranking)[y];
                });
            }
            for (const MoveCode move : order) add(move);
        }
        // Work for Boards the game will not reach holds up the work for those it will.
        for (const Job& j : jobs_) {
            const bool kept = std::any_of(planned.begin(), planned.end(),
                                          [&](const Job& p) { return p.board == j.board; });
            if (!kept && j.state == State::running) j.abandon->store(true);
            if (!kept && count_cpu_) count_unused(j);
        }
        std::vector<Foreseen> foreseen;
        for (const Board b : boards) {
            if (const Guess* f = find_foreseen(b)) foreseen.push_back(Foreseen{b, *f});
        }
        foreseen_ = std::move(foreseen);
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

bool RatingScheduler::wants_help(const Job& j) {
    // Past a few helpers, the rating's own thread, which still walks the tree above the
    // subtrees, is what holds it up.
    constexpr unsigned helpers_wanted = 3;
    return j.state == State::running && j.shared != nullptr &&
           (!j.shared->scouted() || j.shared->helpers() < helpers_wanted);
}

// The work for a free worker: the first job queued in the plan's order, which puts the likeliest
// Boards first; with none, helping the first rating under way that wants it. A crew speeds its
// rating up far less than its workers would rate ahead: measured on the whole game on 15 CPUs,
// helping the current Board before the queued ratings of the likeliest next ones made it slower.
RatingScheduler::Job* RatingScheduler::next_work(bool& helping) {
    Job* crew = nullptr;
    for (Job& j : jobs_) {
        if (is_queued(j)) {
            helping = false;
            return &j;
        }
        if (crew == nullptr && wants_help(j)) crew = &j;
    }
    helping = crew != nullptr;
    return crew;
}

std::size_t RatingScheduler::queued_count() const {
    return static_cast<std::size_t>(std::count_if(jobs_.begin(), jobs_.end(), is_queued));
}

// Called with the mutex held, after a change of the plan or of the idle workers: the scouts and
// helpers leave their ratings when more ratings are queued than idle workers can take.
void RatingScheduler::send_helpers_away() {
    if (queued_count() <= idle_) return;
    for (const Job& j : jobs_) {
        if (j.state == State::running && j.shared != nullptr) j.shared->nudge();
    }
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

std::optional<Guess> RatingScheduler::guess(Board board) {
    const std::lock_guard lock(mutex_);
    const Job* j = find(board, guess_job);
    if (j == nullptr || j->state != State::done) return std::nullopt;
    return j->guess;
}

std::optional<Guess> RatingScheduler::foreseen(Board board) {
    const std::lock_guard lock(mutex_);
    const Guess* f = find_foreseen(board);
    if (f == nullptr) return std::nullopt;
    return *f;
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
        // A rating open to a crew walks the tree above its subtrees in the slower way that lets
        // helpers in (measured on the whole game: 4% slower on 2 CPUs, where no crew ever came),
        // so it is opened only when some workers would wait otherwise. Nobody joins a guess: it
        // is short.
        const bool open_to_crew = next->move != guess_job && queued_count() < idle_;
        if (open_to_crew) next->shared = &shared;
        const Board board = next->board;
        const MoveCode move = next->move;
        Rater rater{this, board, move, &abandon};
        Foresight foresight{next->next, {}, foreseen_by, &rater};
        send_helpers_away();
        const bool wake = idle_ > 0;  // for queued work or for this rating
        lock.unlock();
        if (wake) queued_.notify_one();
        if (hooks_.rating_started != nullptr) hooks_.rating_started(worker);
        Rating r;
        Guess guess{};
        bool rated = true;
        const std::uint64_t t0 = cpu_now();
        try {
            if (move == guess_job) {
                guess = guess_ratings(searcher, board, guess_depth(workers()), &abandon);
            } else {
                r = rate_move_timed(searcher, move, board, &abandon,
                                    open_to_crew ? &shared : nullptr,
                                    foresight.next != 0 ? &foresight : nullptr);
            }
        } catch (const RatingAbandoned&) {
            rated = false;
        }
        const std::uint64_t cpu = cpu_now() - t0;
        lock.lock();
        Job* j = running_by(board, move, &abandon);
        const bool mine = j != nullptr;
        if (mine) j->shared = nullptr;  // nobody joins the rating from now on
        if (count_cpu_ && move == guess_job) {
            CpuTally::add(tally_.guessing, cpu);
        } else if (count_cpu_ && !(mine && rated)) {
            CpuTally::add(rated ? tally_.unused : tally_.given_up, cpu);
        }
        if (mine && rated) {
            j->state = State::done;
            j->rating = r;
            j->guess = guess;
            j->foreseen = foresight.values;
            j->cpu_ns = cpu;
            ++done_count_;
            // Only the chooser waits, for the current turn's ratings and for Boards whose four
            // ratings are done, which make a line of play ahead known: other results would
            // wake it for nothing.
            const bool wanted =
                move == guess_job || board == jobs_.front().board ||
                std::count_if(jobs_.begin(), jobs_.end(), [&](const Job& k) {
                    return k.board == board && k.move != guess_job && k.state == State::done;
                }) == 4;
            if (wanted) finished_.notify_one();
        }
        // The result is out first: those at work on the rating leave, and the ring is made
        // ready for the next one, out of the lock.
        if (open_to_crew) {
            lock.unlock();
            shared.close();
            shared.open();
            lock.lock();
        }
    }
}
