// The four ratings of a Board on a thread of its own, so that the caller stays free to answer a
// person meanwhile; one rating at a time, each as rate_board gives it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "board/board.h"
#include "search/searcher.h"

struct RatedBoard {
    Board board = 0;
    TurnRatings ratings{};
    std::int32_t best = -1;
};

class RatingThread {
  public:
    RatingThread();
    RatingThread(const RatingThread&) = delete;
    RatingThread& operator=(const RatingThread&) = delete;
    // Waits for the rating under way, if any: the search it runs is not cut short.
    ~RatingThread();

    // Rates the Board once the rating under way, if any, is done (nothing more when that one is
    // of the same Board); a Board asked for before then takes its place. A result not taken yet
    // is dropped.
    void rate(Board board);

    // The result of the last rating done, once, or nothing.
    std::optional<RatedBoard> take();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Board> asked_;
    std::optional<Board> running_;
    std::optional<RatedBoard> done_;
    bool stop_ = false;
    std::thread thread_;
};
