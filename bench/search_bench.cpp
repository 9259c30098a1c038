// Moves tried per second of the search against its literal transcription, on fixed Boards:
// the opening and crowded Boards of the tests, Boards of the game at several stages, and the
// game-spread set (50 Boards of the whole game, all four moves each); on x86-64 also the same
// search on the x87 unit's arithmetic (the _x87 rows). Also the cost of the ScoreCache against
// other hash maps on the cache's own stream of look-ups and stores.
#include <benchmark/benchmark.h>

#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#ifdef TILEMIND_WITH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

#include "bench/crew_rating.h"
#include "bench/game_spread.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/constants.h"
#include "search/reference_search.h"
#include "search/search.h"
#include "search/searcher.h"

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

// The literal search over the Boards, all four moves each, with a fresh map per rating.
void literal_over(benchmark::State& st, std::span<const Board> boards) {
    std::int64_t moves = 0;
    for (auto _ : st) {
        for (const Board b : boards) {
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

void BM_turns_literal(benchmark::State& st) {
    literal_over(st, game_turns[st.range(0)]);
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

// The game-spread set: every Board rated for all four moves, the literal search with a fresh
// map per rating, the search with one Searcher carried across all 200 ratings as in the game.
void BM_spread_literal(benchmark::State& st) {
    literal_over(st, game_spread);
}

void BM_spread_search(benchmark::State& st) {
    std::int64_t moves = 0;
    std::int64_t hits = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto searcher = std::make_unique<Searcher>();
        st.ResumeTiming();
        for (const Board b : game_spread) {
            for (MoveCode m = 0; m < 4; ++m) {
                const Rating r = rate_move_timed(*searcher, m, b);
                benchmark::DoNotOptimize(r.value);
                moves += r.moves_tried;
                hits += r.cache_hits;
            }
        }
    }
    report(st, moves);
    st.counters["hits"] = benchmark::Counter(static_cast<double>(hits) / st.iterations());
}

// The same ratings shared with a scout and `helpers` helpers, each a thread with a Searcher
// kept across the ratings, as the workers do; their threads start anew at every rating (about
// 0.1 ms each). Timed by the wall clock, since the work is spread over threads.
void BM_spread_shared(benchmark::State& st) {
    const int helpers = static_cast<int>(st.range(0));
    std::int64_t moves = 0;
    std::uint64_t subtrees = 0;
    std::uint64_t from_helpers = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto rater = std::make_unique<Searcher>();
        std::vector<Searcher> crew(static_cast<std::size_t>(helpers) + 1);
        auto shared = std::make_unique<SharedRating>();
        st.ResumeTiming();
        for (const Board b : game_spread) {
            for (MoveCode m = 0; m < 4; ++m) {
                const Rating r = rate_with_crew(*shared, *rater, crew, true, helpers, m, b);
                benchmark::DoNotOptimize(r.value);
                moves += r.moves_tried;
                subtrees += shared->taken();
                from_helpers += shared->from_helpers();
            }
        }
    }
    report(st, moves);
    // The share of the subtrees that the helpers rated: the rest the rating's thread did.
    st.counters["helped"] = static_cast<double>(from_helpers) / static_cast<double>(subtrees);
}

BENCHMARK(BM_spread_literal)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_spread_search)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_spread_shared)
    ->DenseRange(0, 3)
    ->Arg(6)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The cache's own work, apart from the search: the look-ups and stores that the ratings of the
// game-spread set make, in their order, recorded once and replayed against each map. Which
// look-ups hit depends only on the Boards met, never on the values, so a walk down to the
// cache's depths gives the stream.
struct CacheOp {
    Board key;
    bool store;
};

using CacheStream = std::vector<CacheOp>;

struct StreamRecorder {
    CacheStream ops;
    std::unordered_set<Board> seen;

    void player(Board b, float probability, int depth) {
        if (depth >= default_search_settings.cache_depth ||
            probability < default_search_settings.min_probability) {
            return;
        }
        ops.push_back({b, false});
        if (!seen.insert(b).second) return;
        for (MoveCode code = 0; code < 4; ++code) {
            const Board moved = apply_move(b, code);
            if (moved != b) spawn(moved, probability, depth + 1);
        }
        ops.push_back({b, true});
    }

    void spawn(Board b, float probability, int depth) {
        const float share = div_rounded(probability, empty_cell_count(b));
        const float p1 = mul_rounded(share, rank1_weight);
        const float p2 = mul_rounded(share, rank2_weight);
        for (int i = 0; i < 16; ++i) {
            if (rank_at(b, i) != 0) continue;
            player(with_rank(b, i, 1), p1, depth);
            player(with_rank(b, i, 2), p2, depth);
        }
    }
};

const std::vector<CacheStream>& cache_streams() {
    static const std::vector<CacheStream> streams = [] {
        std::vector<CacheStream> all;
        for (const Board b : game_spread) {
            for (MoveCode m = 0; m < 4; ++m) {
                const Board moved = apply_move(b, m);
                if (moved == b) continue;
                StreamRecorder r;
                r.spawn(moved, 1.0f, 0);
                all.push_back(std::move(r.ops));
            }
        }
        return all;
    }();
    return streams;
}

// The maps behind one interface: empty it, look up, store.
struct OwnCache {
    ScoreCache map;
    void clear() { map.clear(); }
    bool find(Board b) const { return map.find(b) != nullptr; }
    void put(Board b, float v) { map.put(b, v); }
};

template <typename Map>
struct StandardCache {
    Map map;
    void clear() { map.clear(); }
    bool find(Board b) const { return map.find(b) != map.end(); }
    void put(Board b, float v) { map[b] = v; }
};

template <typename Cache>
void BM_cache(benchmark::State& st) {
    const std::vector<CacheStream>& streams = cache_streams();
    Cache cache;
    std::int64_t ops = 0;
    std::int64_t hits = 0;
    for (auto _ : st) {
        for (const CacheStream& stream : streams) {
            cache.clear();
            float v = 0;
            for (const CacheOp& op : stream) {
                if (op.store) {
                    cache.put(op.key, v += 1.0f);
                } else {
                    hits += cache.find(op.key) ? 1 : 0;
                }
            }
            ops += static_cast<std::int64_t>(stream.size());
        }
    }
    benchmark::DoNotOptimize(hits);
    st.counters["ops/s"] =
        benchmark::Counter(static_cast<double>(ops), benchmark::Counter::kIsRate);
    st.counters["hits"] = benchmark::Counter(static_cast<double>(hits) / st.iterations());
}

BENCHMARK(BM_cache<OwnCache>)->Name("BM_cache/ScoreCache")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cache<StandardCache<std::unordered_map<Board, float>>>)
    ->Name("BM_cache/std::unordered_map")
    ->Unit(benchmark::kMillisecond);
#ifdef TILEMIND_WITH_ABSL
BENCHMARK(BM_cache<StandardCache<absl::flat_hash_map<Board, float>>>)
    ->Name("BM_cache/absl::flat_hash_map")
    ->Unit(benchmark::kMillisecond);
#endif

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
