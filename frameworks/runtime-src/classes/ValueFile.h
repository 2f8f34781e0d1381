#pragma once

#include <string>

// Value files under the writable path: property lists in which each key maps to an array of
// integers, four zeros then the stored text's bytes as signed 8-bit numbers. Nothing is enciphered.
class ValueFile {
  public:
    // The text stored under key, or "" when the file, the key or a text is missing.
    static std::string read(const std::string& file, const std::string& key);
    // Stores value (up to its first zero byte) under key and rewrites the whole file; the file's
    // other keys stay. False when the file cannot be written.
    static bool save(const std::string& file, const std::string& key, const std::string& value);
    // Writable path, a "/" unless it ends with one, and the file name, through the file lookup.
    static std::string pathFor(const std::string& file);
};
