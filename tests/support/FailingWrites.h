#pragma once

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs fn in a child process whose writes cannot take a file past limit bytes: such a write fails
// (EFBIG) as on a full disk, and the process goes on. Gives fn's result, or -1 when the child did not
// exit by itself. fn runs on the child's only thread: it must not wait for the parent's threads.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& fn) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(125);
        _exit(fn());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

// The temporary files of whole-file writes ("<name>.writing") below folder: what writes that failed
// or were cut off left behind.
inline std::vector<std::string> TemporaryFilesLeft(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::u8path(folder)))
        if (entry.path().extension() == ".writing") names.push_back(entry.path().generic_u8string());
    return names;
}
