// Detached threads on both systems, through POSIX threads (MinGW's winpthreads on Windows).
#include "os_thread.h"

#include <pthread.h>

#include <memory>
#include <system_error>
#include <utility>

namespace os {

namespace {

// An exception that leaves body ends the program, as on a std::thread.
void* runDetached(void* body) noexcept {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return nullptr;
}

} // namespace

void startDetachedThread(std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        if (error == 0) error = pthread_create(&thread, &attributes, runDetached, owned.get());
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a thread");
    owned.release(); // the thread's now
}

} // namespace os
