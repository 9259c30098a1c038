// WorkerThread: a thread with a small stack of its own, for the search's workers.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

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
