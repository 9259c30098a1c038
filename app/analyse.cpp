/*
 * Rates Boards and writes each result through write_line. analyse_command passes the parsed Boards
 * to analyse_boards, which uses a given Board as it is, reads lines of standard input for an empty
 * one, and sends both kinds to analyse_board. Results are written as the Boards are met, so an
 * error returned later leaves the earlier results in place.
 */
#include "app/analyse.h"

#include <string_view>

#include "board/board_text.h"
#include "game/json_trace.h"
#include "runtime/console.h"
#include "runtime/line_input.h"
#include "search/choose.h"

void analyse_board(Board board, bool json) {
    if (json) {
        TurnRatings ratings;
        const std::int32_t best = rate_board(board, ratings);
        write_line(json_analysis(board, ratings, best));
        return;
    }
    const std::int32_t best = choose_move(board);
    // A negative index stands for no move, so it is tested before move_name is given the index.
    write_line(best < 0 ? std::string("No move changes the Board")
                        : "Best move: " + std::string(move_name(best)));
}

std::string analyse_boards(const std::vector<std::optional<Board>>& boards, bool json) {
    bool first = true;
    const auto analyse = [&](Board b) {
        // `first` is shared by both kinds of Board, so the empty line also separates a given Board
        // from one read from input.
        if (!first && !json) write_line("");
        first = false;
        analyse_board(b, json);
    };
    for (const std::optional<Board>& given : boards) {
        if (given) {
            analyse(*given);
            continue;
        }
        LineInput input(0, max_input_line);
        std::string line;
        for (long number = 1;; ++number) {
            const LineStatus status = input.next(line);
            if (status == LineStatus::end) break;
            const std::string where = "analyse: standard input line " + std::to_string(number);
            if (status == LineStatus::too_long) {
                return where + ": longer than " + std::to_string(max_input_line) + " bytes";
            }
            // As for any line-oriented tool: a byte-order mark that the input starts with and a
            // line of blanks are skipped, while the numbers stay those of the input's lines.
            std::string_view text = line;
            // Removed before the blank test, so a first line of just the mark is skipped too.
            if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
            if (text.find_first_not_of(" \t") == std::string_view::npos) continue;
            const BoardText b = parse_board(text);
            if (!b.ok) return where + ": " + b.error;
            analyse(b.board);
        }
    }
    return "";
}

std::string analyse_command(const CommandLine& c) {
    return analyse_boards(c.boards, c.json);
}
