#pragma once

#include <functional>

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
};

} // namespace cocos2d
