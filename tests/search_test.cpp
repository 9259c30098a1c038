#include "search/search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "board/eval.h"
#include "board/moves.h"
#include "game/random.h"
#include "runtime/fpu.h"
#include "search/choose.h"
#include "search/constants.h"
#include "search/reference_search.h"
#include "search/searcher.h"

namespace {

struct SearchCase {
    Board board;
    MoveCode move;
    std::uint32_t rating_bits;
    std::int32_t moves_tried;
    std::int32_t cache_hits;
};

// The figures of the search as the rounding rules give them; the ratings compared bit by bit.
const SearchCase search_cases[] = {
    {0x10002, 0, std::bit_cast<std::uint32_t>(0.0f), 0, 0},
    {0x10002, 2, std::bit_cast<std::uint32_t>(0.0f), 0, 0},
    {0x10002, 1, std::bit_cast<std::uint32_t>(491947.65625f), 6088, 8962},
    {0x10002, 3, std::bit_cast<std::uint32_t>(496241.90625f), 5644, 8980},
    {0x3434434334343403, 2, std::bit_cast<std::uint32_t>(0.000001f), 8, 0},
    {0x3434434334343403, 0, std::bit_cast<std::uint32_t>(390205.96875f), 562812, 87186},
};

class SearchFigures : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_fpu();
        build_move_tables();
        build_eval_tables();
    }
};

// The rating bit for bit, both counters, and the depth balanced again.
template <typename State>
void expect_figures(const SearchCase& c, float rating, const State& s) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(rating), c.rating_bits)
        << std::hex << c.board << " move " << c.move << ": " << rating;
    EXPECT_EQ(s.moves_tried, c.moves_tried);
    EXPECT_EQ(s.cache_hits, c.cache_hits);
    EXPECT_EQ(s.depth, 0);
}

TEST_F(SearchFigures, ReferenceSearchGivesTheFigures) {
    for (const SearchCase& c : search_cases) {
        std::unordered_map<Board, float> cache;
        ReferenceState s{cache};
        expect_figures(c, reference_rate_move(s, c.move, c.board), s);
    }
}

TEST_F(SearchFigures, SearchGivesTheFigures) {
    SearchMemo memo;
    for (const bool with_memo : {false, true}) {
        for (const SearchCase& c : search_cases) {
            ScoreCache cache;
            SearchState s{cache};
            if (with_memo) s.memo = &memo;
            expect_figures(c, rate_move(s, c.move, c.board), s);
        }
    }
}

TEST_F(SearchFigures, ProbabilityAtTheFloorIsExpandedAndBelowItIsALeaf) {
    const Board board = 0x10002;
    const float floor = 0.001f;
    ScoreCache cache;
    SearchState at{cache};
    at.prob_floor = floor;
    player_node(at, board, floor);
    EXPECT_GT(at.moves_tried, 0);

    cache.clear();
    SearchState below{cache};
    below.prob_floor = floor;
    const float v = player_node(below, board, std::nextafter(floor, 0.0f));
    EXPECT_EQ(v, board_heur(board));
    EXPECT_EQ(below.moves_tried, 0);
    EXPECT_EQ(cache.size(), 0u);
}

// Below depth 6 a second visit is a cache hit; at depths 6 and 7 the Board is expanded again
// each time and the cache is neither read nor written, memo or not.
TEST_F(SearchFigures, OnlyNodesBelowDepthSixUseTheCache) {
    const Board board = 0x0000001200210312;
    SearchMemo memo;
    for (const bool with_memo : {false, true}) {
        for (const std::int32_t depth : {5, 6, 7}) {
            ScoreCache cache;
            SearchState s{cache};
            s.prob_floor = 0.0001f;
            s.depth = depth;
            if (with_memo) s.memo = &memo;
            const float first = player_node(s, board, 0.5f);
            const std::int32_t tried = s.moves_tried;
            const float second = player_node(s, board, 0.5f);
            EXPECT_EQ(first, second);
            EXPECT_EQ(s.depth, depth);
            if (depth < 6) {
                EXPECT_EQ(s.cache_hits, 1) << depth;
                EXPECT_EQ(s.moves_tried, tried) << depth;
                EXPECT_GT(cache.size(), 0u);
            } else {
                EXPECT_EQ(s.cache_hits, 0) << depth;
                EXPECT_EQ(s.moves_tried, 2 * tried) << depth;
                EXPECT_EQ(cache.size(), 0u) << depth;
            }
            if (depth == 7) {
                EXPECT_EQ(tried, 4);
            }
        }
    }
}

TEST(ScoreCache, FindsWhatWasPutReplacesAndEmptiesOnClear) {
    constexpr Board step = 0x10001;
    ScoreCache cache;
    EXPECT_EQ(cache.find(1), nullptr);
    // Enough entries to make the table grow several times.
    for (Board b = 1; b <= 50000; ++b) cache.put(b * step, static_cast<float>(b));
    cache.put(step * 7, -1.0f);
    EXPECT_EQ(cache.size(), 50000u);
    for (Board b = 1; b <= 50000; ++b) {
        const float* v = cache.find(b * step);
        ASSERT_NE(v, nullptr) << b;
        EXPECT_EQ(*v, b == 7 ? -1.0f : static_cast<float>(b));
    }
    EXPECT_EQ(cache.find(step * 50001), nullptr);
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(step), nullptr);
    cache.put(step, 3.0f);
    EXPECT_EQ(*cache.find(step), 3.0f);
    EXPECT_EQ(cache.find(2 * step), nullptr);
}

// A probability and count stored must not answer for a neighbour of either.
TEST(ShareMemo, AnswersOnlyForTheSameProbabilityAndCount) {
    ShareMemo<4> memo;
    EXPECT_EQ(memo.find(1.0f, 3), nullptr);
    memo.put(1.0f, 3, {0.3f, 0.03f});
    ASSERT_NE(memo.find(1.0f, 3), nullptr);
    EXPECT_EQ(memo.find(1.0f, 3)->p1, 0.3f);
    EXPECT_EQ(memo.find(1.0f, 3)->p2, 0.03f);
    EXPECT_EQ(memo.find(1.0f, 4), nullptr);
    EXPECT_EQ(memo.find(std::nextafter(1.0f, 2.0f), 3), nullptr);
    EXPECT_EQ(memo.find(0.0f, 0), nullptr);
}

void expect_same_as_literal(Searcher& searcher, Board board) {
    for (MoveCode move = 0; move < 4; ++move) {
        std::unordered_map<Board, float> literal_cache;
        ReferenceState literal{literal_cache};
        const float expected = reference_rate_move(literal, move, board);
        const Rating r = rate_move_timed(searcher, move, board);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r.value), std::bit_cast<std::uint32_t>(expected))
            << std::hex << board << " move " << move;
        EXPECT_EQ(r.moves_tried, literal.moves_tried) << std::hex << board << " move " << move;
        EXPECT_EQ(r.cache_hits, literal.cache_hits) << std::hex << board << " move " << move;
    }
}

// One Searcher for all: its memo carries over from rating to rating, as in the game.
TEST_F(SearchFigures, SearchMatchesTheLiteralSearchOnGameBoards) {
    Searcher searcher;
    // Boards of the game at several stages, crowded and open.
    for (const Board b :
         {Board{0x107000810373369}, Board{0x10000110447b}, Board{0x211b123500440009},
          Board{0x10140026025a027b}, Board{0x213c003801160000}, Board{0x3434434334343403}}) {
        expect_same_as_literal(searcher, b);
    }
    // The first turns of the game, played by the literal search's choice.
    generator_seed = 0;
    Board board = opening_board();
    for (int turn = 0; turn < 12; ++turn) {
        expect_same_as_literal(searcher, board);
        TurnRatings ratings;
        rate_all(board, false, ratings);
        const std::int32_t code = best_move(ratings);
        ASSERT_GE(code, 0);
        board = insert_tile_rand(random_tile_rank(), apply_move(board, code));
    }
}

// The guess's shallow search shares its searcher's memo, filled by the full ratings: the memo's
// entries must serve it as they serve them, so its values equal a search of its depth alone.
TEST_F(SearchFigures, AGuessRatesAsItsShallowSearchAloneAfterTheFullRatings) {
    Searcher searcher;
    for (const Board b : {Board{0x10000110447b}, Board{0x211b123500440009},
                          Board{0x10140026025a027b}, Board{0x3434434334343403}}) {
        for (MoveCode move = 0; move < 4; ++move) rate_move_timed(searcher, move, b);
        for (const unsigned workers : {2u, 15u}) {
            const std::int32_t depth = guess_depth(workers);
            const Guess guess = guess_ratings(searcher, b, depth, nullptr);
            for (MoveCode move = 0; move < 4; ++move) {
                ScoreCache cache;
                SearchState alone{cache};
                alone.settings = search_settings_for(depth, search_settings().min_probability);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(guess[move]),
                          std::bit_cast<std::uint32_t>(rate_move(alone, move, b)))
                    << std::hex << b << " depth " << std::dec << depth << " move " << move;
            }
        }
    }
}

// A rating's foresight (searcher.h) reads values the search works out anyway: every figure stays
// as it was, and each value is the next Board's move searched from one level down with that
// Board's probability. At depth 3 only the top level is cached, so the values below owe nothing
// to the order of the walk and a search from that Board alone must give them bit for bit.
TEST_F(SearchFigures, AForesightHoldsTheNextBoardsValuesAndChangesNoFigure) {
    Searcher searcher;
    for (const Board b : {Board{0x10000110447b}, Board{0x211b123500440009},
                          Board{0x10140026025a027b}, Board{0x213c003801160000}}) {
        for (MoveCode move = 0; move < 4; ++move) {
            const Board moved = apply_move(b, move);
            if (moved == b) continue;
            const std::uint64_t empty = empty_nibbles(moved);
            const Board next = moved | (empty & -empty);  // a 2 in the first empty cell
            const Rating plain = rate_move_timed(searcher, move, b);
            // Told once, as soon as the values are all known: they are the final ones.
            struct Told {
                int times = 0;
                Guess values{};
            } told;
            Foresight foresight{next,
                                {},
                                [](Foresight& f) {
                                    Told& t = *static_cast<Told*>(f.context);
                                    ++t.times;
                                    t.values = f.values;
                                },
                                &told};
            const Rating seeing = rate_move_timed(searcher, move, b, nullptr, nullptr, &foresight);
            EXPECT_EQ(told.times, 1);
            EXPECT_EQ(told.values, foresight.values);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(seeing.value),
                      std::bit_cast<std::uint32_t>(plain.value));
            EXPECT_EQ(seeing.moves_tried, plain.moves_tried);
            EXPECT_EQ(seeing.cache_hits, plain.cache_hits);
            EXPECT_GE(guessed_move(foresight.values, {true, true, true, true}), 0)
                << std::hex << b << " move " << move;

            const SearchSettings shallow = search_settings_for(3, 0.0001f);
            ScoreCache cache;
            SearchState s{cache};
            s.settings = shallow;
            Foresight shallow_foresight{next};
            s.foresight = &shallow_foresight;
            rate_move(s, move, b);
            const Guess& values = shallow_foresight.values;
            const float p = mul_rounded(div_rounded(1.0f, nibble_count(empty)), rank1_weight);
            for (MoveCode m = 0; m < 4; ++m) {
                float expected = 0.0f;
                if (apply_move(next, m) != next) {
                    ScoreCache alone_cache;
                    SearchState alone{alone_cache};
                    alone.settings = shallow;
                    alone.prob_floor = shallow.min_probability;
                    alone.depth = 1;
                    expected = spawn_node(alone, apply_move(next, m), p);
                }
                EXPECT_EQ(std::bit_cast<std::uint32_t>(values[m]),
                          std::bit_cast<std::uint32_t>(expected))
                    << std::hex << b << " move " << move << " then " << m;
            }
        }
    }
    // A Board the rating never reaches is never written.
    Foresight elsewhere{Board{0x10000110447b}};
    rate_move_timed(searcher, 0, Board{0x10000110447b}, nullptr, nullptr, &elsewhere);
    EXPECT_EQ(elsewhere.values, Guess{});
}

}  // namespace
