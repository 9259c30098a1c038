// The floating-point environment that the search's arithmetic is defined in.
#pragma once

// Sets this thread's floating-point unit to round to nearest, ties to even, with traps for
// invalid operation, division by zero and overflow where the CPU can trap: on x86-64 in SSE
// (MXCSR); in WebAssembly, which has no other mode and no traps, nothing; elsewhere through
// <fenv.h>, with the traps where the core implements them (many do not, and then run without
// traps). Touches only this thread's registers: called first at start-up
// and by every thread that searches.
void init_fpu();

// Whether this thread's unit traps the three exceptions (after init_fpu).
bool fpu_traps_enabled();

// Installs, for the whole process, the handler that turns a floating-point trap into the
// unhandled-error report. Called once at start-up, before the first init_fpu.
void install_fpu_trap_report();
