#include "runtime/worker_thread.h"

#include <system_error>

WorkerThread::WorkerThread(std::function<void()> body) : body_(std::move(body)) {
    pthread_attr_t attr;
    int error = ::pthread_attr_init(&attr);
    if (error == 0) error = ::pthread_attr_setstacksize(&attr, stack_size);
    if (error == 0) error = ::pthread_create(&thread_, &attr, run, this);
    ::pthread_attr_destroy(&attr);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_create");
}

WorkerThread::~WorkerThread() {
    ::pthread_join(thread_, nullptr);
}

void* WorkerThread::run(void* self) {
    static_cast<WorkerThread*>(self)->body_();
    return nullptr;
}
