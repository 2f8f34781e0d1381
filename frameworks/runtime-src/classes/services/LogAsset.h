#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// The scripts' JSON log files. The main thread only copies each text into a queue; one writer thread
// at a time appends the queued entries to the file of the minute in which it handles them
// ("<root>/log/<date>/<hour>-<minute>/data.log"). Entries that the writer finds queued for the same
// minute go to the file in one rewrite, with the same bytes as writing them one by one.
class LogAsset {
  public:
    // The one instance, made on first use and never destroyed. Its first use also arranges that
    // entries still queued when the process exits are written first (see flush).
    static LogAsset* getInstance();

    // Sets the root folder, whether entries are taken and whether files are indented. Entries already
    // queued are written with the root and indentation that hold when the writer takes them.
    void init(const std::string& root, bool enabled, bool pretty);
    // Queues one entry when logging is on, and starts the writer when none runs.
    void logData(const std::string& text, bool withTime);

    // Waits until every queued entry is written, at most for the bound, and gives how many were not
    // (0 when all were). Called at exit with kExitWait, which says on the error output how many the
    // exit leaves unwritten.
    size_t flush(std::chrono::milliseconds bound);
    static constexpr std::chrono::milliseconds kExitWait{10000};
    // How long a writer that found the queue empty waits for more before it ends: a burst of
    // entries then costs one thread, not one for each time the writer catches up.
    static constexpr std::chrono::milliseconds kWriterLinger{200};

    // Bytes that writers have written to log files so far (every rewrite counts whole).
    uint64_t bytesWritten() const { return _bytesWritten.load(); }

  private:
    struct LogEntry {
        std::string text;
        bool withTime;
    };

    LogAsset() = default;
    // The writer thread's body: takes the whole queue at a time and writes it, until the queue stays
    // empty for kWriterLinger.
    void writeThread();
    // Writes a batch taken from the queue.
    void writeBatch(const std::deque<LogEntry>& batch, const std::string& root, bool pretty);
    // Starts a writer thread; false when the system gives none (the entries then wait for the next try).
    bool startWriter();

    std::mutex _lock;                     // guards every field below but _bytesWritten
    std::condition_variable _entryQueued; // a lingering writer waits on it
    std::condition_variable _written;     // flush waits on it
    std::string _root;
    bool _enabled = false;
    bool _pretty = false;
    bool _writerRunning = false;
    size_t _writing = 0; // the entries of the batch that is out of the queue and not yet on disk
    std::deque<LogEntry> _pending;
    std::atomic<uint64_t> _bytesWritten{0};
};
