#include "game/program.h"

#include "board/eval.h"
#include "board/moves.h"
#include "game/console.h"
#include "game/fpu.h"

int run_program(MoveChooser chooser) {
    init_fpu();
    build_move_tables();
    build_eval_tables();
    run_game(chooser);
    read_line();
    flush_output();
    return 0;
}
