#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace cocos2d {

// File lookup and I/O. Paths use "/" on this platform; folders given to the setters have "\\" turned
// into "/" and gain a trailing "/". Lookups and reads are safe from worker threads.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Lookup: absolute names as they are; others through each search path in order
    // (a relative search path lies under the default resource root). Empty when not found.
    std::string fullPathForFilename(const std::string& filename) const;
    void setSearchPaths(const std::vector<std::string>& searchPaths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    void addSearchPath(const std::string& path, bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }
    void purgeCachedEntries();

    // Always ends with "/".
    std::string getWritablePath() const;
    void setWritablePath(const std::string& writablePath);

    std::string getStringFromFile(const std::string& filename) const;
    Data getDataFromFile(const std::string& filename) const;
    // A malloc'ed buffer that the caller frees, or null; *size gets the length (0 on failure).
    unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size) const;
    // Whole-file writes replace the file (see replaceFile).
    bool writeStringToFile(const std::string& dataStr, const std::string& fullPath) const;
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    // Replaces the file with what write puts into the stream it is handed, whole or not at all: the
    // new content goes to "<fullPath>.writing" beside it, which is closed and then renamed over the
    // file in one step. When opening, writing (write gives false or the stream errs), closing or the
    // rename fails, the temporary file is removed, the file keeps what it held and errno says why (0
    // when write failed without the system's word). A temporary file that a process left when it died
    // is read by no one and emptied by the next write of that file.
    bool replaceFile(const std::string& fullPath, const std::function<bool(std::FILE*)>& write) const;
    bool replaceFile(const std::string& fullPath, const void* bytes, size_t size) const;

    // Value maps as XML property lists.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* filedata, int filesize) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;
    bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
    bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const;

    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const;
    // Creates missing parents; true when the folder exists afterwards.
    bool createDirectory(const std::string& dirPath) const;
    bool removeFile(const std::string& filepath) const;
    // Moves a file (replacing one at the new path); false, logged with the reason, when it cannot.
    bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) const;
    bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) const;
    long getFileSize(const std::string& filepath) const;
    std::string getFileExtension(const std::string& filePath) const;
    // A UTF-8 path as the C library's file functions take it ("\\" becomes "/").
    std::string getSuitableFOpen(const std::string& filenameUtf8) const;

    void setPopupNotify(bool notify) { _popupNotify = notify; }
    bool isPopupNotify() const { return _popupNotify; }

    // Resource cipher: files that begin with the sign are XXTEA-enciphered with the key.
    void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    void cleanupXXTEAKeyAndSign();
    // True when data begins with the sign.
    bool isEncryptoHead(const unsigned char* data, ssize_t len) const;
    // Deciphers data that begins with the sign into a malloc'ed buffer (caller frees); null on failure.
    unsigned char* decryptoData(const unsigned char* data, ssize_t len, ssize_t* outLen) const;
    int getRandomCode() const;

private:
    FileUtils();
    std::string searchFullPath(const std::string& filename) const;
    std::string absoluteFolder(const std::string& path) const;
    void applySearchPaths(const std::vector<std::string>& searchPaths);
    bool readWholeFile(const std::string& fullPath, unsigned char** bytes, ssize_t* size) const;

    // Guards the paths and the lookup cache (worker threads look files up too).
    mutable std::recursive_mutex _mutex;

    std::vector<std::string> _searchPaths;
    std::vector<std::string> _originalSearchPaths;
    std::string _defaultResRootPath;
    std::string _writablePath;
    std::atomic<bool> _popupNotify{true};
    mutable std::unordered_map<std::string, std::string> _fullPathCache;

    // The four resource-cipher fields.
    std::string _xxteaKey;
    std::string _xxteaSign;
    bool _xxteaEnabled = false;
    int _randomCode = 0;
};

} // namespace cocos2d
