#include "audio/AudioEngine.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "audio/Mp3Frames.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace cocos2d {
namespace experimental {

namespace {

const char* const kUpdateKey = "AudioEngine";

struct Sound {
    std::string filePath; // as given to play2d, handed to the finish callback
    std::string fullPath;
    double duration = 0;
    double startedAt = 0; // on the frame clock
    double played = 0;
    bool loop = false;
    std::function<void(int, const std::string&)> finish;
};

struct Player {
    std::map<int, Sound> sounds; // by id, so that ends in one frame are reported in starting order
    std::unordered_map<std::string, double> durations; // by full path
    int nextId = 0;
    bool scheduled = false;
};

Player& player() {
    static Player instance;
    return instance;
}

// The duration of the file's frames, read once per file; 0 when it holds none.
double durationOf(const std::string& fullPath) {
    auto cached = player().durations.find(fullPath);
    if (cached != player().durations.end()) return cached->second;
    Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    double seconds = data.isNull() ? 0 : Mp3Frames::duration(data.getBytes(), size_t(data.getSize()));
    if (seconds > 0) player().durations[fullPath] = seconds;
    return seconds;
}

} // namespace

int AudioEngine::play2d(const std::string& filePath, bool loop) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
    if (fullPath.empty() || !FileUtils::getInstance()->isFileExist(fullPath)) {
        log("AudioEngine: no file %s", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    const double duration = durationOf(fullPath);
    if (duration <= 0) {
        log("AudioEngine: no MPEG audio frame in %s", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    Player& p = player();
    const int id = p.nextId;
    p.nextId = p.nextId == INT32_MAX ? 0 : p.nextId + 1;
    Sound& sound = p.sounds[id];
    sound.filePath = filePath;
    sound.fullPath = fullPath;
    sound.duration = duration;
    sound.startedAt = Director::clockNow();
    sound.loop = loop;
    if (!p.scheduled) {
        Director::getInstance()->getScheduler()->schedule([](float dt) { update(dt); }, &p, 0, false,
                                                          kUpdateKey);
        p.scheduled = true;
    }
    return id;
}

void AudioEngine::update(float dt) {
    Player& p = player();
    // In a frame, a sound has played from its play2d to the frame's clock reading: the frame's delta
    // time also holds the part of an earlier frame before the call. Run by hand, the scheduler's time
    // is all there is.
    const double frameTime = Director::getInstance()->getFrameTime();
    std::vector<int> ended;
    for (auto& [id, sound] : p.sounds) {
        sound.played = frameTime > 0 ? frameTime - sound.startedAt : sound.played + dt;
        if (sound.played < sound.duration) continue;
        if (sound.loop) {
            sound.played = std::fmod(sound.played, sound.duration);
        } else {
            ended.push_back(id);
        }
    }
    // A callback may start, stop or re-register sounds: each ended sound leaves the table before its
    // callback runs.
    for (int id : ended) {
        auto it = p.sounds.find(id);
        if (it == p.sounds.end()) continue;
        Sound sound = std::move(it->second);
        p.sounds.erase(it);
        if (sound.finish) sound.finish(id, sound.filePath);
    }
    if (p.sounds.empty() && p.scheduled) {
        Director::getInstance()->getScheduler()->unschedule(kUpdateKey, &p);
        p.scheduled = false;
    }
}

void AudioEngine::stop(int audioID) {
    player().sounds.erase(audioID);
}

void AudioEngine::stopAll() {
    player().sounds.clear();
}

void AudioEngine::uncache(const std::string& filePath) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
    Player& p = player();
    for (auto it = p.sounds.begin(); it != p.sounds.end();) {
        it = it->second.fullPath == fullPath ? p.sounds.erase(it) : std::next(it);
    }
    p.durations.erase(fullPath);
}

void AudioEngine::uncacheAll() {
    stopAll();
    player().durations.clear();
}

float AudioEngine::getDuration(int audioID) {
    auto it = player().sounds.find(audioID);
    return it == player().sounds.end() ? TIME_UNKNOWN : float(it->second.duration);
}

AudioState AudioEngine::getState(int audioID) {
    return player().sounds.count(audioID) ? AudioState::PLAYING : AudioState::ERROR;
}

void AudioEngine::setFinishCallback(int audioID,
                                    const std::function<void(int, const std::string&)>& callback) {
    auto it = player().sounds.find(audioID);
    if (it != player().sounds.end()) it->second.finish = callback;
}

} // namespace experimental
} // namespace cocos2d
