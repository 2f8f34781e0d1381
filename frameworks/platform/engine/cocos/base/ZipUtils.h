#pragma once

#include <unzip.h>

namespace cocos2d {

// The engine's zip reading: minizip's reader, reached through the engine's namespace.
using ::unz_file_info;
using ::unzClose;
using ::unzCloseCurrentFile;
using ::unzFile;
using ::unzGetCurrentFileInfo;
using ::unzGoToFirstFile;
using ::unzGoToNextFile;
using ::unzOpen;
using ::unzOpenCurrentFile;
using ::unzOpenCurrentFilePassword;
using ::unzReadCurrentFile;

// Opens an archive held in memory (read only). The bytes are not copied: they must outlive the
// handle. Null when the bytes are no zip archive.
unzFile unzOpenBuffer(const void* buffer, uLong bufferSize);

} // namespace cocos2d
