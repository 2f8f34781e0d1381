#pragma once

#include <functional>
#include <string>

namespace cocos2d {
namespace experimental {

enum class AudioState { ERROR = -1, PLAYING = 1 };

// The engine's sound player without a sound device: a sound "plays" for the time that its file holds
// (the whole MPEG audio frames of the file, see Mp3Frames) on the frame clock, from its play2d, and its
// end is reported on the main thread from the scheduler's update. Nothing is heard. Main thread only.
class AudioEngine {
  public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    // Starts the file found through FileUtils; its audio id, or INVALID_AUDIO_ID when the file is
    // missing or holds no MPEG audio frame. A looping sound never ends by itself.
    static int play2d(const std::string& filePath, bool loop = false);
    // Ends the sound at once; its finish callback is not called.
    static void stop(int audioID);
    static void stopAll();
    // Forgets the file's read duration; its sounds stop first, as by stop.
    static void uncache(const std::string& filePath);
    static void uncacheAll();

    // Seconds of the playing sound, or TIME_UNKNOWN.
    static float getDuration(int audioID);
    // PLAYING while the sound runs, ERROR for an id that is not (or no longer) playing.
    static AudioState getState(int audioID);
    // Called with the audio id and the path given to play2d when the sound has played to its end;
    // replaces an earlier callback of that id. Ignored for an id that is not playing.
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

  private:
    // Advances every sound by the frame time and reports the ones that reached their end.
    static void update(float dt);
};

} // namespace experimental
} // namespace cocos2d
