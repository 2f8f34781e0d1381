// Value files (property lists of integer arrays) as readByDecrypt reads them: ValueFile::read over a
// file in the writable path for the input's key and the file's own keys, then a save into the same
// file, which must read back. The first input byte is the key's length, the key follows, the rest
// is the file.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "ValueFile.h"
#include "platform/FileUtils.h"
#include "platform/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        cocos2d::FileUtils::getInstance()->setWritablePath(FuzzDir().path() + "/");
        return true;
    }();
    (void)ready;
    size_t keyLength = FuzzTakeByte(data, size);
    if (keyLength > size) keyLength = size;
    const std::string key = FuzzText(data, keyLength);
    const std::string file = FuzzText(data + keyLength, size - keyLength);
    FuzzDir().write("values.plist", file);
    ValueFile::read("values.plist", key);
    int keys = 0;
    for (const auto& entry : cocos2d::PropertyList::parseMap(file.data(), file.size())) {
        if (++keys > 8) break;
        ValueFile::read("values.plist", entry.first);
    }
    cocos2d::PropertyList::parseVector(file.data(), file.size());
    // A stored text reads back unchanged, whatever else the file held. Key and text end at their
    // first zero byte (the file is XML text).
    const std::string text(key.c_str(), std::strlen(key.c_str()));
    if (ValueFile::save("values.plist", text, text) && ValueFile::read("values.plist", text) != text)
        __builtin_trap();
    return 0;
}
