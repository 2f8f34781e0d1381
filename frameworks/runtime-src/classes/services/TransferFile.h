#pragma once

#include <cstddef>
#include <string>

// What the download workers share: where the file goes and how received bytes reach it.

// saveDir followed by fileName when saveDir ends with "/", else saveDir, "/" and fileName. Nothing else
// is normalised: a saveDir ending with "\" still gets a "/", an empty one gives "/" and fileName.
std::string TransferTargetPath(const std::string& saveDir, const std::string& fileName);

// libcurl's write callback into an open FILE* (file): what fwrite wrote, 0 without a file. A short
// count makes libcurl end the transfer with its write error.
size_t TransferWriteToFile(char* data, size_t size, size_t count, void* file);
