#pragma once

#include <array>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileBytes.h"

// What Python's json module reads from a file, written back compact with its text unescaped; ""
// when Python refuses the file.
inline std::string pythonJson(const std::string& path) {
    const std::string command =
        "python3 -c \"import json,sys; print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8')), "
        "ensure_ascii=False, separators=(',', ':')))\" '" +
        path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    std::array<char, 65536> chunk;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        out.append(chunk.data(), got);
    ::pclose(pipe);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Every "data.log" below root/log, oldest minute first (the folder names sort by time).
inline std::vector<std::string> logFiles(const std::string& root) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root + "/log", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == "data.log") files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

#ifndef _WIN32
#include <ctime>
#include <sys/stat.h>

#include "LogFile.h"

// Makes this minute's and the next minute's "data.log" under root named pipes, so that a log writer
// that reads one waits until something is written into it; gives their paths, or none when a pipe
// could not be made.
inline std::vector<std::string> logFilesAsPipes(const std::string& root) {
    std::vector<std::string> pipes;
    for (const std::time_t moment : {std::time(nullptr), std::time(nullptr) + 60}) {
        std::tm parts{};
        localtime_r(&moment, &parts);
        const std::string folder = LogFile::folderFor(
            root, {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, 0});
        std::filesystem::create_directories(folder);
        pipes.push_back(folder + "/data.log");
        if (mkfifo(pipes.back().c_str(), 0600) != 0) return {};
    }
    return pipes;
}
#endif
