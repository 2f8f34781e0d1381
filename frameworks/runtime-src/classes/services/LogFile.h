#pragma once

#include <string>

#include <rapidjson/document.h>

#include "os.h"

// One minute's log file, "data.log": a JSON array with one element per entry. It is read whole,
// extended in memory and written back whole, in place of the old file only once it is complete.
class LogFile {
  public:
    // The minute's folder: "<root>/log/<year>-<month>-<day>/<hour>-<minute>" (the root as given).
    static std::string folderFor(const std::string& root, const os::LocalTime& time);
    // The "logtime" text: "<year>/<month>/<day> <hour>:<minute>:<second>".
    static std::string timeText(const os::LocalTime& time);

    explicit LogFile(const std::string& folder);

    // Makes the folder when missing and reads the file's array. A file that holds anything but a
    // JSON array is copied byte for byte to "data.log.bak" (when it has bytes) and removed; the
    // array then starts empty, as it does without a file. False when such a file could not be copied:
    // it stays as it is, and nothing may be saved over it.
    bool load();
    // Appends the text as its JSON value when it is one JSON document, else as a string; with time,
    // wrapped as {"logtime": ..., "logdata": ...}.
    void append(const std::string& text, bool withTime, const os::LocalTime& time);
    // Replaces the file with the whole array, indented by four spaces or compact, and gives the bytes
    // written, or -1 when the file could not be replaced (it then keeps what it held).
    long long save(bool pretty) const;

    const std::string& path() const { return _path; }
    rapidjson::SizeType size() const { return _array.Size(); }

  private:
    std::string _folder;
    std::string _path;
    rapidjson::Document _array;
};
