#include "search/look_ahead.h"

#include <algorithm>
#include <array>
#include <optional>

#include "board/eval.h"
#include "board/moves.h"

namespace {

// The move that the chooser will play on the Board, once all four of its ratings are done.
std::optional<MoveCode> known_choice(RatingScheduler& scheduler, Board board) {
    TurnRatings ratings;
    for (MoveCode move = 0; move < 4; ++move) {
        const std::optional<Rating> r = scheduler.result(board, move);
        if (!r) return std::nullopt;
        ratings[move] = *r;
    }
    return best_move(ratings);
}

// Whether the chooser may still play the move, given the ratings done so far: not once its own
// is done and another done beats it (strictly, or equal from a lower code) or it is not above
// 0, as best_move decides. Work for the Board it leads to would be thrown away.
bool still_playable(const std::array<std::optional<Rating>, 4>& rated, MoveCode move) {
    if (!rated[move]) return true;
    const float v = rated[move]->value;
    if (!(v > 0.0f)) return false;
    for (MoveCode other = 0; other < 4; ++other) {
        if (other == move || !rated[other]) continue;
        const float w = rated[other]->value;
        if (w > v || (w == v && other < move)) return false;
    }
    return true;
}

}  // namespace

std::vector<Board> plan_ahead(RatingScheduler& scheduler, Board board, TilePeek peek) {
    std::vector<Board> plan{board};
    if (peek == nullptr) return plan;

    // The Boards of the next turn. A move already rated ranks by its rating; the others, after
    // them, by the heuristic value of where they lead, a fair guess of the search's choice.
    struct Next {
        Board board;
        bool rated;
        float key;
    };
    std::array<std::optional<Rating>, 4> rated;
    for (MoveCode move = 0; move < 4; ++move) rated[move] = scheduler.result(board, move);
    std::array<Next, 4> next;
    std::size_t n = 0;
    for (MoveCode move = 0; move < 4; ++move) {
        const Board moved = apply_move(board, move);
        if (moved == board || !still_playable(rated, move)) continue;
        const Board b = peek(moved, 0);
        const std::optional<Rating>& r = rated[move];
        next[n++] = r ? Next{b, true, r->value} : Next{b, false, board_heur(b)};
    }
    std::stable_sort(next.begin(), next.begin() + n, [](const Next& a, const Next& b) {
        return a.rated != b.rated ? a.rated : a.key > b.key;
    });

    std::array<Board, 4> tips;  // the end of each line of play, 0 once it stops
    for (std::size_t i = 0; i < n; ++i) {
        tips[i] = next[i].board;
        plan.push_back(tips[i]);
    }
    for (int later = 1; later < look_ahead_turns; ++later) {
        for (std::size_t i = 0; i < n; ++i) {
            if (tips[i] == 0) continue;
            const std::optional<MoveCode> choice = known_choice(scheduler, tips[i]);
            if (!choice || *choice < 0) {
                tips[i] = 0;
                continue;
            }
            tips[i] = peek(apply_move(tips[i], *choice), later);
            plan.push_back(tips[i]);
        }
    }
    return plan;
}
