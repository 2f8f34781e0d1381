/*
 * Loads JSON path files into two tables keyed by the id in each file's name (0 for single-phase, 1
 * for group) and turns a placement (path, times, flip, offset) into a node's rotation and
 * position. Update places a node at once on the calling thread. SetNodePos instead leaves only the
 * newest placement for the worker that StartUpdateThread begins. The worker computes the pose
 * under m_mutex and posts the node change to the main thread. Segments sit apart in m_segments and
 * are applied in the order added.
 */
#include "PathManager.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "2d/Node.h"
#include "Int32Truncate.h"
#include "PathId.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "os.h"
#include "platform/FileUtils.h"
#include "rapidjson/document.h"

namespace game {
namespace fishgame2d {

namespace {

PathManager* s_instance = nullptr;

// A duration below this, including zero and negative ones, puts the fish on its last point, so the
// divided progress is never used.
constexpr double kMinDuration = 1.1920928955078125e-7; // 2^-23
// From 99% of the duration on, the fish sits on its last point and is not interpolated.
constexpr double kLastPointProgress = 0.99;

} // namespace

PathManager::PathManager() = default;

PathManager::~PathManager() {
    // Placements stored but never taken by a worker still hold their node.
    if (m_hasPending && m_pending.node != nullptr) m_pending.node->release();
}

PathManager* PathManager::GetInstance() {
    if (s_instance == nullptr) s_instance = new PathManager();
    return s_instance;
}

void PathManager::Release() {
    if (s_instance == nullptr) return;
    PathManager* manager = s_instance;
    s_instance = nullptr;
    // The worker reads the tables and m_pending through this manager, so it is woken with
    // m_running false and joined before the delete.
    if (manager->m_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(manager->m_mutex);
            manager->m_running = false;
        }
        manager->m_pendingChanged.notify_all();
        manager->m_worker.join();
    }
    // Calls the worker already posted capture no manager and release their own nodes; a placement
    // it never took is released by the destructor.
    delete manager;
}

void PathManager::SetScreen(float width, float height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_screenWidth = width;
    m_screenHeight = height;
}

float PathManager::GetScreenWidth() const { return m_screenWidth; }

float PathManager::GetScreenHeight() const { return m_screenHeight; }

bool PathManager::ParseJsonPoint(const rapidjson::Value& value, JsonPoint& point) {
    // A point is [x, y, angle, time], and time is measured in the same unit as ComputePose's
    // progress fraction.
    if (!value.IsArray() || value.Size() != 4) return false;
    // A point with anything but numbers is skipped like a point of the wrong length.
    for (rapidjson::SizeType i = 0; i < 4; ++i) {
        if (!value[i].IsNumber()) return false;
    }
    point.position = cocos2d::Vec2(static_cast<float>(value[0].GetDouble()), static_cast<float>(value[1].GetDouble()));
    point.angle = static_cast<float>(value[2].GetDouble());
    point.time = static_cast<float>(value[3].GetDouble());
    return true;
}

PathManager::JsonPath PathManager::ParseJsonPath(const rapidjson::Value& value) {
    JsonPath path;
    // A path that is not an array, or whose points all fail, comes back empty.
    if (!value.IsArray()) return path;
    for (const auto& element : value.GetArray()) {
        JsonPoint point;
        if (ParseJsonPoint(element, point)) path.push_back(point);
    }
    return path;
}

PathManager::JsonPaths PathManager::ParseJsonPaths(const std::string& fileName) {
    JsonPaths paths;
    ssize_t size = 0;
    unsigned char* bytes = cocos2d::FileUtils::getInstance()->getFileData(fileName, "rb", &size);
    if (bytes == nullptr) return paths;
    rapidjson::Document document;
    // An empty file, or one whose first byte is zero, is not parsed; the default null document is
    // then no array and gives no paths.
    if (size > 0 && bytes[0] != 0) {
        // Iterative: a damaged file nesting arrays deeply cannot exhaust the stack.
        document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(bytes),
                                                       static_cast<std::size_t>(size));
    }
    std::free(bytes);
    if (document.HasParseError() || !document.IsArray()) return paths;
    for (const auto& element : document.GetArray()) {
        JsonPath path = ParseJsonPath(element);
        // Empty paths are dropped, so a caller's index counts only kept paths: if the second of
        // three is empty, the third becomes index 1.
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

void PathManager::LoadJsonPathFile(const std::string& fileName, int table) {
    JsonPaths paths = ParseJsonPaths(fileName);
    const int id = PathIdOfFileName(fileName);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Parsing runs outside the lock. emplace keeps any entry already under this id, so a second
    // file with the same id is parsed and then discarded.
    m_paths[static_cast<std::size_t>(table)].emplace(id, std::move(paths));
}

std::vector<std::string> PathManager::ListDirectory(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code error;
    // Names are UTF-8 both ways: Windows would take and give a plain string in its ANSI code page.
    std::filesystem::directory_iterator it(os::filesystemPath(folder), error);
    // A folder that cannot be listed gives no entries.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        entries.push_back(folder + "/" + it->path().filename().u8string());
    }
    return entries;
}

void PathManager::LoadJsonPathDir(const std::string& folder, int table) {
    for (const std::string& entry : ListDirectory(folder)) {
        // A name matches when ".json" occurs anywhere in it, as in "3.json.bak". Between two files
        // with the same id, the first one listed wins, and directory order is unspecified.
        if (entry.find(".json") != std::string::npos) LoadJsonPathFile(entry, table);
    }
}

void PathManager::LoadSinglePhasePathFile(const std::string& fileName) { LoadJsonPathFile(fileName, 0); }

void PathManager::LoadSinglePhaseGroupPathFile(const std::string& fileName) { LoadJsonPathFile(fileName, 1); }

void PathManager::LoadSinglePhasePathDir(const std::string& folder) { LoadJsonPathDir(folder, 0); }

void PathManager::LoadSinglePhaseGroupPathDir(const std::string& folder) { LoadJsonPathDir(folder, 1); }

int PathManager::FindPointByTime(const JsonPath& path, double progress) {
    const int last = static_cast<int>(path.size()) - 1;
    // Starts from the guess size × progress, which is right for evenly spaced times: 10 points at
    // 0.0, 0.1 … 0.9 and progress 0.35 give 3, which is kept because point 4's time of 0.4 is
    // above 0.35.
    int i = TruncateToInt32(std::floor(static_cast<double>(path.size()) * progress));
    if (i < 0) i = 0;
    if (i > last) i = last;
    // Walks forward over points whose time is at most progress, or back to the last point whose
    // time is below it, stopping at 0.
    if (progress >= path[static_cast<std::size_t>(i)].time) {
        while (i < last && progress >= path[static_cast<std::size_t>(i + 1)].time) ++i;
    } else {
        while (i > 0 && !(path[static_cast<std::size_t>(i)].time < progress)) --i;
    }
    return i;
}

PathManager::Pose PathManager::PoseAt(bool flip, const cocos2d::Vec2& position, float angle) const {
    float rotation = -angle;
    if (flip) {
        rotation += 180.0f;
        return Pose{rotation, m_screenWidth - position.x, m_screenHeight - position.y};
    }
    return Pose{rotation, position.x, position.y};
}

bool PathManager::ComputePose(const Placement& placement, Pose& pose) const {
    // Only tables 0 and 1 exist; a null node or any other type is a miss.
    if (placement.node == nullptr || placement.type > 1) return false;
    const auto& table = m_paths[placement.type];
    const auto entry = table.find(placement.id);
    // The unsigned cast makes a negative index a miss as well.
    if (entry == table.end() || static_cast<unsigned>(placement.index) >= entry->second.size()) return false;
    const JsonPath& path = entry->second[static_cast<unsigned>(placement.index)];
    const cocos2d::Vec2 offset(placement.offsetX, placement.offsetY);
    const double progress = (placement.now - placement.start) / placement.duration;
    if (placement.duration < kMinDuration || progress >= kLastPointProgress) {
        pose = PoseAt(placement.flip, path.back().position + offset, path.back().angle);
        return true;
    }
    // A progress that is no number places nothing.
    if (std::isnan(progress)) return false;
    const int i = FindPointByTime(path, progress);
    const JsonPoint& a = path[static_cast<std::size_t>(i)];
    // Before its first point the fish waits there.
    if (progress < a.time) {
        pose = PoseAt(placement.flip, a.position + offset, a.angle);
        return true;
    }
    if (i == static_cast<int>(path.size()) - 1) {
        pose = PoseAt(placement.flip, a.position, a.angle);
        return true;
    }
    const JsonPoint& b = path[static_cast<std::size_t>(i + 1)];
    // Here a.time ≤ progress ≤ b.time, with at least one of them strict, so the divisor is
    // positive and f lies in [0, 1].
    const float f = static_cast<float>((progress - a.time) / static_cast<double>(b.time - a.time));
    const cocos2d::Vec2 position = a.position + (b.position - a.position) * f + offset;
    float turn = b.angle - a.angle;
    // A difference of 270° or more is wrapped, so a turn across 0 takes the short way: angles 350
    // then 10 give -340 + 360 = 20, and at f 0.5 the angle is 360.
    if (turn >= 270) {
        turn -= 360;
    } else if (turn <= -270) {
        turn += 360;
    }
    pose = PoseAt(placement.flip, position, turn * f + a.angle);
    return true;
}

void PathManager::Update(std::uint8_t type, cocos2d::Node* node, int id, int index, double now, double start,
                         double duration, bool flip, float ignored, float offsetX, float offsetY) {
    const Placement placement{type, node, id, index, now, start, duration, flip, ignored, offsetX, offsetY};
    Pose pose{};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pose is computed under the lock because the worker may be reading the tables; the
        // node is changed after the lock is let go.
        if (!ComputePose(placement, pose)) return;
    }
    node->setRotation(pose.rotation);
    node->setPosition(pose.x, pose.y);
}

void PathManager::ApplyToNode(cocos2d::Node* node, bool flip, const cocos2d::Vec2& position, float angle) {
    const Pose pose = PoseAt(flip, position, angle);
    node->setRotation(pose.rotation);
    node->setPosition(pose.x, pose.y);
}

void PathManager::UpdateSegments(cocos2d::Node* node, int id, double now, double start, bool flip) {
    const auto entry = m_segments.find(id);
    if (entry == m_segments.end()) return;
    for (const auto& segment : entry->second) segment->Apply(node, now - start, flip);
}

void PathManager::AddSegment(int id, std::unique_ptr<PathSegment> segment) {
    m_segments[id].push_back(std::move(segment));
}

void PathManager::SetNodePos(std::uint8_t type, cocos2d::Node* node, int id, int index, double now, double start,
                             double duration, bool flip, float ignored, float offsetX, float offsetY) {
    // The node stays alive until the main thread has applied or dropped the placement; reference
    // counts change on the main thread only.
    if (node != nullptr) node->retain();
    cocos2d::Node* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the newest placement is kept: one the worker has not taken yet is overwritten, and
        // its node's retain is given back.
        if (m_hasPending) replaced = m_pending.node;
        m_pending = Placement{type, node, id, index, now, start, duration, flip, ignored, offsetX, offsetY};
        m_hasPending = true;
    }
    if (replaced != nullptr) replaced->release();
    // Wakes the worker, which waits for m_hasPending or a stop.
    m_pendingChanged.notify_one();
}

void PathManager::StartUpdateThread() {
    // A second call while the worker exists changes nothing.
    if (m_worker.joinable()) return;
    // Taken on the calling thread; the worker uses only this stored pointer.
    m_scheduler = cocos2d::Director::getInstance()->getScheduler();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
    }
    m_worker = std::thread(&PathManager::UpdateThread, this);
}

void PathManager::UpdateThread() {
    cocos2d::Scheduler* scheduler = m_scheduler;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The lock is held through the loop and let go only while waiting, so SetNodePos, Update
        // and the loads wait while a pose is computed.
        m_pendingChanged.wait(lock, [this] { return !m_running || m_hasPending; });
        // A stop wins over a pending placement, and that placement's retain is given back by the
        // destructor.
        if (!m_running) return;
        const Placement placement = m_pending;
        m_hasPending = false;
        Pose pose{};
        const bool placed = ComputePose(placement, pose);
        cocos2d::Node* node = placement.node;
        // A null node was never retained, so there is nothing to post.
        if (node == nullptr) continue;
        // The call captures only the node and the pose, so it may run after Release. It applies a
        // hit and gives back SetNodePos's retain either way.
        scheduler->performFunctionInCocosThread([node, placed, pose] {
            if (placed) {
                node->setRotation(pose.rotation);
                node->setPosition(pose.x, pose.y);
            }
            node->release();
        });
    }
}

} // namespace fishgame2d
} // namespace game
