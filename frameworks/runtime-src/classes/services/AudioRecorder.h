#pragma once

#include <cstdint>
#include <string>

namespace cocos2d {
class CCmd_Data;
}

// Carries voice messages as files inside message buffers. The sender's voice file, already in the
// record folder, is packed into a send buffer; a received voice record is written to the save folder
// under one of thirty rotating names. Nothing here records sound. One instance, main thread only.
class AudioRecorder {
  public:
    // The most voice bytes a send buffer carries; a longer file is cut.
    static constexpr uint32_t kMaxVoiceBytes = 15000;
    static constexpr int kSavedFileNames = 30;
    static constexpr const char* kDefaultRecordFile = "record.mp3";

    // The instance, made on first use with both folders at the writable path.
    static AudioRecorder* getInstance();

    // Marks the recorder initialised, takes the non-empty folders (a "/" appended when missing) and
    // creates the ones that do not exist. True when the save folder exists afterwards.
    bool init(const std::string& recordDir, const std::string& saveDir);
    // The name of the file to send, relative to the record folder; before init only a warning.
    void setRecordFile(const std::string& name);
    // The warning that the recorder is not initialised, when it is not; false then.
    bool checkInitialised() const;

    // A new fixed, autoreleased buffer of N + 8 bytes: 0, N (both 32-bit little-endian) and the
    // first N bytes of the record file, N its size capped at kMaxVoiceBytes. Null when no file
    // is at the path.
    cocos2d::CCmd_Data* createSendBuffer() const;

    struct SavedRecord {
        uint32_t a = 0;
        uint32_t b = 0;
        std::string path;
    };
    // Reads a, b and len (32-bit each) at the buffer's position and writes the len voice bytes that
    // follow to the next rotating file in the save folder, leaving the position after them. False
    // when the record is incomplete: then nothing is written, the counter keeps its value and the
    // fields read so far stay consumed. A file that cannot be written whole still counts, keeps what
    // it held and yields "" as the path.
    bool saveRecordFile(cocos2d::CCmd_Data* cmd, SavedRecord* saved);

    const std::string& recordDir() const { return m_recordDir; }
    const std::string& saveDir() const { return m_saveDir; }
    const std::string& recordFile() const { return m_recordFile; }
    bool isInitialised() const { return m_initialised; }

  private:
    AudioRecorder();

    std::string m_recordDir;
    std::string m_saveDir;
    std::string m_recordFile;
    bool m_initialised = false;
    // Numbers the saved files: "audio%d.mp3" with the count modulo kSavedFileNames, taken after the
    // increase. Unsigned, so that it wraps instead of overflowing.
    uint32_t m_savedFiles = 0;
};
