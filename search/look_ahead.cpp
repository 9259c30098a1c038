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

// How often a guess or a foresight names the chooser's move, by how far its best value is
// ahead of the second as a share of the best, and how often the second is the move when it
// misses: measured over the standard game, a tenth of its turns in each step.
struct Confidence {
    struct Step {
        float gap;
        float right;
    };
    std::array<Step, 9> steps;
    float beyond;  // past the last step
    float second_when_missed;

    float of(float best, float second) const {
        const float gap = best > 0.0f ? (best - second) / best : 1.0f;
        for (const Step& s : steps) {
            if (gap < s.gap) return s.right;
        }
        return beyond;
    }
};

// The guess 2 levels deep: right 70.0% of the time.
constexpr Confidence two_level_guess_confidence{{{{0.0035f, 0.48f},
                                                  {0.0076f, 0.52f},
                                                  {0.0126f, 0.59f},
                                                  {0.0187f, 0.62f},
                                                  {0.0259f, 0.65f},
                                                  {0.0350f, 0.73f},
                                                  {0.0481f, 0.82f},
                                                  {0.0669f, 0.78f},
                                                  {0.1007f, 0.86f}}},
                                                0.939f,
                                                0.78f};
// The guess 3 levels deep: right 78.9% of the time.
constexpr Confidence three_level_guess_confidence{{{{0.0026f, 0.53f},
                                                    {0.0057f, 0.58f},
                                                    {0.0095f, 0.71f},
                                                    {0.0141f, 0.75f},
                                                    {0.0200f, 0.80f},
                                                    {0.0277f, 0.85f},
                                                    {0.0375f, 0.88f},
                                                    {0.0539f, 0.90f},
                                                    {0.0845f, 0.92f}}},
                                                  0.977f,
                                                  0.83f};

// The table of the guesses that the scheduler's workers make.
const Confidence& guess_confidence(const RatingScheduler& scheduler) {
    return guess_depth(scheduler.workers()) == 2 ? two_level_guess_confidence
                                                 : three_level_guess_confidence;
}

// The foresight of the chooser's rating on the turn before: right 81.9% of the time.
constexpr Confidence foresight_confidence{{{{0.0025f, 0.51f},
                                            {0.0054f, 0.58f},
                                            {0.0088f, 0.70f},
                                            {0.0130f, 0.78f},
                                            {0.0176f, 0.85f},
                                            {0.0240f, 0.89f},
                                            {0.0325f, 0.93f},
                                            {0.0452f, 0.97f},
                                            {0.0689f, 0.98f}}},
                                          0.995f,
                                          0.87f};

using Odds = std::array<float, 4>;

// Shares the odds out over the moves in the order given: `first` to the first, the rest mostly
// to the second.
Odds share_out(const std::array<MoveCode, 4>& order, int n, float first, float second) {
    Odds odds{};
    if (n == 0) return odds;
    odds[order[0]] = first;
    if (n == 1) {
        odds[order[0]] = 1.0f;
        return odds;
    }
    const float rest = 1.0f - first;
    odds[order[1]] = n == 2 ? rest : rest * second;
    for (int i = 2; i < n; ++i) odds[order[i]] = rest * (1.0f - second) / (n - 2);
    return odds;
}

// The odds of the moves still playable, ranked by the values of a guess or a foresight.
Odds ranked_odds(const Rated& rated, const Guess& values, const Confidence& confidence) {
    std::array<MoveCode, 4> order;
    int n = 0;
    for (MoveCode move = 0; move < 4; ++move) {
        if (still_playable(rated, move) && values[move] > 0.0f) order[n++] = move;
    }
    std::stable_sort(order.begin(), order.begin() + n,
                     [&](MoveCode a, MoveCode b) { return values[a] > values[b]; });
    const float first = n > 1 ? confidence.of(values[order[0]], values[order[1]]) : 1.0f;
    return share_out(order, n, first, confidence.second_when_missed);
}

// The chance that the chooser plays each move on the Board, as far as its ratings done, the
// foresight of a rating on the turn before, or its guess tell: certain once the four ratings
// are done. None while none tells anything.
std::optional<Odds> move_odds(RatingScheduler& scheduler, Board board) {
    const Rated rated = rated_so_far(scheduler, board);
    if (std::all_of(rated.begin(), rated.end(), [](const auto& r) { return r.has_value(); })) {
        TurnRatings ratings;
        for (MoveCode move = 0; move < 4; ++move) ratings[move] = *rated[move];
        Odds odds{};
        if (const std::int32_t best = best_move(ratings); best >= 0) odds[best] = 1.0f;
        return odds;
    }
    if (const std::optional<Guess> foreseen = scheduler.foreseen(board)) {
        return ranked_odds(rated, *foreseen, foresight_confidence);
    }
    if (const std::optional<Guess> guess = scheduler.guess(board)) {
        return ranked_odds(rated, *guess, guess_confidence(scheduler));
    }
    return std::nullopt;
}

// The odds on the current Board before its foresight or guess is known: a move already rated ranks
// by its rating, the others after them by the heuristic value of where they lead.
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
    return share_out(order, n, 0.5f, guess_confidence(scheduler).second_when_missed);
}

}  // namespace

bool guesses_pay(const RatingScheduler& scheduler) {
    return scheduler.workers() >= 2 &&
           search_settings().depth >= guess_depth(scheduler.workers()) + 2;
}

Plan plan_ahead(RatingScheduler& scheduler, Board board, TilePeek peek) {
    std::vector<Board> plan{board};
    const bool guessing = guesses_pay(scheduler);
    if (peek == nullptr) return Plan{plan, 1, false, {}};
    // The Boards a planned Board's moves lead to on the turn after it: its ratings foresee them.
    std::vector<std::array<Board, 4>> next;
    const auto add_next = [&](Board from, int turns) {
        std::array<Board, 4> to{};
        for (MoveCode move = 0; move < 4; ++move) {
            const Board moved = apply_move(from, move);
            if (moved != from) to[move] = peek(moved, turns);
        }
        next.push_back(to);
    };
    add_next(board, 0);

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
        add_next(r.board, r.turns);
        if (r.turns >= max_plan_turns) continue;
        if (const std::optional<Odds> next = move_odds(scheduler, r.board)) {
            expand(r.board, r.odds, r.turns, *next);
        }
    }
    return Plan{plan, std::min(queued, plan.size()), guessing, next};
}
