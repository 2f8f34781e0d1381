#include "DirectoryRemover.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string childPath(const std::string& dir, const std::string& name) {
    std::string path = dir;
    if (path.empty() || path.back() != fs::path::preferred_separator)
        path += static_cast<char>(fs::path::preferred_separator);
    return path + name;
}

bool isRealDirectory(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

} // namespace

bool DirectoryRemover::removeContents(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        // Said for every folder that cannot be entered, the one given or one inside it.
        std::printf("chdir failed: %s\n", dir.c_str());
        return false;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.') continue;
        const std::string path = childPath(dir, name);
        if (isRealDirectory(path)) {
            removeContents(path);
            std::printf("remove dir: %s\n", path.c_str());
            fs::remove(path, ec);
        } else {
            // Files and links alike: a link goes, its target stays.
            fs::remove(path, ec);
            std::printf("remove file: %s\n", path.c_str());
        }
    }
    return true;
}

bool DirectoryRemover::removeDirectory(const std::string& path) {
    // A trailing separator would make the system resolve a link named as the path.
    // The system reads a path up to its first zero byte: the rest would be joined to every entry's
    // name, so the walk would enter the same folder again without end.
    std::string target = path.substr(0, path.find('\0'));
    while (target.size() > 1 && target.back() == fs::path::preferred_separator)
        target.pop_back();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (status.type() == fs::file_type::symlink) {
        fs::remove(target, ec);
        std::printf("remove file: %s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }
    if (status.type() != fs::file_type::directory) {
        std::printf("chdir failed: %s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }
    if (!removeContents(target)) {
        std::fflush(stdout);
        return false;
    }
    // Fails, silently, while entries are left inside.
    fs::remove(target, ec);
    std::fflush(stdout);
    return true;
}
