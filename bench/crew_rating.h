// A shared rating with a crew of threads started for it alone, for the tests and benchmarks.
#pragma once

#include <span>
#include <thread>
#include <vector>

#include "runtime/fpu.h"
#include "search/searcher.h"
#include "search/shared_rating.h"

// Rates the move on the Board in this thread with `shared`, beside a scout (with `scout`, on
// crew[0]) and `helpers` helpers (on crew[1], crew[2], ...), each in a thread of its own. The
// crew's Searchers are kept from rating to rating, as the workers keep theirs. Afterwards
// shared.from_helpers() tells how many subtrees the helpers rated.
inline Rating rate_with_crew(SharedRating& shared, Searcher& rater, std::span<Searcher> crew,
                             bool scout, int helpers, MoveCode move, Board board) {
    shared.open();
    // Attached before they start, so that close() waits for every one of them.
    for (int i = 0; i < helpers + (scout ? 1 : 0); ++i) shared.attach();
    std::vector<std::thread> threads;
    if (scout) {
        threads.emplace_back([&] {
            init_fpu();
            if (shared.claim_scout()) scout_rating(crew[0], shared, move, board);
            shared.detach();
        });
    }
    for (int i = 1; i <= helpers; ++i) {
        threads.emplace_back([&, i] {
            init_fpu();
            help_rating(crew[i], shared);
            shared.detach();
        });
    }
    const Rating r = rate_move_timed(rater, move, board, nullptr, &shared);
    shared.close();
    for (std::thread& t : threads) t.join();
    return r;
}
