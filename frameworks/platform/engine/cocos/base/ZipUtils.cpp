/*
 * Lets minizip read a zip archive straight from memory. unzOpenBuffer passes a stack MemoryStream
 * as the file name, along with a table of callbacks. minizip's open callback copies that stream to
 * the heap; read, seek and tell then move a position inside the borrowed bytes, and close frees
 * the copy. Writing is refused.
 */
#include "base/ZipUtils.h"

#include <cstring>
#include <new>

namespace cocos2d {

namespace {

// One open archive in memory: minizip reads it through the callbacks below.
struct MemoryStream {
    const unsigned char* bytes;
    ZPOS64_T size;
    ZPOS64_T position;
};

voidpf ZCALLBACK openMemory(voidpf, const void* source, int mode) {
    // Only read mode is accepted; any write mode gets no stream.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return new (std::nothrow) MemoryStream(*static_cast<const MemoryStream*>(source));
}

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buf, uLong size) {
    auto* memory = static_cast<MemoryStream*>(stream);
    const ZPOS64_T left = memory->size - memory->position;
    // Reads are clamped to what is left, so at the end of the buffer the count is 0.
    const uLong count = size < left ? size : static_cast<uLong>(left);
    std::memcpy(buf, memory->bytes + memory->position, count);
    memory->position += count;
    return count;
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* memory = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = memory->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = memory->size;
        break;
    default:
        return -1;
    }
    // The check subtracts rather than adds, so it cannot overflow, and position stays within
    // 0..size. Example: with size 100 and SEEK_CUR at 40, an offset of 60 reaches 100 and is
    // allowed, while 61 fails.
    if (offset > memory->size - base) return -1;
    memory->position = base + offset;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

// The memory stream keeps no error state.
int ZCALLBACK errorMemory(voidpf, voidpf) {
    return 0;
}

} // namespace

unzFile unzOpenBuffer(const void* buffer, uLong bufferSize) {
    if (!buffer) return nullptr;
    // Handed to openMemory, which copies it; minizip opens the stream only here.
    MemoryStream source{static_cast<const unsigned char*>(buffer), bufferSize, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = errorMemory;
    functions.opaque = nullptr;
    return unzOpen2_64(&source, &functions);
}

} // namespace cocos2d
