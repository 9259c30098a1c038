#include "runtime/worker_thread.h"

#include <signal.h>
#include <sys/resource.h>

#include <system_error>

WorkerThread::WorkerThread(std::function<void()> body) : body_(std::move(body)) {
    // The signals that stop the program go to the thread that started the workers, whose waits
    // they cut short, not to a worker deep in a search, which may hold one back while the program
    // plays on (ThreadSanitizer runs a handler only at the thread's next call into the system).
    // A thread starts with the mask of the thread that creates it.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, s);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    pthread_attr_t attr;
    int error = ::pthread_attr_init(&attr);
    if (error == 0) error = ::pthread_attr_setstacksize(&attr, stack_size);
    if (error == 0) error = ::pthread_create(&thread_, &attr, run, this);
    ::pthread_attr_destroy(&attr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
}

WorkerThread::~WorkerThread() {
    ::pthread_join(thread_, nullptr);
}

void* WorkerThread::run(void* self) {
    static_cast<WorkerThread*>(self)->body_();
    return nullptr;
}

std::vector<std::unique_ptr<WorkerThread>> start_workers(unsigned count,
                                                         const std::function<void(unsigned)>& body,
                                                         void (*before_start)(unsigned)) {
    std::vector<std::unique_ptr<WorkerThread>> started;
    for (unsigned i = 0; i < count; ++i) {
        try {
            if (before_start != nullptr) before_start(i);
            started.push_back(std::make_unique<WorkerThread>([body, i] { body(i); }));
        } catch (const std::system_error&) {
            break;
        }
    }
    return started;
}

unsigned workers_that_fit(unsigned wanted) {
    constexpr rlim_t base = rlim_t{24} << 20;
    constexpr rlim_t per_worker = rlim_t{6} << 20;
    rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    const rlim_t room = limit.rlim_cur > base ? (limit.rlim_cur - base) / per_worker : 0;
    return room < wanted ? static_cast<unsigned>(room) : wanted;
}
