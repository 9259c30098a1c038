// The process set-up that every failure depends on, done once before anything else runs.
#pragma once

// A closed pipe or a file-size limit is a failed write rather than a silent death, an
// allocation failure and a floating-point trap end in the unhandled-error report, the
// floating-point unit runs with its precision, rounding and traps, and all threads share one
// allocator arena.
void init_process();
