/*
 * Builds the path a download is saved to and writes received bytes into an open FILE*.
 */
#include "TransferFile.h"

#include <cstdio>

std::string TransferTargetPath(const std::string& saveDir, const std::string& fileName) {
    // For example, "dl/" and "a.zip" give "dl/a.zip", and "dl" gives the same.
    if (!saveDir.empty() && saveDir.back() == '/') return saveDir + fileName;
    return saveDir + "/" + fileName;
}

size_t TransferWriteToFile(char* data, size_t size, size_t count, void* file) {
    if (!file) return 0;
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}
