// The search signature: total moves tried and cache hits, and a digest of the ratings, over a
// fixed set of Boards, all four moves each, with one searcher as in the game. Any change that
// should not alter the search must leave all three unchanged.
//   signature            the search as the game runs it
//   signature literal    the literal transcription of the search: the same three figures
//   signature spread [literal]   the same over the game-spread set (50 Boards of the game)
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>

#include "bench/game_spread.h"
#include "board/eval.h"
#include "board/moves.h"
#include "runtime/fpu.h"
#include "search/choose.h"
#include "search/reference_search.h"

namespace {

const Board boards[] = {
    0x10002,
    0x3434434334343403,
    0x107000810373369,
    0x10000110447b,
    0x211b123500440009,
    0x10140026025a027b,
    0x213c003801160000,
    0x20121336547b8c,
    0x12121336547b8c,
    0x102122336547b8c,
    0x38bd951030002101,
    0x38bd951030002210,
};

}  // namespace

int main(int argc, char** argv) {
    bool literal = false;
    std::span<const Board> set = boards;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "literal") == 0) {
            literal = true;
        } else if (std::strcmp(argv[i], "spread") == 0) {
            set = game_spread;
        } else {
            std::fprintf(stderr, "usage: signature [spread] [literal]\n");
            return 2;
        }
    }
    init_fpu();
    build_move_tables();
    build_eval_tables();
    Searcher searcher;
    std::int64_t moves_tried = 0;
    std::int64_t cache_hits = 0;
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    for (const Board b : set) {
        for (MoveCode move = 0; move < 4; ++move) {
            Rating r;
            if (literal) {
                std::unordered_map<Board, float> cache;
                ReferenceState s{cache};
                r.value = reference_rate_move(s, move, b);
                r.moves_tried = s.moves_tried;
                r.cache_hits = s.cache_hits;
            } else {
                r = rate_move_timed(searcher, move, b);
            }
            moves_tried += r.moves_tried;
            cache_hits += r.cache_hits;
            digest = (digest ^ std::bit_cast<std::uint32_t>(r.value)) * 0x100000001b3ULL;
        }
    }
    std::printf("moves tried %lld  cache hits %lld  ratings digest %016llx\n",
                static_cast<long long>(moves_tried), static_cast<long long>(cache_hits),
                static_cast<unsigned long long>(digest));
    return 0;
}
