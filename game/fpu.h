// The floating-point environment that the search's arithmetic is defined in.
#pragma once

// Sets the x87 unit to a 64-bit significand with round to nearest, ties to even, so that every
// long double operation rounds exactly once to the 80-bit format. Called first at start-up and
// by every thread that searches.
void init_fpu();
