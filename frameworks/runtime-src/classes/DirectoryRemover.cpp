#include "DirectoryRemover.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "os.h"

namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) {
    return c == '/' || c == static_cast<char>(fs::path::preferred_separator);
}

std::string childPath(const std::string& dir, const std::string& name) {
    std::string path = dir;
    if (path.empty() || !isSeparator(path.back()))
        path += static_cast<char>(fs::path::preferred_separator);
    return path + name;
}

// Paths are UTF-8; the os layer gives them the system's form (Windows would read a plain narrow path
// in its ANSI code page).
void removePath(const std::string& path, os::PathKind kind) {
    std::error_code ec;
    if (kind == os::PathKind::Link)
        os::removeLink(path); // the link goes, its target stays
    else
        fs::remove(os::filesystemPath(path), ec);
}

} // namespace

bool DirectoryRemover::removeContents(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(os::filesystemPath(dir), ec);
    if (ec) {
        // Said for every folder that cannot be entered, the one given or one inside it.
        std::printf("chdir failed: %s\n", dir.c_str());
        return false;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().u8string());
    }
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.') continue;
        const std::string path = childPath(dir, name);
        const os::PathKind kind = os::pathKind(path);
        if (kind == os::PathKind::Directory) {
            removeContents(path);
            std::printf("remove dir: %s\n", path.c_str());
            removePath(path, kind);
        } else {
            // Files and links alike (a junction on Windows too): a link goes, its target stays.
            removePath(path, kind);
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
    while (target.size() > 1 && isSeparator(target.back()) && !(target.size() == 3 && target[1] == ':'))
        target.pop_back();
    const os::PathKind kind = os::pathKind(target);
    if (kind == os::PathKind::Link) {
        removePath(target, kind);
        std::printf("remove file: %s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }
    if (kind != os::PathKind::Directory) {
        std::printf("chdir failed: %s\n", path.c_str());
        std::fflush(stdout);
        return true;
    }
    if (!removeContents(target)) {
        std::fflush(stdout);
        return false;
    }
    // Fails, silently, while entries are left inside.
    removePath(target, kind);
    std::fflush(stdout);
    return true;
}
