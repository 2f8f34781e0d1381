// The fish game's path files: the binary multi-phase, single-phase-group and single-phase files that
// NewPathManager loads, and the JSON path files of PathManager; each loaded into its manager's table,
// then a node is placed along the path as the frames would place it. The first input byte chooses
// the format, the second the entry used; the rest is the file.
#include <cstdint>

#include "FuzzSupport.h"
#include "NewPathManager.h"
#include "PathManager.h"
#include "2d/Node.h"

using game::fishgame2d::NewPathManager;
using game::fishgame2d::PathManager;

namespace {

constexpr int kPathId = 7;
constexpr int kPlacements = 64;

void PlaceOnBinaryPath(cocos2d::Node* node, int type, int index) {
    NewPathManager* manager = NewPathManager::GetInstance();
    const int duration = manager->GetFishPathDuration(type, kPathId, index);
    for (int i = 0; i < kPlacements; ++i) {
        const double now = static_cast<double>(duration) * i / (kPlacements - 1);
        manager->SetNodePos(type, node, kPathId, index, now, 0.0, duration, (i & 1) != 0, 0.0f, 1.0f, -1.0f);
    }
    manager->clearPathFile();
}

void PlaceOnJsonPath(cocos2d::Node* node, int table, int index) {
    PathManager* manager = PathManager::GetInstance();
    manager->SetScreen(1280.0f, 720.0f);
    for (int i = 0; i < kPlacements; ++i) {
        manager->Update(static_cast<std::uint8_t>(table), node, kPathId, index, 1000.0 * i / (kPlacements - 1), 0.0,
                        1000.0, (i & 1) != 0, 0.0f, 1.0f, -1.0f);
    }
    PathManager::Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cocos2d::Node* const node = [] {
        cocos2d::Node* made = cocos2d::Node::create();
        made->retain();
        return made;
    }();
    const int format = FuzzTakeByte(data, size) % 5;
    const int index = FuzzTakeByte(data, size) % 4;
    const std::string name = format < 3 ? "7.bin" : "7.json";
    FuzzDir().write(name, FuzzText(data, size));
    const std::string path = FuzzDir().file(name);
    NewPathManager* manager = NewPathManager::GetInstance();
    manager->SetScreen(1280.0f, 720.0f);
    switch (format) {
    case 0:
        manager->LoadMutiPhasePathFile(path);
        PlaceOnBinaryPath(node, 2, kPathId);
        break;
    case 1:
        manager->LoadSinglePhaseGroupPathFile(path);
        PlaceOnBinaryPath(node, 1, index);
        break;
    case 2:
        manager->LoadSinglePhasePathFile(path);
        PlaceOnBinaryPath(node, 0, index);
        break;
    case 3:
        PathManager::GetInstance()->LoadSinglePhasePathFile(path);
        PlaceOnJsonPath(node, 0, index);
        break;
    default:
        PathManager::GetInstance()->LoadSinglePhaseGroupPathFile(path);
        PlaceOnJsonPath(node, 1, index);
        break;
    }
    return 0;
}
