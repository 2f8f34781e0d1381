/*
 * Records voice to files and carries them in command buffers through one process-wide instance
 * that holds a record folder and a save folder, both the writable path until init replaces them.
 * init must come first, since setRecordFile does nothing before it; createSendBuffer packs the
 * named record file, and saveRecordFile writes incoming voice bytes to a numbered file.
 */
#include "AudioRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CCmd_Data.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

using cocos2d::CCmd_Data;
using cocos2d::FileUtils;

namespace {

// The folder as kept: "/" appended when its last character is not one.
std::string asFolder(const std::string& dir) {
    // Callers pass only non-empty text, as back() requires.
    return dir.back() == '/' ? dir : dir + "/";
}

// Creates the folder when it does not exist; true when it exists afterwards.
bool ensureFolder(const std::string& dir) {
    FileUtils* files = FileUtils::getInstance();
    return files->isDirectoryExist(dir) || files->createDirectory(dir);
}

} // namespace

AudioRecorder* AudioRecorder::getInstance() {
    // Built on the first call and never deleted.
    static AudioRecorder* instance = new AudioRecorder;
    return instance;
}

AudioRecorder::AudioRecorder()
    : m_recordDir(FileUtils::getInstance()->getWritablePath()), m_saveDir(m_recordDir) {}

bool AudioRecorder::init(const std::string& recordDir, const std::string& saveDir) {
    // Set even when a folder cannot be made; the result reports only the save folder.
    m_initialised = true;
    if (!recordDir.empty()) m_recordDir = asFolder(recordDir);
    ensureFolder(m_recordDir);
    if (!saveDir.empty()) m_saveDir = asFolder(saveDir);
    return ensureFolder(m_saveDir);
}

bool AudioRecorder::checkInitialised() const {
    if (!m_initialised) cocos2d::log(" do not init AudioRecorder ");
    return m_initialised;
}

void AudioRecorder::setRecordFile(const std::string& name) {
    if (checkInitialised()) m_recordFile = name;
}

CCmd_Data* AudioRecorder::createSendBuffer() const {
    const std::string path = m_recordDir + m_recordFile;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return nullptr;
    ssize_t size = 0;
    unsigned char* bytes = files->getFileData(path, "rb", &size);
    // A failed or empty read gives 0, and longer files are cut to kMaxVoiceBytes; 1000 bytes under
    // the cap give a 1008-byte buffer: a zero word, the count, then the bytes.
    const uint32_t count = bytes && size > 0 ? uint32_t(std::min<ssize_t>(size, kMaxVoiceBytes)) : 0;
    CCmd_Data* buffer = CCmd_Data::create(static_cast<uint16_t>(count + 8));
    if (buffer) {
        const uint32_t zero = 0;
        buffer->append(&zero, sizeof zero);
        buffer->append(&count, sizeof count);
        buffer->append(bytes, static_cast<uint16_t>(count));
    }
    free(bytes);
    return buffer;
}

bool AudioRecorder::saveRecordFile(CCmd_Data* cmd, SavedRecord* saved) {
    uint32_t len = 0;
    if (!cmd->read(&saved->a, sizeof saved->a) || !cmd->read(&saved->b, sizeof saved->b) ||
        !cmd->read(&len, sizeof len))
        return false;
    // Rejected before the counter moves, with the read position left after the three fields.
    if (len > uint32_t(cmd->getLength() - cmd->m_wPosition)) return false;
    ++m_savedFiles;
    char name[32];
    // The counter wraps through kSavedFileNames names, so later saves overwrite earlier files.
    std::snprintf(name, sizeof name, "audio%u.mp3", unsigned(m_savedFiles % kSavedFileNames));
    saved->path = m_saveDir + name;
    // A voice file that could not be written whole is not named: the handler gets "".
    if (!FileUtils::getInstance()->replaceFile(saved->path, cmd->m_pBuffer + cmd->m_wPosition, len))
        saved->path.clear();
    // Skipped even when the write failed, so the next read starts after these bytes.
    cmd->m_wPosition = static_cast<uint16_t>(cmd->m_wPosition + len);
    return true;
}
