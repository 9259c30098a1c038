/*
 * Reduces the ratings of a set of Boards to two totals and a 64-bit digest. Both searches run
 * through one loop, signature_of, which asks a callable for the Rating of each move on each Board
 * in a fixed order, so the two signatures compare figure by figure. The move and evaluation tables
 * must be built before either search is called.
 */
#include "bench/signature_set.h"

#include <bit>
#include <cstdio>
#include <unordered_map>

#include "search/reference_search.h"
#include "search/searcher.h"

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

// Every Board, every move, in order: `rate` gives the rating and its counters.
template <typename Rate>
SearchSignature signature_of(std::span<const Board> boards, Rate rate) {
    SearchSignature s{0, 0, 0xcbf29ce484222325ULL};
    for (const Board b : boards) {
        for (MoveCode move = 0; move < 4; ++move) {
            const Rating r = rate(move, b);
            s.moves_tried += r.moves_tried;
            s.cache_hits += r.cache_hits;
            // The exact bits of the float go in, so a difference in the last bit shows.
            // Multiplying by an odd number loses nothing modulo 2^64, so one changed rating among
            // otherwise equal ones must change the digest.
            s.digest = (s.digest ^ std::bit_cast<std::uint32_t>(r.value)) * 0x100000001b3ULL;
        }
    }
    return s;
}

}  // namespace

std::span<const Board> signature_boards() {
    return boards;
}

SearchSignature search_signature(std::span<const Board> set) {
    Searcher searcher;
    return signature_of(set,
                        [&](MoveCode move, Board b) { return rate_move_timed(searcher, move, b); });
}

SearchSignature literal_signature(std::span<const Board> set) {
    return signature_of(set, [](MoveCode move, Board b) {
        std::unordered_map<Board, float> cache;
        ReferenceState s{cache};
        Rating r;
        r.value = reference_rate_move(s, move, b);
        r.moves_tried = s.moves_tried;
        r.cache_hits = s.cache_hits;
        return r;
    });
}

std::string signature_text(const SearchSignature& s) {
    // The fixed words take 42 characters and the digest 16, which leaves room for 37 digits in the
    // two counts together.
    char text[96];
    std::snprintf(text, sizeof text, "moves tried %lld  cache hits %lld  ratings digest %016llx",
                  static_cast<long long>(s.moves_tried), static_cast<long long>(s.cache_hits),
                  static_cast<unsigned long long>(s.digest));
    return text;
}
