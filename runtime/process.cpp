#include "runtime/process.h"

#include <malloc.h>
#include <signal.h>

#include "runtime/failure.h"
#include "runtime/fpu.h"

void init_process() {
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    // One allocator arena for every thread: each further arena reserves 64 MB of address space,
    // which a memory limit counts in full although the search uses a small part of it.
#if !defined(__EMSCRIPTEN__)  // WebAssembly has one heap and no arenas
    ::mallopt(M_ARENA_MAX, 1);
#endif
    install_out_of_memory_report();
    install_fpu_trap_report();
    init_fpu();
}
