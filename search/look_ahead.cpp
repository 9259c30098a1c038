#include "search/look_ahead.h"

#include <algorithm>
#include <array>
#include <optional>

#include "board/eval.h"
#include "board/moves.h"

namespace {

using Rated = std::array<std::optional<Rating>, 4>;

Rated rated_so_far(RatingScheduler& scheduler, Board board) {
    Rated rated;
    for (MoveCode move = 0; move < 4; ++move) rated[move] = scheduler.result(board, move);
    return rated;
}

// Whether the chooser may still play the move, given the ratings done so far: not once its own
// is done and another done beats it (strictly, or equal from a lower code) or it is not above
// 0, as best_move decides. Work for the Board it leads to would be thrown away.
bool still_playable(const Rated& rated, MoveCode move) {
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

// How often the guess names the chooser's move, by how far its best value is ahead of the
// second, as a share of the best: measured over the standard game, a tenth of its turns in each
// step.
float guess_confidence(float best, float second) {
    struct Step {
        float gap;
        float right;
    };
    static constexpr Step steps[] = {{0.0026f, 0.53f}, {0.0057f, 0.58f}, {0.0095f, 0.71f},
                                     {0.0141f, 0.75f}, {0.0200f, 0.80f}, {0.0277f, 0.85f},
                                     {0.0375f, 0.88f}, {0.0539f, 0.90f}, {0.0845f, 0.92f}};
    const float gap = best > 0.0f ? (best - second) / best : 1.0f;
    for (const Step& s : steps) {
        if (gap < s.gap) return s.right;
    }
    return 0.977f;
}

// When the guess misses, the chooser's move is its second best five times in six.
constexpr float second_when_missed = 0.83f;

using Odds = std::array<float, 4>;

// Shares the odds out over the moves in the order given: `first` to the first, the rest mostly
// to the second.
Odds share_out(const std::array<MoveCode, 4>& order, int n, float first) {
    Odds odds{};
    if (n == 0) return odds;
    odds[order[0]] = first;
    if (n == 1) {
        odds[order[0]] = 1.0f;
        return odds;
    }
    const float rest = 1.0f - first;
    odds[order[1]] = n == 2 ? rest : rest * second_when_missed;
    for (int i = 2; i < n; ++i) odds[order[i]] = rest * (1.0f - second_when_missed) / (n - 2);
    return odds;
}

// The chance that the chooser plays each move on the Board, as far as its ratings done and its
// guess tell: certain once the four ratings are done. None while neither tells anything.
std::optional<Odds> move_odds(RatingScheduler& scheduler, Board board) {
    const Rated rated = rated_so_far(scheduler, board);
    if (std::all_of(rated.begin(), rated.end(), [](const auto& r) { return r.has_value(); })) {
        TurnRatings ratings;
        for (MoveCode move = 0; move < 4; ++move) ratings[move] = *rated[move];
        Odds odds{};
        if (const std::int32_t best = best_move(ratings); best >= 0) odds[best] = 1.0f;
        return odds;
    }
    const std::optional<Guess> guess = scheduler.guess(board);
    if (!guess) return std::nullopt;
    std::array<MoveCode, 4> order;
    int n = 0;
    for (MoveCode move = 0; move < 4; ++move) {
        if (still_playable(rated, move) && (*guess)[move] > 0.0f) order[n++] = move;
    }
    std::stable_sort(order.begin(), order.begin() + n,
                     [&](MoveCode a, MoveCode b) { return (*guess)[a] > (*guess)[b]; });
    const float first = n > 1 ? guess_confidence((*guess)[order[0]], (*guess)[order[1]]) : 1.0f;
    return share_out(order, n, first);
}

// The odds on the current Board before its guess is done: a move already rated ranks by its
// rating, the others after them by the heuristic value of where they lead.
Odds first_odds(RatingScheduler& scheduler, Board board, TilePeek peek) {
    const Rated rated = rated_so_far(scheduler, board);
    struct Next {
        MoveCode move;
        int rank;
        float key;
    };
    std::array<Next, 4> next;
    int n = 0;
    for (MoveCode move = 0; move < 4; ++move) {
        const Board moved = apply_move(board, move);
        if (moved == board || !still_playable(rated, move)) continue;
        if (const std::optional<Rating>& r = rated[move]) {
            next[n++] = Next{move, 0, r->value};
        } else {
            next[n++] = Next{move, 1, board_heur(peek(moved, 0))};
        }
    }
    std::stable_sort(next.begin(), next.begin() + n, [](const Next& a, const Next& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.key > b.key;
    });
    std::array<MoveCode, 4> order;
    for (int i = 0; i < n; ++i) order[i] = next[i].move;
    return share_out(order, n, 0.5f);
}

}  // namespace

bool guesses_pay(const RatingScheduler& scheduler) {
    return scheduler.workers() >= 2 && search_settings().depth >= guess_depth + 2;
}

Plan plan_ahead(RatingScheduler& scheduler, Board board, TilePeek peek) {
    std::vector<Board> plan{board};
    const bool guessing = guesses_pay(scheduler);
    if (peek == nullptr) return Plan{plan, 1, false};

    // Best first: the Boards the game is likeliest to reach, by the odds of the choices that
    // lead there, the nearer first on a tie. A Board whose choice is neither known nor guessed
    // leads nowhere yet.
    struct Reach {
        Board board;
        float odds;
        int turns;          // after the current one
        std::size_t order;  // of reaching it: on a tie, the likelier move's Board first
        bool operator<(const Reach& o) const {
            if (odds != o.odds) return odds < o.odds;
            return turns != o.turns ? turns > o.turns : order > o.order;
        }
    };
    std::vector<Reach> open;
    std::size_t reached = 0;
    const auto expand = [&](Board from, float odds, int turns, const Odds& moves) {
        // The likelier moves first, so that a tie keeps their order.
        std::array<MoveCode, 4> order{0, 1, 2, 3};
        std::stable_sort(order.begin(), order.end(),
                         [&](MoveCode a, MoveCode b) { return moves[a] > moves[b]; });
        for (const MoveCode move : order) {
            if (moves[move] <= 0.0f) continue;
            const Board moved = apply_move(from, move);
            open.push_back(Reach{peek(moved, turns), odds * moves[move], turns + 1, reached++});
            std::push_heap(open.begin(), open.end());
        }
    };
    const std::optional<Odds> odds = guessing ? move_odds(scheduler, board) : std::nullopt;
    expand(board, 1.0f, 0, odds ? *odds : first_odds(scheduler, board, peek));
    const std::size_t queued = guessing ? guessed_plan_boards : plain_plan_boards;
    while (!open.empty() && plan.size() < kept_plan_boards) {
        std::pop_heap(open.begin(), open.end());
        const Reach r = open.back();
        open.pop_back();
        if (std::find(plan.begin(), plan.end(), r.board) != plan.end()) continue;
        plan.push_back(r.board);
        if (r.turns >= max_plan_turns) continue;
        if (const std::optional<Odds> next = move_odds(scheduler, r.board)) {
            expand(r.board, r.odds, r.turns, *next);
        }
    }
    return Plan{plan, std::min(queued, plan.size()), guessing};
}
