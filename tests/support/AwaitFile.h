#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

// The bytes of a file that another process publishes (writes under a temporary name, then renames),
// once it can be read; nothing when it could not within the limit. It waits until the file opens,
// not until its name exists: on Windows the publisher's rename still holds the file for a moment
// after the name appears, and an open in that moment fails with a sharing violation.
inline std::optional<std::string> AwaitFile(const std::string& path,
                                            std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
        if (in) return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
