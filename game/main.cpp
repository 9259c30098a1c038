// tilemind: plays the sliding-tile merging game by itself and shows its reasoning.
#include "game/program.h"
#include "search/choose.h"

int main() {
    return run_program(choose_move, rate_ahead);
}
