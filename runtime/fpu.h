// The floating-point environment that the search's arithmetic is defined in.
#pragma once

// Sets this thread's x87 unit to a 64-bit significand with round to nearest, ties to even, so
// that every long double operation rounds exactly once to the 80-bit format, and traps invalid
// operation, division by zero and overflow on the x87 unit and in SSE (MXCSR, round to nearest)
// alike. Touches only this thread's registers: called first at start-up and by every thread
// that searches.
void init_fpu();

// Installs, for the whole process, the handler that turns a floating-point trap into the
// unhandled-error report. Called once at start-up, before the first init_fpu.
void install_fpu_trap_report();
