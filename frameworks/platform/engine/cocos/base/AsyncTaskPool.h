#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace cocos2d {

// Runs tasks on a worker thread; each completion callback runs on the main thread afterwards.
class AsyncTaskPool {
public:
    enum class TaskType { TASK_IO, TASK_NETWORK, TASK_OTHER };
    using TaskCallBack = std::function<void(void*)>;

    static AsyncTaskPool* getInstance();
    static void destroyInstance();

    void enqueue(TaskType type, TaskCallBack callback, void* callbackParam, std::function<void()> task);
    void enqueue(TaskType type, std::function<void()> task);
    // Waits until every queued task has run (completions still go through the main thread).
    void waitIdle();

private:
    AsyncTaskPool();
    ~AsyncTaskPool();
    void workerLoop();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _tasks;
    bool _busy = false;
    bool _stop = false;
    std::thread _worker;
};

} // namespace cocos2d
