#include "game/program.h"

#include <signal.h>

#include "board/eval.h"
#include "board/moves.h"
#include "runtime/console.h"
#include "runtime/failure.h"
#include "runtime/fpu.h"

void init_process() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    install_out_of_memory_report();
    install_fpu_trap_report();
    init_fpu();
}

int run_program(MoveChooser chooser, LookAhead ahead) {
    init_process();
    build_move_tables();
    build_eval_tables();
    run_game(chooser, ahead);
    read_line();
    // Whatever is still buffered, and a failure that shows only at close, must not end in 0.
    close_output();
    return 0;
}
