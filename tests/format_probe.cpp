// Writes a few numbers through the console facility, for the tests that run it under a chosen
// locale: the decimal separator is read from the environment of the process.
#include "runtime/console.h"

int main() {
    write_line(format_text("%f|%.0f|%d", {491947.65625f, 2.5, 16384}));
    flush_output();
    return 0;
}
