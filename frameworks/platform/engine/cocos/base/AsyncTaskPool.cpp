/*
 * Runs queued tasks in order on a single worker thread, through a lazily created singleton. Each
 * enqueued job runs its task on the worker, then posts the completion callback to the main thread
 * through the Director's scheduler. The queue, the busy flag and the stop flag are guarded by one
 * mutex. One condition variable wakes the worker and the other tells waitIdle that the queue has
 * drained.
 */
#include "base/AsyncTaskPool.h"

#include "base/Director.h"
#include "base/Scheduler.h"

namespace cocos2d {

namespace {
std::mutex s_instanceMutex;
AsyncTaskPool* s_instance = nullptr;
} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) {
        // Created under the mutex, so racing first calls build only one pool.
        s_instance = new AsyncTaskPool;
    }
    return s_instance;
}

void AsyncTaskPool::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    // Deleting runs the destructor, which joins the worker only after it has run every task still
    // queued.
    delete s_instance;
    s_instance = nullptr;
}

// The thread is the last member, so the mutex, condition variables, queue and flags exist before
// workerLoop starts using them.
AsyncTaskPool::AsyncTaskPool() : _worker([this] { workerLoop(); }) {}

AsyncTaskPool::~AsyncTaskPool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _worker.join();
}

void AsyncTaskPool::enqueue(TaskType type, TaskCallBack callback, void* callbackParam,
                            std::function<void()> task) {
    // Every kind of task shares the one I/O thread, so tasks run in the order they were queued.
    (void)type;
    // The Director (and its scheduler) exists before the worker can finish, so completions have a home.
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // The scheduler pointer is captured now, on the calling thread, rather than read from the
    // worker.
    auto job = [task = std::move(task), callback = std::move(callback), callbackParam, scheduler] {
        if (task) {
            task();
        }
        if (callback) {
            // The callback is copied into the posted function, so it outlives this job.
            scheduler->performFunctionInCocosThread([callback, callbackParam] { callback(callbackParam); });
        }
    };
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _tasks.push_back(std::move(job));
    }
    _wake.notify_one();
}

void AsyncTaskPool::enqueue(TaskType type, std::function<void()> task) {
    enqueue(type, nullptr, nullptr, std::move(task));
}

void AsyncTaskPool::waitIdle() {
    std::unique_lock<std::mutex> lock(_mutex);
    // The queue alone is not enough, because a popped job still running leaves it empty.
    _idle.wait(lock, [this] { return _tasks.empty() && !_busy; });
}

void AsyncTaskPool::workerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // An empty queue after waking can only mean stop was requested, so remaining tasks are
            // drained before exit.
            if (_tasks.empty()) {
                return; // stopping, nothing left
            }
            job = std::move(_tasks.front());
            _tasks.pop_front();
            // Busy is set under the same lock as the pop, so waitIdle never sees an empty queue
            // and not-busy while a job is pending.
            _busy = true;
        }
        job();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _busy = false;
        }
        // Waiters are notified after the lock is released, once per finished job.
        _idle.notify_all();
    }
}

} // namespace cocos2d
