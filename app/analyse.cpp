#include "app/analyse.h"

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
    write_line(best < 0 ? std::string("No move changes the Board")
                        : "Best move: " + std::string(move_name(best)));
}

std::string analyse_boards(const std::vector<std::optional<Board>>& boards, bool json) {
    bool first = true;
    const auto analyse = [&](Board b) {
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
            const BoardText b = parse_board(line);
            if (!b.ok) return where + ": " + b.error;
            analyse(b.board);
        }
    }
    return "";
}

std::string analyse_command(const CommandLine& c) {
    return analyse_boards(c.boards, c.json);
}
