#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JsonPoint.h"
#include "PathSegment.h"
#include "base/Geometry.h"
#include "base/Ref.h"
#include "rapidjson/fwd.h"


namespace cocos2d {
class Node;
class Scheduler;
} // namespace cocos2d

namespace game {
namespace fishgame2d {

// The older path engine: JSON path files of timed points, placement by interpolation between them,
// and analytic segments. Its worker thread runs only after StartUpdateThread; it computes placements
// off the main thread and hands them to the main thread, which alone touches nodes.
class PathManager : public cocos2d::Ref {
public:
    using JsonPath = std::vector<JsonPoint>;
    using JsonPaths = std::vector<JsonPath>;

    static PathManager* GetInstance();
    // Stops and joins the worker if it runs, then destroys the single manager.
    static void Release();

    void SetScreen(float width, float height);
    float GetScreenWidth() const;
    float GetScreenHeight() const;

    void LoadSinglePhasePathFile(const std::string& fileName);
    void LoadSinglePhaseGroupPathFile(const std::string& fileName);
    void LoadSinglePhasePathDir(const std::string& folder);
    void LoadSinglePhaseGroupPathDir(const std::string& folder);

    // Stores the placement for the worker (taken only while it runs).
    void SetNodePos(std::uint8_t type, cocos2d::Node* node, int id, int index, double now, double start,
                    double duration, bool flip, float ignored, float offsetX, float offsetY);
    // Places the node now, on the calling (main) thread.
    void Update(std::uint8_t type, cocos2d::Node* node, int id, int index, double now, double start,
                double duration, bool flip, float ignored, float offsetX, float offsetY);
    void UpdateSegments(cocos2d::Node* node, int id, double now, double start, bool flip);
    void ApplyToNode(cocos2d::Node* node, bool flip, const cocos2d::Vec2& position, float angle);

    // The segment table: the manager owns what is added.
    void AddSegment(int id, std::unique_ptr<PathSegment> segment);

    // The worker: started only when asked; Release stops it.
    void StartUpdateThread();

    static JsonPaths ParseJsonPaths(const std::string& fileName);
    static JsonPath ParseJsonPath(const rapidjson::Value& value);
    static bool ParseJsonPoint(const rapidjson::Value& value, JsonPoint& point);
    // The index of the point at or before progress, always within the path (which is not empty).
    static int FindPointByTime(const JsonPath& path, double progress);
    static std::vector<std::string> ListDirectory(const std::string& folder);

private:
    struct Placement {
        std::uint8_t type;
        cocos2d::Node* node;
        int id;
        int index;
        double now;
        double start;
        double duration;
        bool flip;
        float ignored;
        float offsetX;
        float offsetY;
    };
    struct Pose {
        float rotation;
        float x;
        float y;
    };

    PathManager();
    ~PathManager() override;

    void LoadJsonPathFile(const std::string& fileName, int table);
    void LoadJsonPathDir(const std::string& folder, int table);
    // The node's pose for a placement; false on a miss. The caller holds m_mutex.
    bool ComputePose(const Placement& placement, Pose& pose) const;
    Pose PoseAt(bool flip, const cocos2d::Vec2& position, float angle) const;
    void UpdateThread();

    float m_screenWidth = 0;
    float m_screenHeight = 0;
    std::array<std::map<int, JsonPaths>, 2> m_paths;
    std::map<int, std::vector<std::unique_ptr<PathSegment>>> m_segments;
    // Guards the path tables, the screen size and the pending placement against the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_pendingChanged;
    bool m_running = false;
    bool m_hasPending = false;
    Placement m_pending{};
    cocos2d::Scheduler* m_scheduler = nullptr;
    std::thread m_worker;
};

} // namespace fishgame2d
} // namespace game
