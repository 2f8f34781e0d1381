/*
 * Loads precomputed fish paths from binary files into three tables keyed by path id, and places
 * nodes on them by elapsed time. A multi-phase file is one run of PathPoint records. Single-phase
 * and group files are a sequence of length-prefixed blocks, each holding one list. Loads run
 * either on the calling thread or on a detached worker that posts progress and completion to the
 * cocos thread. m_tablesMutex guards the tables in both cases, and m_activeLoads with m_loadsEnded
 * lets Release wait for workers before deleting the singleton. SetNodePos maps elapsed time to a
 * record at 16 ms per point and sets the node's rotation and position, mirrored when flip is set.
 */
#include "NewPathManager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "2d/Node.h"
#include "Int32Truncate.h"
#include "PathId.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "os_thread.h"
#include "platform/FileUtils.h"

namespace game {
namespace fishgame2d {

namespace {

// Created on first use by GetInstance. Release clears it before deleting, so a later GetInstance
// builds a fresh manager.
NewPathManager* s_instance = nullptr;

// The files hold raw PathPoint records, so the record size follows the struct layout.
constexpr std::size_t kRecordSize = sizeof(PathPoint);
constexpr int kMillisecondsPerPoint = 16;
// This duration is reported for a path that is not loaded.
constexpr int kMissDuration = 20000;

// The whole file through the engine's file utilities, freed when it goes out of scope.
struct FileBytes {
    explicit FileBytes(const std::string& fileName) {
        ssize_t length = 0;
        bytes = cocos2d::FileUtils::getInstance()->getFileData(fileName, "rb", &length);
        // A null buffer and a non-positive length both count as an empty file.
        size = bytes != nullptr && length > 0 ? static_cast<std::size_t>(length) : 0;
    }
    ~FileBytes() { std::free(bytes); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    unsigned char* bytes = nullptr;
    std::size_t size = 0;
};

// Assembles four little-endian bytes; for example, 10 00 00 00 gives 16. A top byte of 0x80 or
// above gives a negative length, which ReadPointGroups rejects.
std::int32_t ReadInt32(const unsigned char* p) {
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

} // namespace

// ThreadLoad allocates this on the heap and the worker deletes it after loading. The callbacks are
// held through shared pointers, so closures posted to the cocos thread keep them alive after the
// task is gone.
struct NewPathManager::PathLoadTask {
    NewPathManager* manager;
    cocos2d::Scheduler* scheduler;
    Table table;
    std::shared_ptr<const ProgressCallback> progress;
    std::shared_ptr<const DoneCallback> done;
    std::vector<std::string> fileNames;
};

NewPathManager::NewPathManager() = default;
NewPathManager::~NewPathManager() = default;

NewPathManager* NewPathManager::GetInstance() {
    if (s_instance == nullptr) s_instance = new NewPathManager();
    return s_instance;
}

void NewPathManager::ReleaseAtQuit() {
    // Set before waiting, so running workers stop after their current file instead of loading
    // their whole list.
    if (s_instance != nullptr) s_instance->m_stopLoads = true;
    Release();
}

void NewPathManager::Release() {
    if (s_instance == nullptr) return;
    NewPathManager* manager = s_instance;
    // Cleared first, so that a GetInstance call from here on makes a new manager instead of
    // returning the one being destroyed.
    s_instance = nullptr;
    {
        // Load workers use the manager until their last file is in; they never wait on the main thread.
        std::unique_lock<std::mutex> lock(manager->m_loadsMutex);
        manager->m_loadsEnded.wait(lock, [manager] { return manager->m_activeLoads == 0; });
    }
    delete manager;
}

void NewPathManager::SetScreen(float width, float height) {
    m_screenWidth = width;
    m_screenHeight = height;
}

void NewPathManager::ParsePoints(const unsigned char* bytes, std::size_t size, PointList& list) {
    // Whole records only: a trailing partial record is dropped. The files are little-endian, as is
    // every platform the client runs on, so the records copy as they are.
    const std::size_t count = size / kRecordSize;
    if (count == 0) return;
    const std::size_t first = list.size();
    list.resize(first + count);
    // Records are copied as raw bytes into the grown list, so PathPoint must keep the file's
    // layout and stay trivially copyable.
    std::memcpy(&list[first], bytes, count * kRecordSize);
}

void NewPathManager::ReadPoints(const std::string& fileName, PointList& list) {
    const FileBytes file(fileName);
    if (file.size == 0) return;
    ParsePoints(file.bytes, file.size, list);
}

void NewPathManager::ReadPointGroups(const std::string& fileName, PointLists& lists) {
    const FileBytes file(fileName);
    std::size_t offset = 0;
    // A block whose length is negative or runs past the end, or fewer than 4 bytes left for a length,
    // ends the reading: the blocks before it are kept, the rest of the file is dropped.
    while (file.size - offset >= 4) {
        const std::int32_t length = ReadInt32(file.bytes + offset);
        offset += 4;
        if (length < 0 || static_cast<std::size_t>(length) > file.size - offset) break;
        PointList list;
        // A block shorter than one record gives an empty list. It is still added, so later blocks
        // keep their index.
        ParsePoints(file.bytes + offset, static_cast<std::size_t>(length), list);
        lists.push_back(std::move(list));
        offset += static_cast<std::size_t>(length);
    }
}

void NewPathManager::LoadFile(Table table, const std::string& fileName) {
    // emplace keeps an existing entry, so when a second file maps to the same id, the first file's
    // data stays.
    const int id = PathIdOfFileName(fileName);
    if (table == Table::MutiPhase) {
        PointList list;
        // The file is read outside the lock; only the insertion is locked, so lookups wait only
        // briefly.
        ReadPoints(fileName, list);
        std::lock_guard<std::mutex> lock(m_tablesMutex);
        m_mutiPhasePaths.emplace(id, std::move(list));
        return;
    }
    PointLists lists;
    ReadPointGroups(fileName, lists);
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    // Any table other than SinglePhase goes to the group table.
    auto& paths = table == Table::SinglePhase ? m_singlePhasePaths : m_singlePhaseGroupPaths;
    paths.emplace(id, std::move(lists));
}

void NewPathManager::LoadMutiPhasePathFile(const std::string& fileName) {
    LoadFile(Table::MutiPhase, fileName);
}

void NewPathManager::LoadSinglePhaseGroupPathFile(const std::string& fileName) {
    LoadFile(Table::SinglePhaseGroup, fileName);
}

void NewPathManager::LoadSinglePhasePathFile(const std::string& fileName) {
    LoadFile(Table::SinglePhase, fileName);
}

void NewPathManager::LoadFiles(Table table, const std::vector<std::string>& fileNames,
                               const ProgressCallback& progress, const DoneCallback& done) {
    // Progress reports after each file; for example, three files report (1,3), (2,3), (3,3), and
    // then done runs.
    const int total = static_cast<int>(fileNames.size());
    for (int i = 0; i < total; ++i) {
        // At quit a threaded load stops after its current file and reports nothing more.
        if (m_stopLoads) return;
        LoadFile(table, fileNames[static_cast<std::size_t>(i)]);
        if (progress) progress(i + 1, total);
    }
    if (done) done();
}

void NewPathManager::LoadMutiPhasePathFiles(const std::vector<std::string>& fileNames,
                                            const ProgressCallback& progress, const DoneCallback& done) {
    LoadFiles(Table::MutiPhase, fileNames, progress, done);
}

void NewPathManager::LoadSinglePhaseGroupPathFiles(const std::vector<std::string>& fileNames,
                                                   const ProgressCallback& progress, const DoneCallback& done) {
    LoadFiles(Table::SinglePhaseGroup, fileNames, progress, done);
}

void NewPathManager::LoadSinglePhasePathFiles(const std::vector<std::string>& fileNames,
                                              const ProgressCallback& progress, const DoneCallback& done) {
    LoadFiles(Table::SinglePhase, fileNames, progress, done);
}

bool NewPathManager::ThreadLoad(Table table, const std::vector<std::string>& fileNames, ProgressCallback progress,
                                DoneCallback done) {
    // The file names are copied and the callbacks are moved into shared pointers, so the task
    // holds everything the worker needs after this call returns.
    auto* task = new PathLoadTask{this,
                                  cocos2d::Director::getInstance()->getScheduler(),
                                  table,
                                  progress ? std::make_shared<const ProgressCallback>(std::move(progress)) : nullptr,
                                  done ? std::make_shared<const DoneCallback>(std::move(done)) : nullptr,
                                  fileNames};
    {
        std::lock_guard<std::mutex> lock(m_loadsMutex);
        // Counted before the thread starts, so Release cannot delete the manager in the gap before
        // the worker runs.
        ++m_activeLoads;
    }
    try {
        os::startDetachedThread([task] { RunLoadTask(task); });
        return true;
    } catch (const std::system_error& error) {
        delete task;
        {
            std::lock_guard<std::mutex> lock(m_loadsMutex);
            --m_activeLoads;
            m_loadsEnded.notify_all();
        }
        cocos2d::log("NewPathManager: cannot start a path-loading thread: %s", error.what());
        return false;
    }
}

void NewPathManager::RunLoadTask(PathLoadTask* task) {
    cocos2d::Scheduler* scheduler = task->scheduler;
    ProgressCallback progress;
    if (task->progress) {
        // Each report is posted to the cocos thread, with loaded and total captured by value at
        // the moment of posting.
        progress = [scheduler, report = task->progress](int loaded, int total) {
            scheduler->performFunctionInCocosThread([report, loaded, total] { (*report)(loaded, total); });
        };
    }
    DoneCallback done;
    if (task->done) {
        done = [scheduler, report = task->done] {
            scheduler->performFunctionInCocosThread([report] { (*report)(); });
        };
    }
    NewPathManager* manager = task->manager;
    manager->LoadFiles(task->table, task->fileNames, progress, done);
    // The task is deleted before the count drops, because the manager may be gone after that,
    // while the task is not needed anymore.
    delete task;
    // Last touch of the manager: Release may destroy it as soon as the count reaches 0.
    std::lock_guard<std::mutex> lock(manager->m_loadsMutex);
    --manager->m_activeLoads;
    manager->m_loadsEnded.notify_all();
}

bool NewPathManager::ThreadLoadMutiPhasePathFiles(const std::vector<std::string>& fileNames,
                                                  ProgressCallback progress, DoneCallback done) {
    return ThreadLoad(Table::MutiPhase, fileNames, std::move(progress), std::move(done));
}

bool NewPathManager::ThreadLoadSinglePhaseGroupPathFiles(const std::vector<std::string>& fileNames,
                                                         ProgressCallback progress, DoneCallback done) {
    return ThreadLoad(Table::SinglePhaseGroup, fileNames, std::move(progress), std::move(done));
}

bool NewPathManager::ThreadLoadSinglePhasePathFiles(const std::vector<std::string>& fileNames,
                                                    ProgressCallback progress, DoneCallback done) {
    return ThreadLoad(Table::SinglePhase, fileNames, std::move(progress), std::move(done));
}

void NewPathManager::clearPathFile() {
    // Takes the table lock, so clearing cannot interleave with a worker's insert.
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    m_mutiPhasePaths.clear();
    m_singlePhaseGroupPaths.clear();
    m_singlePhasePaths.clear();
}

// Types 0 and 1 select a list among pathId's groups. Any other type ignores pathId and looks up
// index in the multi-phase table. The caller must hold m_tablesMutex. The unsigned cast makes a
// negative index fail the size check.
const PointList* NewPathManager::FindList(int type, int pathId, int index) const {
    if (type == 0 || type == 1) {
        const auto& paths = type == 0 ? m_singlePhasePaths : m_singlePhaseGroupPaths;
        const auto entry = paths.find(pathId);
        if (entry == paths.end() || static_cast<unsigned>(index) >= entry->second.size()) return nullptr;
        return &entry->second[static_cast<unsigned>(index)];
    }
    const auto entry = m_mutiPhasePaths.find(index);
    return entry == m_mutiPhasePaths.end() ? nullptr : &entry->second;
}

int NewPathManager::GetFrameIndex(double now, double start) {
    // The elapsed time divided by 16 and truncated; for example, 100 ms gives frame 6.
    return TruncateToInt32((now - start) * 0.0625);
}

void NewPathManager::SetNodePos(int type, cocos2d::Node* node, int pathId, int index, double now, double start,
                                double /*duration*/, bool flip, float /*ignored*/, float offsetX, float offsetY) {
    if (node == nullptr) return;
    const double frame = (now - start) * 0.0625;
    PathPoint point{};
    {
        std::lock_guard<std::mutex> lock(m_tablesMutex);
        const PointList* list = FindList(type, pathId, index);
        // (-1, 0) truncates to point 0; NaN and values past the end miss.
        if (list == nullptr || !(frame > -1.0 && frame < static_cast<double>(list->size()))) return;
        // A frame in (-1, size) truncates to 0..size-1; for example, 40 ms gives frame 2.5 and
        // record 2.
        point = (*list)[static_cast<std::size_t>(frame)];
    }
    // The node is touched outside the lock: its virtual setters may do anything.
    SetNodeByPoint(node, flip, point, offsetX, offsetY);
}

void NewPathManager::SetNodeByPoint(cocos2d::Node* node, bool flip, const PathPoint& point, float offsetX,
                                    float offsetY) {
    // The stored angle is negated for setRotation, and flip adds a half turn, so mirrored paths
    // face the opposite way.
    float rotation = -point.angle;
    if (flip) rotation += 180.0f;
    node->setRotation(rotation);
    if (flip) {
        // Flip mirrors through the screen centre, before the offset is added. For example, on a
        // 1280x720 screen, point (100,50) lands at (1180,670).
        node->setPosition((m_screenWidth - point.x) + offsetX, (m_screenHeight - point.y) + offsetY);
    } else {
        node->setPosition(point.x + offsetX, point.y + offsetY);
    }
}

int NewPathManager::GetFishPathDuration(int type, int pathId, int index) {
    std::lock_guard<std::mutex> lock(m_tablesMutex);
    const PointList* list = FindList(type, pathId, index);
    if (list == nullptr) return kMissDuration;
    // Each record lasts 16 ms; for example, 250 records give 4000.
    return static_cast<int>(list->size()) * kMillisecondsPerPoint;
}

} // namespace fishgame2d
} // namespace game
