#pragma once

#include <string>
#include <vector>

// This process's arguments, program first, as UTF-8. On Windows its command line split by
// CommandLineToArgvW, the rules a started program's arguments are quoted for.
std::vector<std::string> processArguments();
