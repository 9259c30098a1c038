// Sets up the process as tilemind does, writes two lines, then fails on purpose in the way its
// arguments name, so that the tests see the report of failures that the game itself never
// reaches (or reaches only after minutes):
//   invalid|zero|overflow  sse  [thread]   a floating-point trap in double arithmetic
//   grow [thread]                               a ScoreCache grown until the heap gives out
//   huge                                        one allocation larger than any address space
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
#include <thread>

#include "runtime/console.h"
#include "runtime/fpu.h"
#include "game/program.h"
#include "search/score_cache.h"

namespace {

volatile double sse_zero = 0.0;
volatile double sse_one = 1.0;
volatile double sse_max = DBL_MAX;

volatile double sse_sink;

void trap(std::string_view what) {
    if (what == "invalid") sse_sink = sse_zero / sse_zero;
    if (what == "zero") sse_sink = sse_one / sse_zero;
    if (what == "overflow") sse_sink = sse_max * sse_max;
}

void grow() {
    ScoreCache cache;
    for (Board b = 1;; ++b) cache.put(b, 0.5f);
}

void* volatile huge_sink;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string_view what = argv[1];
    const bool in_thread = std::string_view(argv[argc - 1]) == "thread";

    init_process();
    write_line("before the failure");
    write_line("still buffered");

    if (what == "grow") {
        if (in_thread) {
            std::thread(grow).join();
        } else {
            grow();
        }
    } else if (what == "huge") {
        huge_sink = ::operator new (std::size_t{1} << 62);
    } else if (argc >= 3) {
        if (in_thread) {
            // A worker sets up its own unit, as the search's threads do.
            std::thread([&] {
                init_fpu();
                trap(what);
            }).join();
        } else {
            trap(what);
        }
    }
    write_line("no failure");
    return 3;
}
