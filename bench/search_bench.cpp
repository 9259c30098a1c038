// Moves tried per second of the search against its literal transcription, on fixed Boards:
// the opening and crowded Boards of the tests, and Boards of the game at several stages; on
// x86-64 also the same search on the x87 unit's arithmetic (the _x87 rows).
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/reference_search.h"
#include "search/search.h"

// The search compiled with the x87 unit's arithmetic (library tilemind_search_x87).
float x87_rate_move(SearchState& state, MoveCode move, Board board);

namespace {

using RateMove = float (*)(SearchState&, MoveCode, Board);

struct Position {
    Board board;
    MoveCode move;
};

const Position positions[] = {
    {0x10002, move_down},          {0x10002, move_right},
    {0x3434434334343403, move_up}, {0x107000810373369, move_up},
    {0x10000110447b, move_left},   {0x211b123500440009, move_right},
    {0x10140026025a027b, move_up}, {0x213c003801160000, move_left},
};

void report(benchmark::State& st, std::int64_t moves) {
    st.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

void BM_literal(benchmark::State& st) {
    const Position& p = positions[st.range(0)];
    std::int64_t moves = 0;
    for (auto _ : st) {
        std::unordered_map<Board, float> cache;
        ReferenceState s{cache};
        benchmark::DoNotOptimize(reference_rate_move(s, p.move, p.board));
        moves += s.moves_tried;
    }
    report(st, moves);
}

// Each rating starts from nothing: an empty cache and an empty memo, so only what the memo
// saves within one rating counts here (the game also reuses it across ratings).
template <RateMove rate>
void BM_search(benchmark::State& st) {
    const Position& p = positions[st.range(0)];
    ScoreCache cache;
    std::int64_t moves = 0;
    for (auto _ : st) {
        st.PauseTiming();
        cache.clear();
        auto memo = std::make_unique<SearchMemo>();
        st.ResumeTiming();
        SearchState s{cache};
        s.memo = memo.get();
        benchmark::DoNotOptimize(rate(s, p.move, p.board));
        moves += s.moves_tried;
    }
    report(st, moves);
}

// Consecutive turns of the game, all four moves each, with one searcher throughout: the memo
// carries over from rating to rating as in the game.
const Board game_turns[2][6] = {
    {0x20121336547b8c, 0x12121336547b8c, 0x102122336547b8c, 0x112013336547b8c, 0x122001436547b8c,
     0x13101436547b8c},
    {0x38bd951030002101, 0x38bd951030002210, 0x38bd951030003110, 0x38bd951030103200,
     0x38bd951231003200, 0x38bd951241000201},
};

void BM_turns_literal(benchmark::State& st) {
    std::int64_t moves = 0;
    for (auto _ : st) {
        for (const Board b : game_turns[st.range(0)]) {
            for (MoveCode m = 0; m < 4; ++m) {
                std::unordered_map<Board, float> cache;
                ReferenceState s{cache};
                benchmark::DoNotOptimize(reference_rate_move(s, m, b));
                moves += s.moves_tried;
            }
        }
    }
    report(st, moves);
}

template <RateMove rate>
void BM_turns_search(benchmark::State& st) {
    ScoreCache cache;
    std::int64_t moves = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto memo = std::make_unique<SearchMemo>();
        st.ResumeTiming();
        for (const Board b : game_turns[st.range(0)]) {
            for (MoveCode m = 0; m < 4; ++m) {
                cache.clear();
                SearchState s{cache};
                s.memo = memo.get();
                benchmark::DoNotOptimize(rate(s, m, b));
                moves += s.moves_tried;
            }
        }
    }
    report(st, moves);
}

BENCHMARK(BM_turns_literal)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_turns_search<rate_move>)
    ->Name("BM_turns_search")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);
#if defined(__x86_64__)
BENCHMARK(BM_turns_search<x87_rate_move>)
    ->Name("BM_turns_search_x87")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond);
#endif

constexpr int position_count = sizeof positions / sizeof positions[0];
BENCHMARK(BM_literal)->DenseRange(0, position_count - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search<rate_move>)
    ->Name("BM_search")
    ->DenseRange(0, position_count - 1)
    ->Unit(benchmark::kMillisecond);
#if defined(__x86_64__)
BENCHMARK(BM_search<x87_rate_move>)
    ->Name("BM_search_x87")
    ->DenseRange(0, position_count - 1)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    init_fpu();
    build_move_tables();
    build_eval_tables();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
