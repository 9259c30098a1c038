// tilemind: plays the sliding-tile merging game by itself and shows its reasoning.
#include "board/eval.h"
#include "board/moves.h"
#include "game/console.h"
#include "game/fpu.h"
#include "game/game.h"

namespace {

// Until the search lands: the first move that changes the Board.
std::int32_t first_legal_move(Board b) {
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(b, code) != b) return code;
    }
    return -1;
}

}  // namespace

int main() {
    init_fpu();
    build_move_tables();
    build_eval_tables();
    run_game(first_legal_move);
    read_line();
    flush_output();
    return 0;
}
