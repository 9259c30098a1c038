// WorkerThread: a thread with a small stack of its own, for the search's workers and the games
// played at once; how many fit an address-space limit, and as many started as the system lets.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The default stack of a thread is as large as the main thread's limit (often 8 MiB) and is
// taken from the address space up front; a search needs a few KiB, so a machine with many CPUs
// would reserve far more than the program uses. Starting throws std::system_error when the
// system refuses, as std::thread does.
class WorkerThread {
  public:
    static constexpr std::size_t stack_size = std::size_t{1} << 20;

    explicit WorkerThread(std::function<void()> body);
    ~WorkerThread();  // joins
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

  private:
    static void* run(void* self);

    std::function<void()> body_;
    pthread_t thread_;
};

// The workers, of `wanted`, that an address-space limit leaves room for: a worker's stack and
// what it works with (a search's memo and cache) take a few MiB at most, the rest of the
// program much less than the base allowed. The caller does the work itself, with the same
// results, when none fits.
unsigned workers_that_fit(unsigned wanted);

// Starts up to `count` threads, the i-th running body(i), and stops at the first one that the
// system refuses: fewer threads, none at worst, never an error. The caller does the work itself
// when none started. `before_start`, for the tests, runs before each start and may throw
// std::system_error as a refused start does.
std::vector<std::unique_ptr<WorkerThread>> start_workers(unsigned count,
                                                         const std::function<void(unsigned)>& body,
                                                         void (*before_start)(unsigned) = nullptr);
