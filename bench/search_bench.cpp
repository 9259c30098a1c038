// Moves tried per second of the search against its literal transcription, on fixed Boards.
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "board/eval.h"
#include "board/moves.h"
#include "game/fpu.h"
#include "search/reference_search.h"
#include "search/search.h"

namespace {

struct Position {
    Board board;
    MoveCode move;
};

const Position positions[] = {
    {0x10002, move_down},
    {0x10002, move_right},
    {0x3434434334343403, move_up},
};

void report(benchmark::State& st, std::int64_t moves) {
    st.counters["moves/s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

void BM_reference(benchmark::State& st) {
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

void BM_search(benchmark::State& st) {
    const Position& p = positions[st.range(0)];
    std::int64_t moves = 0;
    for (auto _ : st) {
        ScoreCache cache;
        SearchState s{cache};
        benchmark::DoNotOptimize(rate_move(s, p.move, p.board));
        moves += s.moves_tried;
    }
    report(st, moves);
}

// The real search as the game runs it: cache memory and frontier memo kept across ratings.
void BM_search_kept(benchmark::State& st) {
    const Position& p = positions[st.range(0)];
    ScoreCache cache;
    SearchMemo memo;
    std::int64_t moves = 0;
    for (auto _ : st) {
        cache.clear();
        SearchState s{cache};
        s.memo = &memo;
        benchmark::DoNotOptimize(rate_move(s, p.move, p.board));
        moves += s.moves_tried;
    }
    report(st, moves);
}

BENCHMARK(BM_reference)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_kept)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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
