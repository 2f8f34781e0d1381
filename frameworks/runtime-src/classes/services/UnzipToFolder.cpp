#include "UnzipToFolder.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"

using cocos2d::FileUtils;

namespace {

// An entry name of up to 259 bytes and its terminating zero, the platform's path limit.
constexpr uLong kNameBufferSize = 260;
// The most read from an entry and written to its file at a time.
constexpr uLong kCopyChunk = 5 * 1024 * 1024;
// The entry's general purpose flag for an encrypted entry.
constexpr uLong kEncrypted = 1;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// False for a name that is absolute ("/", "\" or a drive letter first) or whose ".." components
// climb above the folder it is extracted into.
bool staysInside(const char* name) {
    if (isSeparator(name[0]) || (name[0] != '\0' && name[1] == ':')) return false;
    int depth = 0;
    const char* part = name;
    while (*part) {
        const char* end = part;
        while (*end && !isSeparator(*end))
            ++end;
        const size_t length = static_cast<size_t>(end - part);
        if (length == 2 && part[0] == '.' && part[1] == '.') {
            if (--depth < 0) return false;
        } else if (length > 0 && !(length == 1 && part[0] == '.')) {
            ++depth;
        }
        part = *end ? end + 1 : end;
    }
    return true;
}

// The reader decodes stored (0) and deflated (8) entries only; it would hand out the bytes of some other
// methods (bzip2) as they are stored, still compressed.
bool decodable(uLong method) {
    return method == 0 || method == Z_DEFLATED;
}

// The name of a compression method of the zip format, for the log.
const char* methodName(uLong method) {
    static const struct {
        uLong method;
        const char* name;
    } names[] = {{9, "deflate64"}, {12, "bzip2"}, {14, "LZMA"},      {93, "Zstandard"},
                 {95, "xz"},       {98, "PPMd"},  {99, "WinZip AES"}};
    for (const auto& known : names) {
        if (known.method == method) return known.name;
    }
    return "an unknown method";
}

// The read buffer of one walk, grown up to one chunk.
class CopyBuffer {
  public:
    unsigned char* get(uLong size) {
        if (size > _size) {
            _bytes.reset(new (std::nothrow) unsigned char[size]);
            _size = _bytes ? size : 0;
        }
        return _bytes.get();
    }

  private:
    std::unique_ptr<unsigned char[]> _bytes;
    uLong _size = 0;
};

// Copies the current entry (size bytes) into target, through file when the probe left it open;
// false when the entry ends early or a write fails.
bool copyEntry(unzFile zip, const std::string& target, FILE* file, uLong size, CopyBuffer& buffer, const char* name) {
    if (!file) file = std::fopen(FileUtils::getInstance()->getSuitableFOpen(target).c_str(), "wb");
    if (!file) return true; // a file that will not open for writing is skipped
    bool whole = true;
    for (uLong copied = 0; copied < size;) {
        const uLong n = size - copied < kCopyChunk ? size - copied : kCopyChunk;
        unsigned char* bytes = buffer.get(n);
        const int read = bytes ? cocos2d::unzReadCurrentFile(zip, bytes, static_cast<unsigned>(n)) : -1;
        if (read <= 0) {
            cocos2d::log("UnzipToFolder: entry %s ends after %lu of %lu bytes", name, copied, size);
            whole = false;
            break;
        }
        if (std::fwrite(bytes, 1, static_cast<size_t>(read), file) != static_cast<size_t>(read)) {
            cocos2d::log("UnzipToFolder: writing %s failed", target.c_str());
            whole = false;
            break;
        }
        copied += static_cast<uLong>(read);
    }
    if (std::fclose(file) != 0 && whole) {
        cocos2d::log("UnzipToFolder: writing %s failed", target.c_str());
        whole = false;
    }
    return whole;
}

// Handles the current entry: false when it fails the extraction; *stop when the walk must end. The
// entry's directory record is read first: its name, method and encryption decide whether it is opened.
bool extractEntry(unzFile zip, const std::string& prefix, const char* password, CopyBuffer& buffer, bool* stop) {
    cocos2d::unz_file_info info;
    char name[kNameBufferSize];
    if (cocos2d::unzGetCurrentFileInfo(zip, &info, name, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    if (info.size_filename >= kNameBufferSize) {
        cocos2d::log("UnzipToFolder: skipped an entry whose name is %lu bytes long", info.size_filename);
        return false;
    }
    if (!staysInside(name)) {
        cocos2d::log("UnzipToFolder: skipped entry %s: it leads out of the folder", name);
        return true;
    }
    if (!decodable(info.compression_method)) {
        cocos2d::log("UnzipToFolder: skipped entry %s: compressed with %s (%lu), which is not read", name,
                     methodName(info.compression_method), info.compression_method);
        return false;
    }
    // Without a password the reader would hand out an encrypted entry's bytes still enciphered.
    if ((info.flag & kEncrypted) != 0 && !password) {
        cocos2d::log("UnzipToFolder: skipped entry %s: it is encrypted and no password was given", name);
        return false;
    }
    const int opened =
        password ? cocos2d::unzOpenCurrentFilePassword(zip, password) : cocos2d::unzOpenCurrentFile(zip);
    if (opened != UNZ_OK) {
        cocos2d::unzCloseCurrentFile(zip);
        return true; // an entry that does not open is skipped
    }
    bool ok = true;
    bool copiedWhole = false;
    FileUtils* files = FileUtils::getInstance();
    const std::string target = prefix + name;
    if (target.back() == '/') {
        files->createDirectory(target);
    } else {
        // The probe's handle, when it opens, is the one the copy writes through: one open a file.
        FILE* probe = std::fopen(files->getSuitableFOpen(target).c_str(), "wb");
        if (!probe) {
            const size_t slash = target.find_last_of("/\\");
            if (!files->createDirectory(slash == std::string::npos ? target : target.substr(0, slash))) {
                *stop = true;
                return false;
            }
        }
        ok = copyEntry(zip, target, probe, info.uncompressed_size, buffer, name);
        copiedWhole = ok;
    }
    // The checksum is checked only once the whole entry has been read.
    if (cocos2d::unzCloseCurrentFile(zip) == UNZ_CRCERROR && copiedWhole) {
        cocos2d::log("UnzipToFolder: entry %s fails its checksum", name);
        ok = false;
    }
    return ok;
}

} // namespace

bool UnzipToFolder(const std::string& zipPath, const std::string& destDir, const char* password, bool fromMemory) {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(zipPath)) return false;

    unsigned char* bytes = nullptr;
    cocos2d::unzFile zip = nullptr;
    if (fromMemory) {
        ssize_t size = 0;
        bytes = files->getFileData(zipPath, "rb", &size);
        if (bytes) zip = cocos2d::unzOpenBuffer(bytes, static_cast<uLong>(size));
    } else {
        // The C library's fopen takes the path (in the ANSI code page on Windows); FileUtils takes UTF-8.
        zip = cocos2d::unzOpen(files->getSuitableFOpen(zipPath).c_str());
    }
    if (!zip) {
        std::free(bytes);
        return false;
    }

    const std::string prefix = !destDir.empty() && destDir.back() == '/' ? destDir : destDir + "/";
    CopyBuffer buffer;
    bool ok = true;
    bool stop = false;
    int status = cocos2d::unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        if (!extractEntry(zip, prefix, password, buffer, &stop)) ok = false;
        if (stop) break;
        status = cocos2d::unzGoToNextFile(zip);
    }
    cocos2d::unzClose(zip);
    std::free(bytes);
    return ok && !stop && status == UNZ_END_OF_LIST_OF_FILE;
}
