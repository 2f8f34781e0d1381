/*
 * Stores short texts in property-list files under the writable path, one integer array per key.
 * save reads the whole map, replaces or adds its key, and writes the whole map back. read finds
 * the key, skips the four leading zeros and rebuilds the text up to the first zero entry.
 */
#include "ValueFile.h"

#include <cstring>

#include "platform/FileUtils.h"

using cocos2d::FileUtils;
using cocos2d::Value;
using cocos2d::ValueMap;
using cocos2d::ValueVector;

namespace {

constexpr std::size_t kLeadingZeros = 4;

} // namespace

std::string ValueFile::pathFor(const std::string& file) {
    std::string path = FileUtils::getInstance()->getWritablePath();
    // An empty writable path becomes "/", so the file then resolves from the root.
    if (path.empty() || path.back() != '/') path += '/';
    return FileUtils::getInstance()->fullPathForFilename(path + file);
}

std::string ValueFile::read(const std::string& file, const std::string& key) {
    const ValueMap map = FileUtils::getInstance()->getValueMapFromFile(pathFor(file));
    const auto it = map.find(key);
    // Only an array with the four leading entries holds a text.
    if (it == map.end() || it->second.getType() != Value::Type::VECTOR) return std::string();
    const ValueVector& bytes = it->second.asValueVector();
    // An array of exactly four entries is an empty text. A shorter array is read as no text at
    // all.
    if (bytes.size() <= kLeadingZeros) return std::string();
    std::string text;
    for (std::size_t i = kLeadingZeros; i < bytes.size(); ++i) {
        // Only the low 8 bits count, so -56 (what save writes for byte 0xC8) and 200 both read
        // back as 0xC8.
        const char byte = static_cast<char>(bytes[i].asInt() & 0xFF);
        if (byte == 0) break;
        text += byte;
    }
    return text;
}

bool ValueFile::save(const std::string& file, const std::string& key, const std::string& value) {
    const std::string path = pathFor(file);
    ValueMap map = FileUtils::getInstance()->getValueMapFromFile(path);
    ValueVector bytes;
    // strlen stops at the first zero byte, so a value of "ab", a zero byte, then "cd" is stored as
    // "ab".
    const std::size_t length = std::strlen(value.c_str());
    // An empty value stores an empty array, which read reports as "", the same as a missing key.
    if (length > 0) {
        bytes.reserve(kLeadingZeros + length);
        for (std::size_t i = 0; i < kLeadingZeros; ++i)
            bytes.emplace_back(0);
        for (std::size_t i = 0; i < length; ++i)
            bytes.emplace_back(static_cast<int>(static_cast<signed char>(value[i])));
    }
    map[key] = Value(std::move(bytes));
    return FileUtils::getInstance()->writeToFile(map, path);
}
