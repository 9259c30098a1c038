// RatingPool: the four ratings of a turn at the same time, one worker thread per move code.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "search/searcher.h"

// Each worker owns its Searcher (cache memory and memo), so nothing of the search is shared
// between threads; only the read-only tables are. The workers start once and live as long as
// the pool.
class RatingPool {
  public:
    RatingPool();
    ~RatingPool();
    RatingPool(const RatingPool&) = delete;
    RatingPool& operator=(const RatingPool&) = delete;

    // Hands the Board to all four workers and returns at once.
    void start(Board board);

    // Waits until the move's rating of the last started Board is done.
    Rating wait(MoveCode move);

  private:
    void work(MoveCode move);

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    Board board_ = 0;
    unsigned long turn_ = 0;  // raised by start(); a worker rates each turn once
    bool stopping_ = false;
    std::array<bool, 4> done_{};
    TurnRatings ratings_{};
    std::array<std::thread, 4> workers_;
};
