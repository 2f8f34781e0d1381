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
