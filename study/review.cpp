#include "study/review.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "board/board_text.h"
#include "game/json_trace.h"
#include "runtime/console.h"
#include "runtime/plain_number.h"
#include "runtime/progress_line.h"
#include "search/choose.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string left(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string chooser_text(Chooser by) {
    return by == Chooser::engine ? "engine" : "person";
}

std::string move_text(std::int32_t move) {
    return move >= 0 ? std::string(move_name(move)) : "-";
}

std::string json_move(std::int32_t move) {
    if (move < 0) return "null";
    std::string quoted(1, '"');
    quoted += move_name(move);
    return quoted + '"';
}

// A share as the text shows it: a percentage with the locale's separator.
std::string percent_text(double share, int decimals) {
    return format_fixed(100 * share, decimals) + "%";
}

// A share in JSON: nine decimals, enough for the loss of one float step of a large rating.
std::string json_share(double share) {
    return plain_fixed(share, 9);
}

std::string progress_text(std::size_t done, std::size_t count, double elapsed) {
    std::string text = plain_uint(done) + " of " + plain_uint(count) + " turns rated";
    if (done == 0) return text + ", " + duration_text(elapsed) + " so far";
    return text + ", about " +
           duration_text(elapsed * static_cast<double>(count - done) / static_cast<double>(done)) +
           " left";
}

}  // namespace

double move_loss(const TurnRatings& ratings, MoveCode move) {
    const std::int32_t best = best_move(ratings);
    if (best < 0) return 0;
    const double best_rating = ratings[static_cast<std::size_t>(best)].value;
    const double rating = ratings[static_cast<std::size_t>(move)].value;
    if (rating >= best_rating) return 0;
    return (best_rating - rating) / best_rating;
}

std::vector<TurnRatings> rate_turns(const Record& record, bool progress) {
    std::vector<TurnRatings> ratings(record.turns.size());
    std::vector<Board> missing;
    std::vector<std::size_t> missing_turns;
    for (std::size_t i = 0; i < record.turns.size(); ++i) {
        const RecordTurn& t = record.turns[i];
        if (t.ratings) {
            ratings[i] = *t.ratings;
        } else {
            missing.push_back(t.before.board);
            missing_turns.push_back(i);
        }
    }
    if (missing.empty()) return ratings;
    std::vector<TurnRatings> computed(missing.size());
    ProgressLine line;
    const Clock::time_point start = Clock::now();
    Clock::time_point shown = start;
    const auto show = [&](std::size_t done) {
        shown = Clock::now();
        line.show(progress_text(done, missing.size(),
                                std::chrono::duration<double>(shown - start).count()));
    };
    if (progress) show(0);
    rate_boards(missing, computed, [&](std::size_t done) {
        if (progress && done < missing.size() &&
            Clock::now() - shown >= std::chrono::milliseconds(200)) {
            show(done);
        }
    });
    line.clear();
    for (std::size_t k = 0; k < missing.size(); ++k) ratings[missing_turns[k]] = computed[k];
    return ratings;
}

Review review_game(const Record& record, const std::vector<TurnRatings>& ratings) {
    Review review;
    review.seed = record.seed;
    for (std::size_t i = 0; i < record.turns.size(); ++i) {
        const RecordTurn& t = record.turns[i];
        const TurnRatings& r = ratings[i];
        TurnReview turn;
        turn.turn = t.before.moves + 1;
        turn.move = t.move;
        turn.by = t.by;
        turn.best = best_move(r);
        turn.move_rating = r[static_cast<std::size_t>(t.move)].value;
        if (turn.best >= 0) turn.best_rating = r[static_cast<std::size_t>(turn.best)].value;
        turn.loss = move_loss(r, t.move);
        turn.computed = !t.ratings;
        review.best_moves += turn.loss == 0 ? 1 : 0;
        review.computed += turn.computed ? 1 : 0;
        review.turns.push_back(turn);
    }
    std::vector<std::size_t> lost;
    for (std::size_t i = 0; i < review.turns.size(); ++i) {
        if (review.turns[i].loss > 0) lost.push_back(i);
    }
    // Stable: of equal losses the earlier turn comes first.
    std::stable_sort(lost.begin(), lost.end(), [&](std::size_t a, std::size_t b) {
        return review.turns[a].loss > review.turns[b].loss;
    });
    if (lost.size() > largest_losses_kept) lost.resize(largest_losses_kept);
    review.largest_losses = std::move(lost);
    return review;
}

GameFigures review_figures(const Record& record, const std::vector<TurnRatings>& ratings) {
    const auto whole = [](const Position& p) { return std::llround(shown_score(p)); };
    GameFigures game;
    game.seed = record.seed;
    for (std::size_t i = 0; i < record.turns.size(); ++i) {
        const Position& p = record.turns[i].before;
        TurnFigures f;
        f.turn = p.moves + 1;
        f.score = whole(p);
        f.highest_tile = std::int32_t{1} << max_rank(p.board);
        for (const Rating& r : ratings[i]) {
            f.moves_tried += static_cast<std::uint64_t>(r.moves_tried);
            f.slowest_ms = std::max(f.slowest_ms, r.ms);
        }
        game.turns.push_back(f);
    }
    game.final_score = whole(record.last);
    game.highest_tile = std::int32_t{1} << max_rank(record.last.board);
    game.stopped = record.stopped.value_or(true);
    return game;
}

std::string review_heads() {
    return right("turn", 6) + "  " + left("move", 5) + "  " + left("by", 6) + "  " +
           right("rating", 12) + "  " + left("best", 5) + "  " + right("best rating", 12) + "  " +
           right("loss", 9);
}

std::string review_turn_line(const TurnReview& t) {
    return right(plain_int(t.turn), 6) + "  " + left(move_text(t.move), 5) + "  " +
           left(chooser_text(t.by), 6) + "  " + right(format_fixed(t.move_rating, 2), 12) + "  " +
           left(move_text(t.best), 5) + "  " +
           right(t.best >= 0 ? format_fixed(t.best_rating, 2) : "-", 12) + "  " +
           right(percent_text(t.loss, 4), 9);
}

std::vector<std::string> review_summary_lines(const Review& review) {
    const auto figure = [](const std::string& name, const std::string& value) {
        return left(name, 20) + value;
    };
    const std::size_t turns = review.turns.size();
    std::vector<std::string> lines;
    lines.push_back(figure("turns", plain_uint(turns)));
    std::string best = plain_uint(review.best_moves) + " of " + plain_uint(turns);
    if (turns > 0) {
        best +=
            " (" +
            percent_text(static_cast<double>(review.best_moves) / static_cast<double>(turns), 2) +
            ")";
    }
    lines.push_back(figure("best moves", best));
    lines.push_back(figure("ratings computed",
                           plain_uint(review.computed) + " of " + plain_uint(turns) + " turns"));
    if (review.largest_losses.empty()) lines.push_back(figure("largest losses", "none"));
    for (std::size_t k = 0; k < review.largest_losses.size(); ++k) {
        const TurnReview& t = review.turns[review.largest_losses[k]];
        lines.push_back(figure(k == 0 ? "largest losses" : "",
                               percent_text(t.loss, 4) + " at turn " + plain_int(t.turn) + " (" +
                                   move_text(t.move) + ", best " + move_text(t.best) + ")"));
    }
    return lines;
}

std::string review_turn_json(const TurnReview& t) {
    return "{\"turn\":" + plain_int(t.turn) + ",\"move\":" + json_move(t.move) + ",\"by\":\"" +
           chooser_text(t.by) + "\",\"best\":" + json_move(t.best) +
           ",\"move_rating\":" + json_number(t.move_rating) +
           ",\"best_rating\":" + (t.best >= 0 ? json_number(t.best_rating) : "null") +
           ",\"loss\":" + json_share(t.loss) + ",\"computed\":" + (t.computed ? "true" : "false") +
           "}";
}

std::string review_summary_json(const Review& review) {
    const std::size_t turns = review.turns.size();
    std::string s =
        "{\"summary\":{\"seed\":" + plain_uint(review.seed) + ",\"turns\":" + plain_uint(turns) +
        ",\"best_moves\":" + plain_uint(review.best_moves) + ",\"best_share\":" +
        (turns > 0 ? json_share(static_cast<double>(review.best_moves) / static_cast<double>(turns))
                   : "null") +
        ",\"computed\":" + plain_uint(review.computed) + ",\"largest_losses\":[";
    for (std::size_t k = 0; k < review.largest_losses.size(); ++k) {
        const TurnReview& t = review.turns[review.largest_losses[k]];
        if (k > 0) s += ',';
        s += "{\"turn\":" + plain_int(t.turn) + ",\"move\":" + json_move(t.move) +
             ",\"best\":" + json_move(t.best) + ",\"loss\":" + json_share(t.loss) + "}";
    }
    return s + "]}}";
}
