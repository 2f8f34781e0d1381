#include "LogAsset.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "LogFile.h"
#include "os.h"
#include "os_thread.h"

LogAsset* LogAsset::getInstance() {
    static LogAsset* const instance = [] {
        auto* created = new LogAsset;
        // Entries queued at exit are written before the process goes (within the bound), however the
        // process ends in order: the main loop's end returning from main, or a script's os.exit.
        std::atexit([] {
            const size_t unwritten = LogAsset::getInstance()->flush(kExitWait);
            if (unwritten > 0)
                std::fprintf(stderr, "LogAsset: %llu log entries were not written before the exit\n",
                             static_cast<unsigned long long>(unwritten));
        });
        return created;
    }();
    return instance;
}

void LogAsset::init(const std::string& root, bool enabled, bool pretty) {
    std::lock_guard<std::mutex> hold(_lock);
    _root = root;
    _enabled = enabled;
    _pretty = pretty;
}

void LogAsset::logData(const std::string& text, bool withTime) {
    LogEntry entry{text, withTime};
    bool start = false;
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (!_enabled) return;
        _pending.push_back(std::move(entry));
        start = !_writerRunning;
        _writerRunning = true;
    }
    if (!start) {
        _entryQueued.notify_one();
    } else if (!startWriter()) {
        std::lock_guard<std::mutex> hold(_lock);
        _writerRunning = false;
    }
}

bool LogAsset::startWriter() {
    try {
        os::startDetachedThread([this] { writeThread(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

size_t LogAsset::flush(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(_lock);
    if (!_writerRunning && !_pending.empty()) {
        // No thread could be started for them: write them here (this waits out the linger too).
        _writerRunning = true;
        hold.unlock();
        writeThread();
        hold.lock();
    }
    _written.wait_for(hold, bound, [this] { return _pending.empty() && _writing == 0; });
    return _pending.size() + _writing;
}

void LogAsset::writeThread() {
    std::unique_lock<std::mutex> hold(_lock);
    for (;;) {
        _writing = 0;
        _written.notify_all();
        if (!_entryQueued.wait_for(hold, kWriterLinger, [this] { return !_pending.empty(); })) {
            // Cleared under the lock after the last look: the next logData starts a new writer.
            _writerRunning = false;
            return;
        }
        std::deque<LogEntry> batch;
        batch.swap(_pending);
        const std::string root = _root;
        const bool pretty = _pretty;
        _writing = batch.size();
        hold.unlock();
        try {
            writeBatch(batch, root, pretty);
        } catch (const std::exception&) {
            // Out of memory while building the file: the batch is lost, as a file that cannot be written.
        }
        hold.lock();
    }
}

void LogAsset::writeBatch(const std::deque<LogEntry>& batch, const std::string& root, bool pretty) {
    // Each entry reads the clock when its turn comes; the entries of one minute share one rewrite.
    os::LocalTime now = os::localTimeNow();
    size_t next = 0;
    while (next < batch.size()) {
        const std::string folder = LogFile::folderFor(root, now);
        LogFile file(folder);
        // A damaged file that could not be backed up keeps its bytes; the minute's entries are lost.
        const bool loaded = file.load();
        for (;;) {
            if (loaded) file.append(batch[next].text, batch[next].withTime, now);
            if (++next == batch.size()) break;
            now = os::localTimeNow();
            if (LogFile::folderFor(root, now) != folder) break;
        }
        const long long written = loaded ? file.save(pretty) : -1;
        if (written > 0) _bytesWritten += static_cast<uint64_t>(written);
    }
}
