#include "search/search.h"

#include "board/eval.h"
#include "board/moves.h"
#include "search/constants.h"
#include "search/leaf_terms.h"
#include "search/shared_rating.h"

namespace {

// The three walks of a rating's tree (see search/shared_rating.h): the whole search; the
// rating's own thread taking the subtrees below the cache's depths from the helpers where it
// can; and the scout, which only lists those subtrees: its values mean nothing.
enum class Pass { whole, rater, scout };

// The depths the walks read at every node: constants for the default settings, so that their
// loop is the one compiled for them (measured: reading them from the state costs 1.9% more
// instructions over the game-spread set), and the state's settings for any other.
struct DefaultDepths {
    static constexpr std::int32_t depth(const SearchState&) {
        return default_search_settings.depth;
    }
    static constexpr std::int32_t cache(const SearchState&) {
        return default_search_settings.cache_depth;
    }
};
struct SetDepths {
    static std::int32_t depth(const SearchState& s) { return s.settings.depth; }
    static std::int32_t cache(const SearchState& s) { return s.settings.cache_depth; }
};

// A lower bound on every nonzero value of the search: a leaf's is at least 100000 (a Board's
// value starts at 100000 and no Line's is negative), and a chance node that is not 0 has a
// term or a child's product among its 2 * 16 addends at least 0.1 of a nonzero value below,
// its average at least 1/16 of that, a player node the best of its chance nodes; the roundings
// take less than one part in a million on the way. add_child_rounded rests on this being a
// normal float: the sums of a chance node are 0 or far above 2^-126.
constexpr double least_nonzero_value() {
    double v = 100000;
    for (std::int32_t depth = 0; depth <= max_search_depth; ++depth) v *= 0.1 / 16 * 0.999999;
    return v;
}
static_assert(least_nonzero_value() * 0.1 > 0x1p-100);

const LeafTables& leaves_of(const SearchState& s) {
    return *static_cast<const LeafTables*>(s.leaves);
}

// With `Foresee`, a player node writes its moves' values into the state's foresight.
template <Pass P, class D, bool Foresee = false>
float expand_player(SearchState& s, Board board, Board columns, float probability);

// A child of a chance node. Only the top chance node's children are compared with the Board to
// foresee, in a walk of their own: the rest of the search does not pay for it.
template <Pass P, class D, bool Foresee>
inline float expand_child(SearchState& s, Board board, Board columns, float probability) {
    if constexpr (Foresee) {
        if (board == s.foresight->next) {
            const float v = expand_player<P, D, true>(s, board, columns, probability);
            if (s.foresight->seen != nullptr) s.foresight->seen(*s.foresight);
            return v;
        }
    }
    return expand_player<P, D>(s, board, columns, probability);
}

// A spawn node whose children are all leaves: no calls, nothing counted, nothing cached.
float leaf_spawn_sum(const LeafTables& tables, Board board, Board columns, std::uint64_t empty) {
    const LeafBase base(tables, board, columns);
    float sum = 0.0f;
    for (; empty != 0; empty &= empty - 1) {
        const unsigned gains = base.gains(__builtin_ctzll(empty) >> 2);
        sum = add_term_rounded(sum, base.term_of(1, gains));
        sum = add_term_rounded(sum, base.term_of(2, gains));
    }
    return sum;
}

// Its value depends on the Board alone, so the memo answers most of them: ask it before
// anything else is worked out.
template <Pass P>
inline float leaf_spawn(SearchState& s, Board board, Board columns) {
    if constexpr (P == Pass::scout) return 0.0f;
    if (s.memo != nullptr) {
        if (const float* v = s.memo->leaf_spawn.find(board)) return *v;
    }
    const std::uint64_t empty = empty_nibbles(board);
    const float v =
        div_rounded(leaf_spawn_sum(leaves_of(s), board, columns, empty), nibble_count(empty));
    if (s.memo != nullptr) s.memo->leaf_spawn.put(board, v);
    return v;
}

// A spawn node with at least one expanded child: kept out of line, so that the far more
// frequent leaf spawn nodes are worked out in their parent's frame.
template <Pass P, class D, bool Foresee = false>
[[gnu::noinline]] float expand_spawn(SearchState& s, Board board, Board columns,
                                     std::uint64_t empty, int count, float p1, float p2) {
    const bool leaf2 = p2 < s.prob_floor;
    if (s.depth < D::cache(s)) {
        // The children look themselves up in the cache first: start those reads together.
        for (std::uint64_t e = empty; e != 0; e &= e - 1) {
            const Board tile = e & -e;
            s.cache.prefetch(board | tile);
            if (!leaf2) s.cache.prefetch(board | tile << 1);
        }
    }
    // The line values serve only the rank-2 leaves.
    const LeafBase base =
        leaf2 && P != Pass::scout ? LeafBase(leaves_of(s), board, columns) : LeafBase{};
    float sum = 0.0f;
    for (std::uint64_t e = empty; e != 0; e &= e - 1) {
        const Board tile = e & -e;  // rank 1 in the cell; shifted by one, rank 2
        const Board column_tile = transposed_cell_bit(tile);
        const float v = expand_child<P, D, Foresee>(s, board | tile, columns | column_tile, p1);
        sum = add_child_rounded(sum, v, rank1_weight);
        if (leaf2) {
            if constexpr (P == Pass::scout) continue;
            sum = add_term_rounded(sum, base.term(__builtin_ctzll(e) >> 2, 2));
        } else {
            const float v2 =
                expand_child<P, D, Foresee>(s, board | tile << 1, columns | column_tile << 1, p2);
            sum = add_child_rounded(sum, v2, rank2_weight);
        }
    }
    return div_rounded(sum, count);
}

// The probabilities of a chance node's children, from the memo when it has them.
inline Shares child_shares(SearchState& s, float probability, int count) {
    if (s.memo != nullptr) {
        if (const Shares* p = s.memo->shares.find(probability, count)) return *p;
    }
    const float share = div_rounded(probability, count);
    const Shares p{mul_rounded(share, rank1_weight), mul_rounded(share, rank2_weight)};
    if (s.memo != nullptr) s.memo->shares.put(probability, count, p);
    return p;
}

template <Pass P, class D, bool Foresee = false>
inline float spawn_children(SearchState& s, Board board, Board columns, float probability) {
    // The children sit at the current depth: past the bound they are all leaves.
    if (s.depth >= D::depth(s)) return leaf_spawn<P>(s, board, columns);
    const std::uint64_t empty = empty_nibbles(board);
    const int count = nibble_count(empty);
    const Shares p = child_shares(s, probability, count);
    // p2 <= p1, so a leaf rank-1 child means a leaf rank-2 child too.
    if (p.p1 < s.prob_floor) return leaf_spawn<P>(s, board, columns);
    return expand_spawn<P, D, Foresee>(s, board, columns, empty, count, p.p1, p.p2);
}

// The first depth below the cache, in the rater's and the scout's walks.
template <Pass P, class D>
float below_cache_shared(SearchState& s, Board board, Board columns, float probability) {
    SharedRating& shared = *s.shared;
    if constexpr (P == Pass::scout) {
        if (!shared.list(board, probability)) throw RatingAbandoned{};
        return 0.0f;
    } else {
        SharedRating::Result r;
        if (shared.take(r)) {
            s.moves_tried += r.moves_tried;
            return r.value;
        }
        return expand_player<Pass::whole, D>(s, board, columns, probability);
    }
}

template <Pass P, class D, bool Foresee>
float expand_player(SearchState& s, Board board, Board columns, float probability) {
    if constexpr (P != Pass::whole) {
        if (s.depth == D::cache(s)) {
            return below_cache_shared<P, D>(s, board, columns, probability);
        }
    }
    const bool cached = s.depth < D::cache(s);
    // Asked at the cache's depths only: often enough to give up within a fraction of a
    // millisecond, too seldom to cost anything.
    if (cached && s.abandon != nullptr && s.abandon->load(std::memory_order_relaxed)) {
        throw RatingAbandoned{};
    }
    if (cached) {
        if (const float* v = s.cache.find(board)) {
            ++s.cache_hits;
            return *v;
        }
    }
    const bool frontier = s.depth == D::depth(s) - 1;
    if (frontier && s.memo != nullptr) {
        if (const float* v = s.memo->frontier.find(board)) {
            s.moves_tried += 4;
            return *v;
        }
    }
    const bool below_cache = s.depth == D::cache(s) && s.memo != nullptr;
    if (below_cache) {
        if (const auto* e = s.memo->below_cache.find(board, probability)) {
            s.moves_tried += e->moves_tried;
            return e->value;
        }
    }
    const std::int32_t tried_before = s.moves_tried;
    Board moved[4];
    Board moved_columns[4];
    apply_all_moves(board, columns, moved, moved_columns);
    if (P != Pass::scout && s.memo != nullptr) {
        // Most chance nodes below have only leaves and are answered by the memo: start the
        // memory reads of all four at once. The scout works out no leaf values.
        for (const Board m : moved) s.memo->leaf_spawn.prefetch(m);
    }
    if (s.depth + 1 < D::cache(s)) {
        // The first children of each chance node below look themselves up in the cache at
        // once: start those reads now, the others are started by the chance node itself.
        for (const Board m : moved) {
            const Board tile = empty_nibbles(m) & -empty_nibbles(m);
            s.cache.prefetch(m | tile);
            s.cache.prefetch(m | tile << 1);
        }
    }
    float best = 0.0f;
    ++s.depth;
    // Every move counts as tried, whether it changes the Board or not.
    s.moves_tried += 4;
    for (MoveCode code = 0; code < 4; ++code) {
        if (moved[code] != board) {
            const float v = spawn_children<P, D>(s, moved[code], moved_columns[code], probability);
            if (v > best) best = v;
            if constexpr (Foresee) s.foresight->values[code] = v;
        }
    }
    --s.depth;
    if (cached) s.cache.put(board, best);
    if (frontier && s.memo != nullptr) s.memo->frontier.put(board, best);
    if (below_cache) {
        s.memo->below_cache.put(board, probability, best, s.moves_tried - tried_before);
    }
    return best;
}

// The top chance node of a rating, its children compared with the Board to foresee if any.
template <Pass P, class D>
float top_spawn(SearchState& s, Board board, Board columns, float probability) {
    if (s.foresight != nullptr) return spawn_children<P, D, true>(s, board, columns, probability);
    return spawn_children<P, D>(s, board, columns, probability);
}

template <class D>
float spawn_walk(SearchState& s, Board board, float probability) {
    const Board columns = transpose(board);
    if (s.shared == nullptr) return top_spawn<Pass::whole, D>(s, board, columns, probability);
    // The scout works out no value to foresee.
    if (s.scout) return spawn_children<Pass::scout, D>(s, board, columns, probability);
    return top_spawn<Pass::rater, D>(s, board, columns, probability);
}

bool default_depths(const SearchState& s) {
    return s.settings.depth == default_search_settings.depth &&
           s.settings.cache_depth == default_search_settings.cache_depth;
}

}  // namespace

float player_node(SearchState& s, Board board, float probability) {
    s.leaves = &leaf_tables();
    if (probability < s.prob_floor || s.depth >= s.settings.depth) return board_heur(board);
    const Board columns = transpose(board);
    if (default_depths(s)) {
        return expand_player<Pass::whole, DefaultDepths>(s, board, columns, probability);
    }
    return expand_player<Pass::whole, SetDepths>(s, board, columns, probability);
}

float spawn_node(SearchState& s, Board board, float probability) {
    s.leaves = &leaf_tables();
    if (default_depths(s)) return spawn_walk<DefaultDepths>(s, board, probability);
    return spawn_walk<SetDepths>(s, board, probability);
}

float rate_move(SearchState& s, MoveCode move, Board board) {
    const Board moved = apply_move(board, move);
    if (moved == board) return 0.0f;
    s.prob_floor = s.settings.min_probability;
    const float v = spawn_node(s, moved, 1.0f);
    return add_rounded(v, rating_offset);
}
