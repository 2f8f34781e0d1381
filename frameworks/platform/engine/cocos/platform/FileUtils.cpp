#include "platform/FileUtils.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <sys/mman.h>
#endif

#include "base/Log.h"
#include "base/xxtea.h"
#include "os.h"
#include "platform/PropertyList.h"

namespace cocos2d {

namespace {

// The code this engine build reports through getRandomCode.
constexpr int kEngineRandomCode = 20171128;

std::mutex s_instanceMutex;
FileUtils* s_instance = nullptr;

std::string withForwardSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

namespace fs = std::filesystem;

// Paths are UTF-8 on every system; the os layer gives them the system's form. One that names no file
// (on Windows, bytes that are not UTF-8) is found nowhere, quietly.
fs::file_type typeOf(const std::string& path) {
    std::error_code ec;
    return path.empty() ? fs::file_type::not_found : fs::status(os::filesystemPath(path), ec).type();
}

// The log stays UTF-8: the bytes of such a path beyond ASCII are written as \xNN.
void logNamesNoFile(const std::string& path) {
    std::string shown;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    log("cocos2d: FileUtils: %s names no file (it is not UTF-8 text)", shown.c_str());
}

// The system's form of a path that a change names (made, removed, renamed, written). One that names no
// file gives an empty path, on which the change fails, and a log line.
fs::path changedPath(const std::string& path) {
    fs::path system = os::filesystemPath(path);
    if (system.empty() && !path.empty()) {
        logNamesNoFile(path);
    }
    return system;
}

bool isRegularFile(const std::string& path) {
    return typeOf(path) == fs::file_type::regular;
}

bool isFolder(const std::string& path) {
    return typeOf(path) == fs::file_type::directory;
}

// How much of a path names its root, which exists without being made: "/" on POSIX; "/", "C:/" and
// "//server/share/" on Windows.
size_t rootLength(const std::string& path) {
#ifdef _WIN32
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        size_t end = path.find_first_of("/\\", 2); // after the server
        if (end != std::string::npos) {
            end = path.find_first_of("/\\", end + 1); // after the share
        }
        return end == std::string::npos ? path.size() : end + 1;
    }
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && isSeparator(path[0]) ? 1 : 0;
#else
    return !path.empty() && path[0] == '/' ? 1 : 0;
#endif
}

// A large buffer filled once (an archive read whole) takes huge pages where the system allows them:
// one page fault per 2 MiB instead of one per 4 KiB.
void adviseHugePages(void* buffer, size_t length) {
#ifdef _WIN32
    (void)buffer; // large pages need a privilege there; ordinary pages it is
    (void)length;
#else
    constexpr size_t kHugePage = 2 * 1024 * 1024;
    constexpr uintptr_t kPage = 4096;
    if (length < kHugePage) {
        return;
    }
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + length) & ~(kPage - 1);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

std::string defaultWritablePath() {
    const std::string base = os::getDataHome();
    std::string name = os::getExecutablePath();
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    return withTrailingSlash(base) + (name.empty() ? std::string("client") : name) + "/";
}

} // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) {
        s_instance = new FileUtils;
    }
    return s_instance;
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    delete s_instance;
    s_instance = nullptr;
}

FileUtils::FileUtils() : _randomCode(kEngineRandomCode) {
    _defaultResRootPath = withTrailingSlash(os::getCurrentDirectory());
    _searchPaths.push_back(_defaultResRootPath);
}

std::string FileUtils::absoluteFolder(const std::string& path) const {
    std::string folder = withForwardSlashes(path);
    if (!isAbsolutePath(folder)) {
        folder = _defaultResRootPath + folder;
    }
    return withTrailingSlash(folder);
}

void FileUtils::applySearchPaths(const std::vector<std::string>& searchPaths) {
    _searchPaths.clear();
    bool hasRoot = false;
    for (const std::string& path : searchPaths) {
        const std::string folder = absoluteFolder(path);
        hasRoot = hasRoot || folder == _defaultResRootPath;
        _searchPaths.push_back(folder);
    }
    // The resource root is always searched, last.
    if (!hasRoot && !_defaultResRootPath.empty()) {
        _searchPaths.push_back(_defaultResRootPath);
    }
    _fullPathCache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _originalSearchPaths = searchPaths;
    applySearchPaths(searchPaths);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const std::string folder = absoluteFolder(path);
    if (front) {
        _originalSearchPaths.insert(_originalSearchPaths.begin(), path);
        _searchPaths.insert(_searchPaths.begin(), folder);
    } else {
        _originalSearchPaths.push_back(path);
        _searchPaths.push_back(folder);
    }
    _fullPathCache.clear();
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    const std::string root = withTrailingSlash(withForwardSlashes(path));
    if (root == _defaultResRootPath) {
        return;
    }
    // Relative search paths move with the root; an empty root falls back to the current folder.
    _defaultResRootPath = root.empty() ? withTrailingSlash(os::getCurrentDirectory()) : root;
    applySearchPaths(_originalSearchPaths);
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _fullPathCache.clear();
}

std::string FileUtils::searchFullPath(const std::string& filename) const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        return cached->second;
    }
    for (const std::string& folder : _searchPaths) {
        const std::string candidate = folder + filename;
        if (isRegularFile(candidate)) {
            _fullPathCache[filename] = candidate;
            return candidate;
        }
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return std::string();
    }
    const std::string name = withForwardSlashes(filename);
    if (isAbsolutePath(name)) {
        return name;
    }
    std::string full = searchFullPath(name);
    if (full.empty() && isPopupNotify()) {
        log("cocos2d: fullPathForFilename: No file found at %s. Possible missing file.", filename.c_str());
    }
    return full;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _writablePath.empty() ? defaultWritablePath() : _writablePath;
}

void FileUtils::setWritablePath(const std::string& writablePath) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _writablePath = withTrailingSlash(withForwardSlashes(writablePath));
}

bool FileUtils::readWholeFile(const std::string& fullPath, unsigned char** bytes, ssize_t* size) const {
    *bytes = nullptr;
    *size = 0;
    if (!isRegularFile(fullPath)) {
        return false;
    }
    FILE* file = std::fopen(getSuitableFOpen(fullPath).c_str(), "rb");
    if (!file) {
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length < 0) {
        std::fclose(file);
        return false;
    }
    // One spare byte so an empty file still gives a buffer the caller can free.
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!buffer) {
        std::fclose(file);
        return false;
    }
    adviseHugePages(buffer, static_cast<size_t>(length));
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    if (read != static_cast<size_t>(length)) {
        std::free(buffer);
        return false;
    }
    *bytes = buffer;
    *size = static_cast<ssize_t>(length);
    return true;
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size) const {
    (void)mode; // always binary on this platform
    ssize_t length = 0;
    unsigned char* bytes = nullptr;
    const std::string full = fullPathForFilename(filename);
    if (!readWholeFile(full, &bytes, &length)) {
        if (isPopupNotify()) {
            log("Get data from file(%s) failed!", filename.c_str());
        }
    }
    if (size) {
        *size = length;
    }
    return bytes;
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    Data data;
    ssize_t length = 0;
    unsigned char* bytes = nullptr;
    if (!readWholeFile(fullPathForFilename(filename), &bytes, &length) || length == 0) {
        std::free(bytes);
        return data;
    }
    if (isEncryptoHead(bytes, length)) {
        ssize_t plainLength = 0;
        unsigned char* plain = decryptoData(bytes, length, &plainLength);
        std::free(bytes);
        if (!plain) {
            log("cocos2d: FileUtils: %s could not be deciphered", filename.c_str());
            return data;
        }
        bytes = plain;
        length = plainLength;
    }
    data.fastSet(bytes, length);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    const Data data = getDataFromFile(filename);
    if (data.isNull()) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) const {
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(dataStr.data()), static_cast<ssize_t>(dataStr.size()));
    return writeDataToFile(data, fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    return replaceFile(fullPath, data.getBytes(), static_cast<size_t>(data.getSize()));
}

namespace {

// errno's word for a failed std::filesystem call.
int errnoOf(const std::error_code& ec) {
    return ec.category() == std::generic_category() ? ec.value() : EIO;
}

// The stream's position, past 2 GiB too.
long long tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<long long>(ftello(file));
#endif
}

} // namespace

bool FileUtils::replaceFile(const std::string& fullPath, const std::function<bool(std::FILE*)>& write) const {
    // A fixed name beside the file: the rename stays within one folder (one file system), and a
    // temporary file left by a process that died is taken over by the next write instead of piling up.
    const std::string path = withForwardSlashes(fullPath);
    const std::string temporary = path + ".writing";
    const std::string narrow = getSuitableFOpen(path); // logs a name that names no file
    errno = 0;
    FILE* file = narrow.empty() ? nullptr : std::fopen((narrow + ".writing").c_str(), "wb");
    if (!file) {
        return false;
    }
    // The name is a file's name (narrow is not empty), so the system forms of both paths are too.
    const fs::path from = os::filesystemPath(temporary), to = os::filesystemPath(path);
    errno = 0;
    bool whole = write(file) && std::fflush(file) == 0 && std::ferror(file) == 0;
    const long long length = whole ? tell(file) : -1;
    int error = errno;
    if (std::fclose(file) != 0 && whole) {
        whole = false;
        error = errno; // the last bytes did not reach the file
    }
    std::error_code ec;
    // A C library may take a write that the system cut short for a whole one (Windows' can, when the
    // disk fills in the middle of it): the file must hold every byte written to it.
    if (whole && static_cast<long long>(fs::file_size(from, ec)) != length) {
        whole = false;
        error = ec ? errnoOf(ec) : EIO;
    }
    if (whole) {
        fs::rename(from, to, ec); // replaces the file, on Windows too
        if (!ec) {
            return true;
        }
        error = errnoOf(ec);
    }
    fs::remove(from, ec);
    errno = error; // why the file was not replaced, not what the clean-up met
    return false;
}

bool FileUtils::replaceFile(const std::string& fullPath, const void* bytes, size_t size) const {
    return replaceFile(fullPath, [bytes, size](std::FILE* file) {
        return size == 0 || std::fwrite(bytes, 1, size, file) == size;
    });
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    const Data data = getDataFromFile(filename);
    if (data.isNull()) {
        return ValueMap();
    }
    return PropertyList::parseMap(reinterpret_cast<const char*>(data.getBytes()),
                                  static_cast<size_t>(data.getSize()));
}

ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize) const {
    return filesize > 0 ? PropertyList::parseMap(filedata, static_cast<size_t>(filesize)) : ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    const Data data = getDataFromFile(filename);
    if (data.isNull()) {
        return ValueVector();
    }
    return PropertyList::parseVector(reinterpret_cast<const char*>(data.getBytes()),
                                     static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) const {
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const {
    return writeStringToFile(PropertyList::serialize(Value(dict)), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const {
    return writeStringToFile(PropertyList::serialize(Value(vecData)), fullPath);
}

bool FileUtils::isFileExist(const std::string& filename) const {
    const std::string name = withForwardSlashes(filename);
    if (isAbsolutePath(name)) {
        return isRegularFile(name);
    }
    return !name.empty() && !searchFullPath(name).empty();
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    const std::string name = withForwardSlashes(dirPath);
    if (name.empty()) {
        return false;
    }
    if (isAbsolutePath(name)) {
        return isFolder(name);
    }
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    for (const std::string& folder : _searchPaths) {
        if (isFolder(folder + name)) {
            return true;
        }
    }
    return false;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    // Windows: a drive letter with its separator, a UNC name or a drive's root; POSIX: "/" first.
    const size_t root = rootLength(path);
    return root > 0 && (root != 2 || path[1] != ':');
}

bool FileUtils::createDirectory(const std::string& dirPath) const {
    const std::string path = withForwardSlashes(dirPath);
    if (path.empty()) {
        return false;
    }
    // Each missing folder from the top down; an existing one (made meanwhile by someone else) is fine.
    size_t pos = rootLength(path);
    while (pos != std::string::npos && pos < path.size()) {
        pos = path.find('/', pos);
        const std::string part = pos == std::string::npos ? path : path.substr(0, pos);
        std::error_code ec;
        if (!part.empty() && !isFolder(part) && !fs::create_directory(changedPath(part), ec) && !isFolder(part)) {
            return false;
        }
        if (pos != std::string::npos) {
            ++pos;
        }
    }
    return isFolder(path);
}

bool FileUtils::removeFile(const std::string& filepath) const {
    // Files and links, never a folder.
    const std::string path = withForwardSlashes(filepath);
    if (path.empty() || os::pathKind(path) == os::PathKind::Directory) {
        return false;
    }
    std::error_code ec;
    return fs::remove(changedPath(path), ec);
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name) const {
    const std::string folder = withTrailingSlash(withForwardSlashes(path));
    return renameFile(folder + oldname, folder + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) const {
    const std::string from = withForwardSlashes(oldfullpath);
    const std::string to = withForwardSlashes(newfullpath);
    if (!isRegularFile(from)) {
        log("cocos2d: FileUtils: could not rename %s to %s: no file there", from.c_str(), to.c_str());
        return false;
    }
    std::error_code ec;
    fs::rename(changedPath(from), changedPath(to), ec); // replaces an existing file, on Windows too
    if (ec) {
        log("cocos2d: FileUtils: could not rename %s to %s: %s", from.c_str(), to.c_str(),
            ec.message().c_str());
    }
    return !ec;
}

long FileUtils::getFileSize(const std::string& filepath) const {
    std::string full = withForwardSlashes(filepath);
    if (!isAbsolutePath(full)) {
        full = searchFullPath(full);
    }
    if (!isRegularFile(full)) {
        return -1;
    }
    std::error_code ec;
    const auto size = fs::file_size(os::filesystemPath(full), ec);
    return ec ? -1 : static_cast<long>(size);
}

std::string FileUtils::getFileExtension(const std::string& filePath) const {
    const size_t dot = filePath.find_last_of('.');
    const size_t slash = filePath.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    std::string extension = filePath.substr(dot);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
    // "\\" separates folders as on Windows; the system's narrow calls decide the text.
    const std::string path = withForwardSlashes(filenameUtf8);
    std::string narrow = os::narrowFilePath(path);
    if (narrow.empty() && !path.empty()) {
        logNamesNoFile(path); // fopen of "" fails: nothing is read or written
    }
    return narrow;
}

void FileUtils::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (key && keyLen > 0 && sign && signLen > 0) {
        _xxteaKey.assign(key, static_cast<size_t>(keyLen));
        _xxteaSign.assign(sign, static_cast<size_t>(signLen));
        _xxteaEnabled = true;
    } else {
        cleanupXXTEAKeyAndSign();
    }
}

void FileUtils::cleanupXXTEAKeyAndSign() {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _xxteaKey.clear();
    _xxteaSign.clear();
    _xxteaEnabled = false;
}

bool FileUtils::isEncryptoHead(const unsigned char* data, ssize_t len) const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _xxteaEnabled && data && len >= static_cast<ssize_t>(_xxteaSign.size()) &&
           std::memcmp(data, _xxteaSign.data(), _xxteaSign.size()) == 0;
}

unsigned char* FileUtils::decryptoData(const unsigned char* data, ssize_t len, ssize_t* outLen) const {
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (outLen) {
        *outLen = 0;
    }
    if (!isEncryptoHead(data, len)) {
        return nullptr;
    }
    const size_t signLength = _xxteaSign.size();
    xxtea_long plainLength = 0;
    unsigned char* plain =
        xxtea_decrypt(data + signLength, static_cast<xxtea_long>(len - static_cast<ssize_t>(signLength)),
                      reinterpret_cast<const unsigned char*>(_xxteaKey.data()),
                      static_cast<xxtea_long>(_xxteaKey.size()), &plainLength);
    if (plain && outLen) {
        *outLen = static_cast<ssize_t>(plainLength);
    }
    return plain;
}

int FileUtils::getRandomCode() const {
    return _randomCode;
}

} // namespace cocos2d
