// Sets up the process as tilemind does, writes two lines, then fails on purpose in the way its
// arguments name, so that the tests see the report of failures that the game itself never
// reaches (or reaches only after minutes):
//   invalid|zero|overflow  sse  [thread]   a floating-point trap in double arithmetic
//   grow [thread]                               a ScoreCache grown until the heap gives out
//   huge                                        one allocation larger than any address space
//   worker N                                    a worker thread takes N MiB, then no failure
//   blocked                                     another thread traps while the main thread
//                                                waits to write into a full pipe, whose reader
//                                                then leaves
//   writing huge|zero                            the main thread writes numbered lines while
//                                                another thread fails: allocation or trap
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/console.h"
#include "runtime/fpu.h"
#include "runtime/process.h"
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

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Both threads fail, the main thread while the other one's report waits for its write.
void fail_while_blocked() {
    int p[2];
    if (::pipe(p) != 0) return;
    set_output_fd(p[1]);
    std::atomic<int> lines{0};
    std::atomic<bool> failing{false};
    std::thread([&] {
        init_fpu();
        // The pipe holds 64 KiB: by now the main thread waits for room in it.
        while (lines.load() < 600) {
        }
        sleep_ms(100);
        failing.store(true);
        trap("zero");
    }).detach();
    std::thread([&] {
        while (!failing.load()) {
        }
        sleep_ms(200);
        ::close(p[0]);
    }).detach();
    // Threads that wait for each other end in SIGALRM rather than a hang.
    ::alarm(10);
    const std::string filler(80, '-');
    for (std::int32_t i = 0;; ++i) {
        write_line(format_text("line %d ", {i}) + filler);
        lines.store(i);
    }
}

// Fails in another thread once the main thread is well into writing lines.
void fail_while_writing(bool allocation) {
    std::atomic<int> lines{0};
    std::thread([&] {
        init_fpu();
        while (lines.load() < 2000) {
        }
        if (allocation) {
            huge_sink = ::operator new (std::size_t{1} << 62);
        } else {
            trap("zero");
        }
    }).detach();
    const std::string filler(80, '-');
    for (std::int32_t i = 0; i < 10000000; ++i) {
        write_line(format_text("line %d ", {i}) + filler);
        lines.store(i);
    }
}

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
    } else if (what == "worker" && argc >= 3) {
        const std::size_t bytes = std::size_t{std::stoul(argv[2])} << 20;
        std::thread([&] {
            char* block = new char[bytes];
            for (std::size_t i = 0; i < bytes; i += 4096) block[i] = 1;
            huge_sink = block;
        }).join();
        delete[] static_cast<char*>(huge_sink);
    } else if (what == "blocked") {
        fail_while_blocked();
    } else if (what == "writing" && argc >= 3) {
        fail_while_writing(std::string_view(argv[2]) == "huge");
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
