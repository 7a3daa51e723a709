/*
 * Starts a joinable pthread with the requested stack, gives it the job and blocks until it ends; a
 * failing setup call returns the system's text.
 */
#include "platform/config_thread.h"

#include <pthread.h>

#include <cstring>

namespace tavrine::platform {

namespace {
void* run_job(void* job) {
    (*static_cast<const std::function<void()>*>(job))();
    return nullptr;
}
}  // namespace

Status run_on_own_thread(std::size_t stack_size, const std::function<void()>& job) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) return Error{std::strerror(rc)};
    int rc = pthread_attr_setstacksize(&attr, stack_size);
    pthread_t thread{};
    // The job is passed by address, uncopied: the join below keeps the caller's object alive until
    // the thread ends.
    if (rc == 0) rc = pthread_create(&thread, &attr, run_job, const_cast<std::function<void()>*>(&job));
    pthread_attr_destroy(&attr);
    if (rc != 0) return Error{std::strerror(rc)};
    pthread_join(thread, nullptr);
    return {};
}

}  // namespace tavrine::platform
