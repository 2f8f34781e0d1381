#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "FileBytes.h"

// Files that one process of the tests writes and another waits for. A file is published whole: written
// under a temporary name, then renamed over its own, so a reader never sees part of it.

// Publishes bytes as path (UTF-8; an older file there is replaced); false when it could not.
inline bool PublishFile(const std::string& path, const std::string& bytes) {
    const std::filesystem::path target = std::filesystem::u8path(path);
    std::filesystem::path temporary = target;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    return !error;
}

// The bytes of a published file, once it can be read; nothing when it could not within the limit. It
// waits until the file opens, not until its name exists: on Windows the publisher's rename still holds
// the file for a moment after the name appears, and an open in that moment fails with a sharing
// violation.
inline std::optional<std::string> AwaitFile(const std::string& path,
                                            std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
        if (in) return StreamBytes(in);
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
