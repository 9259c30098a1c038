// tilemind: plays the sliding-tile merging game by itself and shows its reasoning.
#include "board/moves.h"
#include "game/program.h"

namespace {

// Until the search lands: the first move that changes the Board.
std::int32_t first_legal_move(Board b) {
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(b, code) != b) return code;
    }
    return -1;
}

}  // namespace

int main() { return run_program(first_legal_move); }
