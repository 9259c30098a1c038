// RatingScheduler: move ratings on a pool of worker threads, the current turn's first and the
// turns it may lead to after them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/searcher.h"

// A rating depends on its Board and move alone, so any thread may compute it at any time: the
// ratings of the Boards that the current turn may lead to start while it runs, and the next
// turn finds its ratings done or under way. Each worker owns its Searcher; nothing of the search
// is shared between threads. The calling thread takes a share of the current turn's work, so a
// scheduler of one thread, or one whose workers could not start, rates in turn.
class RatingScheduler {
  public:
    // Starts threads - 1 workers, or as many as the system lets start.
    explicit RatingScheduler(unsigned threads);
    ~RatingScheduler();
    RatingScheduler(const RatingScheduler&) = delete;
    RatingScheduler& operator=(const RatingScheduler&) = delete;

    unsigned workers() const { return static_cast<unsigned>(workers_.size()); }

    // Makes the Board the current one: its four ratings go first, then those of the Boards it
    // may lead to, in the order given (the likeliest first). Ratings of every other Board are
    // dropped; those already done or under way for the Boards named are kept.
    void focus(Board board, std::span<const Board> next = {});

    // The rating of the move on the current Board. The calling thread rates queued moves of the
    // current Board itself, in move order, until this one is done.
    Rating wait(MoveCode move, Searcher& own);

  private:
    enum class State : std::uint8_t { queued, running, done };
    struct Job {
        Board board;
        MoveCode move;
        State state;
        Rating rating;
    };

    void work();
    Job* find(Board board, MoveCode move);
    // Runs the job outside the lock and records its result if it is still wanted.
    void run(std::unique_lock<std::mutex>& lock, Board board, MoveCode move, Searcher& searcher);

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::vector<Job> jobs_;  // in the order they are to be taken
    Board current_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
