#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PathPoint.h"
#include "base/Ref.h"

namespace cocos2d {
class Node;
}

namespace game {
namespace fishgame2d {

using PointList = std::vector<PathPoint>;
using PointLists = std::vector<PointList>;

// The fishing game's path tables, keyed by the id in the path file's name, with the binary path-file
// loaders (directly or on worker threads) and the per-frame placement of fish nodes on their paths.
// Every table operation holds the manager's lock, so that load workers and the main thread never see a
// table half changed.
class NewPathManager : public cocos2d::Ref {
public:
    // Progress (files loaded so far, total files) and completion of a list load.
    using ProgressCallback = std::function<void(int, int)>;
    using DoneCallback = std::function<void()>;

    static NewPathManager* GetInstance();
    // Destroys the single manager after the threaded loads under way have ended.
    static void Release();
    // At quit: threaded loads stop after their current file (no further reports), then Release.
    static void ReleaseAtQuit();

    void SetScreen(float width, float height);

    void LoadMutiPhasePathFile(const std::string& fileName);
    void LoadSinglePhaseGroupPathFile(const std::string& fileName);
    void LoadSinglePhasePathFile(const std::string& fileName);

    void LoadMutiPhasePathFiles(const std::vector<std::string>& fileNames, const ProgressCallback& progress,
                                const DoneCallback& done);
    void LoadSinglePhaseGroupPathFiles(const std::vector<std::string>& fileNames,
                                       const ProgressCallback& progress, const DoneCallback& done);
    void LoadSinglePhasePathFiles(const std::vector<std::string>& fileNames, const ProgressCallback& progress,
                                  const DoneCallback& done);

    // Load the list on a worker thread and return at once. progress and done (either may be empty) run
    // on the main thread, posted through the scheduler after each file and after the last one. False
    // when no thread could be started: then neither is ever called.
    bool ThreadLoadMutiPhasePathFiles(const std::vector<std::string>& fileNames, ProgressCallback progress,
                                      DoneCallback done);
    bool ThreadLoadSinglePhaseGroupPathFiles(const std::vector<std::string>& fileNames,
                                             ProgressCallback progress, DoneCallback done);
    bool ThreadLoadSinglePhasePathFiles(const std::vector<std::string>& fileNames, ProgressCallback progress,
                                        DoneCallback done);

    void clearPathFile();

    // Puts the node on its path at now - start, one point per 16 ms; misses leave the node as it is.
    // duration and ignored are taken and not used.
    void SetNodePos(int type, cocos2d::Node* node, int pathId, int index, double now, double start,
                    double duration, bool flip, float ignored, float offsetX, float offsetY);
    // The chosen path's length in milliseconds (16 per point); 20000 when there is no such path.
    int GetFishPathDuration(int type, int pathId, int index);
    static int GetFrameIndex(double now, double start);

    // Rotation first, then position: mirrored through the screen's centre when flipped, then offset.
    void SetNodeByPoint(cocos2d::Node* node, bool flip, const PathPoint& point, float offsetX, float offsetY);

    // Readers of the two file formats. Only whole records and whole blocks are used.
    static void ParsePoints(const unsigned char* bytes, std::size_t size, PointList& list);
    static void ReadPoints(const std::string& fileName, PointList& list);
    static void ReadPointGroups(const std::string& fileName, PointLists& lists);

private:
    enum class Table { MutiPhase, SinglePhaseGroup, SinglePhase };
    struct PathLoadTask;

    NewPathManager();
    ~NewPathManager() override;

    void LoadFile(Table table, const std::string& fileName);
    void LoadFiles(Table table, const std::vector<std::string>& fileNames, const ProgressCallback& progress,
                   const DoneCallback& done);
    bool ThreadLoad(Table table, const std::vector<std::string>& fileNames, ProgressCallback progress,
                    DoneCallback done);
    static void RunLoadTask(PathLoadTask* task);
    // The point list that (type, pathId, index) chooses, or null; the caller holds m_tablesMutex.
    const PointList* FindList(int type, int pathId, int index) const;

    float m_screenWidth = 0;
    float m_screenHeight = 0;
    std::map<int, PointList> m_mutiPhasePaths;
    std::map<int, PointLists> m_singlePhaseGroupPaths;
    std::map<int, PointLists> m_singlePhasePaths;

    mutable std::mutex m_tablesMutex;
    // Threaded loads under way; Release waits until none is left.
    std::mutex m_loadsMutex;
    std::condition_variable m_loadsEnded;
    int m_activeLoads = 0;
    // Set by ReleaseAtQuit: threaded loads stop after their current file.
    std::atomic<bool> m_stopLoads{false};
};

} // namespace fishgame2d
} // namespace game
