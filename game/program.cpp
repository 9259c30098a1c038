#include "game/program.h"

#include <malloc.h>
#include <signal.h>

#include "board/eval.h"
#include "board/moves.h"
#include "runtime/console.h"
#include "runtime/failure.h"
#include "runtime/fpu.h"

void init_process() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // One allocator arena for every thread: each further arena reserves 64 MB of address space,
    // which a memory limit counts in full although the search uses a small part of it.
    ::mallopt(M_ARENA_MAX, 1);
    install_out_of_memory_report();
    install_fpu_trap_report();
    init_fpu();
}

int run_program(MoveChooser chooser) {
    init_process();
    build_move_tables();
    build_eval_tables();
    run_game(chooser);
    read_line();
    // Whatever is still buffered, and a failure that shows only at close, must not end in 0.
    close_output();
    return 0;
}
