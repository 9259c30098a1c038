// SharedRating: one rating's subtrees below the cache's depths, listed ahead of the rating by a
// scout thread and rated by helper threads while the rating's own thread goes on.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <thread>

#include "board/board.h"
#include "runtime/cpu_clock.h"
#include "search/cpu_tally.h"

// Below the cache's depths a player node's value and moves tried depend on its Board and
// probability alone, and which of them a rating reaches does not depend on any value. So a
// scout can walk the rating's tree above them without its arithmetic, in the same order and
// with a cache of its own, and list them; helpers rate the listed ones; the rating's own thread
// takes each result when it reaches that subtree, or rates the subtree itself when no helper
// has. Every figure is the one the thread alone would find: only who computes it differs.
//
// The subtrees take a fraction of a microsecond each, as long as a result's trip from one core
// to another: they go in batches of eight, whose results share a cache line. A batch belongs to
// whoever moves the claim mark past it: a helper once the batch is listed, or the rating's thread
// when it reaches a batch no helper has claimed. The list is a ring: the scout waits while it is
// a whole ring ahead of the rating.
class SharedRating {
  public:
    struct Result {
        float value;
        std::int32_t moves_tried;
    };

    SharedRating()
        : tasks_(std::make_unique<Task[]>(ring_size)),
          results_(std::make_unique<std::atomic<std::uint64_t>[]>(ring_size)) {}
    SharedRating(const SharedRating&) = delete;
    SharedRating& operator=(const SharedRating&) = delete;

    // --- the rating's own thread

    // Before a rating. No scout or helper may be at work on the previous one (see close).
    void open() {
        for (std::uint64_t i = 0; i < ring_size; ++i) {
            results_[i].store(0, std::memory_order_relaxed);  // no subtree's tag is 0
        }
        taken_ = 0;
        from_helpers_ = 0;
        own_batch_ = true;
        cursor_.store(0, std::memory_order_relaxed);
        published_.store(0, std::memory_order_relaxed);
        claimed_.store(0, std::memory_order_relaxed);
        scout_target_.store(never, std::memory_order_relaxed);
        scouted_.store(false, std::memory_order_relaxed);
        listed_all_.store(false, std::memory_order_relaxed);
        helpers_.store(0, std::memory_order_relaxed);
        leave_.store(false, std::memory_order_release);
    }

    // The next subtree the rating reaches: its result when a helper has rated it (waiting while
    // one is at it); false when the caller must rate it, which no one else will then do.
    bool take(Result& r) {
        const std::uint64_t k = taken_++;
        if (k % batch == 0) {
            // Published in steps: a cursor a little behind only keeps the scout waiting a
            // little longer, and each step is a write the other threads' caches must see.
            if (k % cursor_step == 0) advance(k);
            // Claimed even with no scout yet, so that no helper ever takes a batch passed.
            own_batch_ = claim_from(k);
        }
        if (own_batch_) return false;
        // A helper has the batch: its results take microseconds at most.
        const std::atomic<std::uint64_t>& slot = results_[k % ring_size];
        std::uint64_t word = slot.load(std::memory_order_acquire);
        if (word >> 48 != tag(k)) {
            const std::uint64_t t0 = tally_ != nullptr ? thread_cpu_ns() : 0;
            for (int spins = 0; word >> 48 != tag(k); ++spins) {
                pause(spins);
                word = slot.load(std::memory_order_acquire);
            }
            if (tally_ != nullptr) CpuTally::add(tally_->raters_waiting, thread_cpu_ns() - t0);
        }
        r = Result{std::bit_cast<float>(static_cast<std::uint32_t>(word)),
                   static_cast<std::int32_t>((word >> 32) & 0xFFFF)};
        ++from_helpers_;
        return true;
    }

    // The subtrees of this rating so far that helpers rated, and all that the rating reached.
    std::uint64_t from_helpers() const { return from_helpers_; }
    std::uint64_t taken() const { return taken_; }

    // Where the waits of the rating's thread and of its helpers are counted; none by default.
    // Set while no one is at work on the rating.
    void count_into(CpuTally* tally) { tally_ = tally; }

    // After the rating, whether it ended or was given up: the scout and the helpers stop, and
    // this returns once none of them is left.
    void close() {
        leave_.store(true, std::memory_order_seq_cst);
        wake(scout_wake_);
        wake(help_wake_);
        for (int spins = 0; attached_.load(std::memory_order_acquire) != 0; ++spins) pause(spins);
    }

    // --- the scout and the helpers, each between attach and detach

    // Under the scheduler's lock, which also orders it after any nudge: the rating is not
    // closed, so a crew sent away earlier may gather again.
    void attach() {
        attached_.fetch_add(1, std::memory_order_acq_rel);
        leave_.store(false, std::memory_order_seq_cst);
    }
    void detach() { attached_.fetch_sub(1, std::memory_order_acq_rel); }

    // Claims the scout's role; false when another thread has it, or a scout listed all.
    bool claim_scout() { return !scouted_.exchange(true, std::memory_order_acq_rel); }
    // A scout sent away gives up the role, for a later one to walk the tree again.
    void release_scout() { scouted_.store(false, std::memory_order_release); }
    bool scouted() const { return scouted_.load(std::memory_order_relaxed); }
    unsigned helpers() const { return helpers_.load(std::memory_order_relaxed); }
    void count_helper(int change) { helpers_.fetch_add(change, std::memory_order_relaxed); }

    // Set once the rating has ended or its scout and helpers are wanted elsewhere: the scout's
    // search gives up on it.
    const std::atomic<bool>& leave() const { return leave_; }

    // The scout starts its walk from the top of the tree.
    void start_listing() { listed_ = 0; }

    // The scout lists the next subtree. False once it is to stop.
    bool list(Board board, float probability) {
        const std::uint64_t j = listed_++;
        if (j % batch == 0) {
            // A batch the rating's thread has claimed is of no use to anyone, and one that an
            // earlier scout listed is there already.
            skip_batch_ = j < claimed_.load(std::memory_order_acquire) ||
                          j < published_.load(std::memory_order_acquire);
            if (!skip_batch_ && j + batch > ring_size && !wait_for_cursor(j + batch - ring_size)) {
                return false;
            }
        }
        if (skip_batch_) return true;
        tasks_[j % ring_size] = Task{board, probability};
        if ((j + 1) % batch == 0) {
            published_.store(j + 1, std::memory_order_seq_cst);
            // Waking is a system call: sleeping helpers are woken once some batches are there.
            if ((j + 1) % (4 * batch) == 0 && help_sleepers_.load(std::memory_order_seq_cst) != 0) {
                wake(help_wake_);
            }
        }
        return true;
    }

    // The scout has listed every subtree: the last batch may be short.
    void listed_all() {
        if (!skip_batch_) published_.store(listed_, std::memory_order_seq_cst);
        listed_all_.store(true, std::memory_order_seq_cst);
        wake(help_wake_);
    }

    // A helper rates listed batches with `rate(board, probability)` until the rating ends or
    // it is told to leave; it waits while none is listed.
    template <class Rate>
    void help(Rate&& rate) {
        int idle = 0;
        IdleClock clock{tally_};
        while (!leave_.load(std::memory_order_acquire)) {
            std::uint64_t first = claimed_.load(std::memory_order_acquire);
            const std::uint64_t listed = published_.load(std::memory_order_acquire);
            const bool whole = first + batch <= listed;
            if (!whole && !(first < listed && listed_all_.load(std::memory_order_acquire))) {
                clock.idle();
                // More is usually listed within microseconds: spin a little before sleeping.
                if (++idle < 2048) {
                    pause(0);
                } else {
                    sleep_for_work(first);
                    idle = 0;
                }
                continue;
            }
            if (!claimed_.compare_exchange_weak(first, first + batch, std::memory_order_acq_rel)) {
                continue;
            }
            idle = 0;
            clock.busy();
            const std::uint64_t n = whole ? batch : listed - first;
            Task batch_tasks[batch];
            for (std::uint64_t i = 0; i < n; ++i) batch_tasks[i] = tasks_[(first + i) % ring_size];
            for (std::uint64_t i = 0; i < n; ++i) {
                const Result r = rate(batch_tasks[i].board, batch_tasks[i].probability);
                const std::uint64_t k = first + i;
                results_[k % ring_size].store(tag(k) << 48 |
                                                  std::uint64_t(r.moves_tried & 0xFFFF) << 32 |
                                                  std::bit_cast<std::uint32_t>(r.value),
                                              std::memory_order_release);
            }
        }
    }

    // The scheduler has more urgent work: the scout and the helpers leave the rating.
    void nudge() {
        if (leave_.exchange(true, std::memory_order_seq_cst)) return;
        wake(scout_wake_);
        if (help_sleepers_.load(std::memory_order_seq_cst) != 0) wake(help_wake_);
    }

  private:
    static constexpr std::uint64_t ring_size = 1 << 14;
    static constexpr std::uint64_t batch = 8;  // results of 8 bytes: one cache line
    static constexpr std::uint64_t cursor_step = 2 * batch;
    static constexpr std::uint64_t never = ~std::uint64_t{0};
    static_assert(ring_size % cursor_step == 0);

    struct Task {
        Board board;
        float probability;
    };

    // A helper's idle stretches, timed at their ends only, when they are counted at all.
    struct IdleClock {
        CpuTally* tally;
        std::uint64_t since = 0;
        bool idle_now = false;
        void idle() {
            if (tally == nullptr || idle_now) return;
            idle_now = true;
            since = thread_cpu_ns();
        }
        void busy() {
            if (!idle_now) return;
            idle_now = false;
            CpuTally::add(tally->helpers_idle, thread_cpu_ns() - since);
        }
        ~IdleClock() { busy(); }
    };

    // A result's word: the value's bits, the moves tried (a subtree of two levels tries fewer
    // than 500) and the subtree's tag, which tells its turn of the ring and is never 0.
    static std::uint64_t tag(std::uint64_t k) { return ((k / ring_size) & 0x7FFF) + 1; }

    // The rating's thread claims the batch from `k` unless a helper has. Nobody claimed the
    // batches before it that it passed: then it claims past them too.
    bool claim_from(std::uint64_t k) {
        std::uint64_t c = claimed_.load(std::memory_order_acquire);
        while (c <= k) {
            if (claimed_.compare_exchange_weak(c, k + batch, std::memory_order_acq_rel)) {
                return true;
            }
        }
        return false;
    }

    // A short wait: spins first, then lets other threads run.
    static void pause(int spins) {
        if (spins < 256) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        } else {
            std::this_thread::yield();
        }
    }

    static void wake(std::atomic<std::uint32_t>& word) {
        word.fetch_add(1, std::memory_order_seq_cst);
        word.notify_all();
    }

    void advance(std::uint64_t k) {
        cursor_.store(k, std::memory_order_seq_cst);
        if (k >= scout_target_.load(std::memory_order_seq_cst) &&
            scout_target_.exchange(never, std::memory_order_seq_cst) <= k) {
            wake(scout_wake_);
        }
    }

    // The scout waits until the rating has taken `k` subtrees, or has ended.
    bool wait_for_cursor(std::uint64_t k) {
        // Half a ring more, so that the scout does not wake at every batch.
        const std::uint64_t target = k + ring_size / 2;
        while (cursor_.load(std::memory_order_seq_cst) < k) {
            const std::uint32_t seen = scout_wake_.load(std::memory_order_seq_cst);
            scout_target_.store(target, std::memory_order_seq_cst);
            if (leave_.load(std::memory_order_seq_cst)) return false;
            if (cursor_.load(std::memory_order_seq_cst) >= k) break;
            scout_wake_.wait(seen, std::memory_order_seq_cst);
        }
        scout_target_.store(never, std::memory_order_relaxed);
        return !leave_.load(std::memory_order_seq_cst);
    }

    void sleep_for_work(std::uint64_t first) {
        const std::uint32_t seen = help_wake_.load(std::memory_order_seq_cst);
        help_sleepers_.fetch_add(1, std::memory_order_seq_cst);
        if (published_.load(std::memory_order_seq_cst) < first + batch &&
            !listed_all_.load(std::memory_order_seq_cst) &&
            !leave_.load(std::memory_order_seq_cst)) {
            help_wake_.wait(seen, std::memory_order_seq_cst);
        }
        help_sleepers_.fetch_sub(1, std::memory_order_seq_cst);
    }

    std::unique_ptr<Task[]> tasks_;                          // written by the scout
    std::unique_ptr<std::atomic<std::uint64_t>[]> results_;  // written by the helpers
    // The rating's thread's own, and the scout's own, each in a cache line of its own.
    CpuTally* tally_ = nullptr;
    alignas(64) std::uint64_t taken_ = 0;
    std::uint64_t from_helpers_ = 0;
    bool own_batch_ = true;
    alignas(64) std::uint64_t listed_ = 0;
    bool skip_batch_ = false;
    // Each written by one side, each in a line of its own.
    alignas(64) std::atomic<std::uint64_t> cursor_{0};     // at most the subtrees the rating took
    alignas(64) std::atomic<std::uint64_t> published_{0};  // subtrees listed
    alignas(64) std::atomic<std::uint64_t> claimed_{0};    // the batches below it are claimed
    alignas(64) std::atomic<bool> scouted_{false};
    std::atomic<bool> listed_all_{false};
    std::atomic<std::uint64_t> scout_target_{never};
    std::atomic<std::uint32_t> scout_wake_{0};
    std::atomic<std::uint32_t> help_wake_{0};
    std::atomic<std::uint32_t> help_sleepers_{0};
    std::atomic<std::uint32_t> attached_{0};
    std::atomic<unsigned> helpers_{0};
    std::atomic<bool> leave_{false};
};
