#pragma once

#include <string>
#include <vector>

// This process's arguments, program first, as UTF-8.
std::vector<std::string> processArguments();
