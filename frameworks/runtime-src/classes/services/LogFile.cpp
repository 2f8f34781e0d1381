#include "LogFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/FileUtils.h"

namespace {

// The file's bytes, or false when it cannot be opened for reading.
bool readBytes(const std::string& path, std::string* bytes) {
    FILE* file = std::fopen(cocos2d::FileUtils::getInstance()->getSuitableFOpen(path).c_str(), "rb");
    if (!file) return false;
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->append(chunk, got);
    std::fclose(file);
    return true;
}

// Writing a value back and copying it recurse once per level of nesting, so a file or an entry
// nested deeper than this is not taken as JSON (parsing is iterative and never overflows).
constexpr int kMaxNesting = 1000;

// True when value can be written back as it was read: no array or object lies more than limit
// levels deep (value itself is level 1) and every number is finite (a number too large for a double
// reads as an infinity, which the writer cannot write: the file would end where it stands).
bool writable(const rapidjson::Value& value, int limit) {
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [current, level] = pending.back();
        pending.pop_back();
        if (current->IsDouble() && !std::isfinite(current->GetDouble())) return false;
        if (!current->IsArray() && !current->IsObject()) continue;
        if (level > limit) return false;
        if (current->IsArray()) {
            for (const auto& element : current->GetArray()) pending.push_back({&element, level + 1});
        } else {
            for (const auto& member : current->GetObject()) pending.push_back({&member.value, level + 1});
        }
    }
    return true;
}

template <class Writer> void serialize(const rapidjson::Document& array, rapidjson::StringBuffer* out) {
    Writer writer(*out);
    array.Accept(writer);
}

} // namespace

std::string LogFile::folderFor(const std::string& root, const os::LocalTime& time) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "/log/%d-%02d-%02d/%02d-%02d", time.year, time.month, time.day,
                  time.hour, time.minute);
    return root + tail;
}

std::string LogFile::timeText(const os::LocalTime& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second);
    return text;
}

LogFile::LogFile(const std::string& folder) : _folder(folder), _path(folder + "/data.log") {
    _array.SetArray();
}

bool LogFile::load() {
    _array.SetArray();
    auto* files = cocos2d::FileUtils::getInstance();
    if (!files->isDirectoryExist(_folder)) files->createDirectory(_folder);
    std::string bytes;
    if (!readBytes(_path, &bytes)) return true;
    // A zero byte ends RapidJSON's input early, so a file holding one is no clean array either.
    if (std::memchr(bytes.data(), 0, bytes.size()) == nullptr) {
        _array.Parse<rapidjson::kParseIterativeFlag>(bytes.data(), bytes.size());
        if (!_array.HasParseError() && _array.IsArray() && writable(_array, kMaxNesting)) return true;
    }
    _array.SetArray();
    // The file's bytes are never destroyed without a whole copy.
    if (!bytes.empty() && !files->replaceFile(_path + ".bak", bytes.data(), bytes.size())) return false;
    files->removeFile(_path);
    return true;
}

void LogFile::append(const std::string& text, bool withTime, const os::LocalTime& time) {
    auto& allocator = _array.GetAllocator();
    rapidjson::Value element;
    rapidjson::Document parsed;
    parsed.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // In the file the entry lies in the array, and with time in the wrapping object too.
    if (!parsed.HasParseError() && writable(parsed, kMaxNesting - 2))
        element.CopyFrom(parsed, allocator);
    else
        element.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
    if (withTime) {
        const std::string stamp = timeText(time);
        rapidjson::Value wrapped(rapidjson::kObjectType);
        wrapped.AddMember(
            "logtime",
            rapidjson::Value(stamp.data(), static_cast<rapidjson::SizeType>(stamp.size()), allocator),
            allocator);
        wrapped.AddMember("logdata", element, allocator);
        _array.PushBack(wrapped, allocator);
    } else {
        _array.PushBack(element, allocator);
    }
}

long long LogFile::save(bool pretty) const {
    rapidjson::StringBuffer out;
    if (pretty)
        serialize<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(_array, &out);
    else
        serialize<rapidjson::Writer<rapidjson::StringBuffer>>(_array, &out);
    if (!cocos2d::FileUtils::getInstance()->replaceFile(_path, out.GetString(), out.GetSize())) return -1;
    return static_cast<long long>(out.GetSize());
}
