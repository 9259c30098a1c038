// tilemind with a chooser that plays the first legal move: the whole program, start-up to exit,
// in a fraction of a second, for the end-to-end tests that need a game to finish.
#include "app/program.h"
#include "board/moves.h"

namespace {

std::int32_t first_legal_move(Board b) {
    for (MoveCode code = 0; code < 4; ++code) {
        if (apply_move(b, code) != b) return code;
    }
    return -1;
}

}  // namespace

int main() {
    return run_program(first_legal_move);
}
