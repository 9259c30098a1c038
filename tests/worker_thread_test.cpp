// Worker threads: what a thread started by start_workers inherits from the one that starts it.
#include "runtime/worker_thread.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

// The signals that stop the program reach the thread that started the workers, never a worker;
// the starting thread's own mask stays as it was.
TEST(WorkerThreads, LeaveTheStopSignalsToTheThreadThatStartedThem) {
    std::atomic<int> blocked_in_worker{-1};
    {
        const auto workers = start_workers(1, [&](unsigned) {
            sigset_t mask;
            ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
            int blocked = 0;
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) blocked += sigismember(&mask, s);
            blocked_in_worker = blocked;
        });
        ASSERT_EQ(workers.size(), 1u);
    }
    EXPECT_EQ(blocked_in_worker, 4);
    sigset_t mine;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mine);
    EXPECT_FALSE(sigismember(&mine, SIGINT));
    EXPECT_FALSE(sigismember(&mine, SIGTERM));
}
