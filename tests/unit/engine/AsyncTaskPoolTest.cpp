/*
 * Checks that IO tasks run by AsyncTaskPool finish with their completions called on the main
 * thread, in the order they were queued. Each worker task reads a file through FileUtils while the
 * main thread keeps purging the FileUtils cache. Completions are delivered only while
 * Director::mainLoop runs, so the test drives that loop until every completion has arrived.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "TestDir.h"
#include "base/AsyncTaskPool.h"
#include "base/Director.h"
#include "platform/FileUtils.h"

using namespace cocos2d;

TEST(AsyncTaskPoolThreadedTest, FilesReadOnTheIoThreadCompleteOnTheMainThreadInOrder) {
    TestDir temp;
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> savedPaths = files->getSearchPaths();
    constexpr int kFiles = 20;
    for (int i = 0; i < kFiles; ++i) {
        // File f<i> holds i bytes, so each size read back names its own index; f0 is empty and
        // must read as 0.
        std::ofstream(temp.path() + "/f" + std::to_string(i)) << std::string(static_cast<size_t>(i), 'x');
    }
    // Added at the front so the bare names "f<i>" resolve into the temporary folder; the earlier
    // paths come back at the end.
    files->addSearchPath(temp.path(), true);

    const std::thread::id mainThread = std::this_thread::get_id();
    // -1 marks a task that never stored a size.
    std::vector<ssize_t> sizes(kFiles, -1);
    std::vector<int> completed;
    bool offMainThread = false;
    for (int i = 0; i < kFiles; ++i) {
        AsyncTaskPool::getInstance()->enqueue(
            AsyncTaskPool::TaskType::TASK_IO,
            [&, i](void*) {
                offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
                completed.push_back(i);
            },
            nullptr,
            [&, i] {
                // Lookups from the worker while the main thread keeps changing the cache below.
                ssize_t size = 0;
                unsigned char* data = files->getFileData("f" + std::to_string(i), "rb", &size);
                std::free(data);
                sizes[static_cast<size_t>(i)] = size;
            });
    }
    // Each pass purges the cache so it races the workers' lookups, then runs one main loop so
    // queued completions get delivered.
    while (completed.size() < static_cast<size_t>(kFiles)) {
        files->purgeCachedEntries();
        Director::getInstance()->mainLoop();
        std::this_thread::yield();
    }
    AsyncTaskPool::getInstance()->waitIdle();
    files->setSearchPaths(savedPaths);

    EXPECT_FALSE(offMainThread);
    for (int i = 0; i < kFiles; ++i) {
        // The completion order must equal the enqueue order.
        EXPECT_EQ(completed[static_cast<size_t>(i)], i);
        EXPECT_EQ(sizes[static_cast<size_t>(i)], i);
    }
}
